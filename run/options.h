// The options of a check run: the table of the settings keys (one per
// option control of the window, named after it, plus the window position),
// the options state that the terminal and the window share, its reading
// from and writing to the settings file, and the snapshot a run reads.
#ifndef LUMEK_RUN_OPTIONS_H_
#define LUMEK_RUN_OPTIONS_H_

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "run/report.h"
#include "support/cp1251.h"
#include "support/status.h"
#include "support/text_encoding.h"

namespace lumek {

class IniFile;

// kPath: a file name, held in the system's bytes (UTF-8); the settings
// file keeps it in Windows-1251 and, when that cannot hold it, in full in
// the [Extra] section too.
enum class OptionType { kInteger, kBoolean, kString, kPath };

// The group of radio buttons a Boolean key belongs to; within a group at
// most one button is selected.
enum class RadioGroup {
  kNone,
  kSource,   // gbFile: rbWord, rbTXT, rbDBF
  kSpeed,    // gbSpeed: rbFast, rbFull, rbAdv
  kTypos,    // GroupBox2: rbKol1, rbKol2
  kContext,  // gbRep: rbRepWord1, rbRepWord2, rbRepWord3
};

enum class SourceKind {
  kNone = 0,          // neither rbWord nor rbTXT selected: no lines
  kOpenDocument = 1,  // rbWord: the document open in the office
  kTextFile = 2,      // rbTXT
};

// DictionaryLevel, CheckLine's second argument.
enum class DictionaryLevel {
  kRulesOnly = 1,  // none of rbFast, rbFull, rbAdv
  kFast = 2,       // rbFast: the case and fast lists
  kFull = 3,       // rbFull: and the main list
  kAdvanced = 4,   // rbAdv: and the advanced list
};

// TypoCount, CheckLine's third argument.
enum class TypoCount {
  kOne = 1,      // rbKol1, or no button: the first dictionary hit only
  kSeveral = 2,  // rbKol2 ("Несколько"): every dictionary hit
};

// The line checker's ReportMode.
enum class ReportMode {
  kNone = 0,        // no button: the checker keeps the mode it has
  kWord = 1,        // rbRepWord1: the word
  kNeighbours = 2,  // rbRepWord2: the word and its neighbours
  kLine = 3,        // rbRepWord3: the whole line
};

// How the lines of a text file make the paragraphs the checks see ([Extra]
// Paragraphs, lumek-cli --paragraphs). Documents and books hold their
// paragraphs themselves: each of them is a line whatever this says.
enum class ParagraphMode {
  kLines,  // each line is a paragraph
  kBlank,  // a paragraph is the lines up to a blank line
  kAuto,   // kBlank for a text whose lines show it hard-wrapped, else kLines
};
// "lines", "blank" or "auto"; false (and no change) for any other name.
bool ParseParagraphMode(std::string_view name, ParagraphMode* mode);
std::string_view ParagraphModeName(ParagraphMode mode);

// What a check run reads from the options, taken once at its start. The
// defaults are those of a new user (the settings keys' defaults).
struct RunOptions {
  // SourceKind: rbWord selected gives the Word document, rbTXT the text file.
  SourceKind source_kind = SourceKind::kOpenDocument;
  // edFileName: the text file to check, a path in the operating system's
  // bytes (UTF-8 on Linux).
  std::string file_name;
  // The text file's encoding ([Extra] Encoding, lumek-cli --encoding);
  // detected by default. Documents declare their own.
  TextEncoding encoding = TextEncoding::kAuto;
  // How the text file's lines make paragraphs ([Extra] Paragraphs,
  // lumek-cli --paragraphs).
  ParagraphMode paragraphs = ParagraphMode::kLines;
  // A page file's words recognised with a confidence below this (0..1)
  // are findings of their own (FindingKind::kLowConfidence, never in the
  // classic report); 0: none ([Extra] MinConfidence, lumek-cli
  // --min-confidence).
  double min_confidence = 0;

  DictionaryLevel dictionary_level = DictionaryLevel::kFull;
  TypoCount typo_count = TypoCount::kSeveral;
  ReportMode report_mode = ReportMode::kLine;
  // cbCheckDouble: look for repeated words.
  bool check_repeats = true;

  // The characters a text may hold (AllowedChars) besides the space:
  bool allow_cyrillic = true;   // cbSymbRus: Ё, ё, А..я
  bool allow_roman_letters = true;   // cbSymbRim: C D I L M V X
  bool allow_latin = false;  // cbSymbLat: A..Z, a..z
  bool allow_digits = false;  // cbSymbNum: 0..9
  bool allow_digits_quietly = false; // cbSymbNumb: 0..9, and no "Число" report
  bool allow_punctuation = true;  // cbSymbPrep: ! " ( ) , - . : ; ?
  bool allow_own_characters = false; // cbSymbOver: the characters of own_characters
  // edSymbOver (Windows-1251); blanks and control characters at its ends
  // do not count.
  std::string own_characters;

  // cbSymbNum0: report a 0 that does not follow a digit ("Ноль").
  bool report_zero = false;
  // cbSymbBeginEnd: report a line's first and last character that cannot
  // begin or end a sentence.
  bool check_sentence_edges = false;

  // The appendix sections.
  bool list_hyphens = true;      // cbRepDicTire: words with and without a hyphen
  bool list_look_alikes = true;         // cbRepDicLike: look-alike words
  bool list_latin = true;        // cbRepDicLat: words with Latin letters
  bool latin_skip_roman = true;  // cbRepDicLatRim: Roman numerals are not Latin words
  bool list_capital = true;      // cbRepDicBig: capitalised words inside sentences
  bool list_once = true;         // cbRepDicOne: words met once

  // The deep mode (--deep): the line checker's deep findings and refinements.
  bool deep = false;
  // Replacements on the findings of the outputs that take findings (gnu,
  // json, comments); lumek-cli --no-replacements turns them off.
  bool replacements = true;
  // Whether replacements may come from hunspell's own suggestions (within
  // SuggestBudget) when ours are none.
  bool hunspell_suggestions = true;
  // The accept list's file (--accept, or the data folder's accept.txt);
  // empty for none. Read at the start of the run.
  std::string accept_file;
  // [Extra] ModernChars=classic: the modern outputs (gnu, json, comments)
  // allow the characters above only; by default they allow more
  // (ModernAllowedChars).
  bool modern_classic_chars = false;
  // The program's data folder (its report, the desktop's copies of it),
  // ending in '/': the open-document source passes over documents there.
  // Empty: only the run's report itself is passed over.
  std::string data_folder;
};

// AllowedChars of a run: the space and the characters the options add.
CharSet AllowedChars(const RunOptions& options);

// What the modern outputs allow: AllowedChars, and unless
// modern_classic_chars, the digits, the Latin letters and the signs of
// technical text and typesetting (README, "Characters the modern outputs
// allow"), numbers then being no finding either.
struct ModernAllowed {
  CharSet chars;
  bool numbers_quiet = false;  // no "Число" finding, as with cbSymbNumb
};
ModernAllowed ModernAllowedChars(const RunOptions& options);

// One setting of [Main]: its key, type, default, radio group, place in the
// written file, and the run option it feeds (a Boolean key outside the radio
// groups its flag of RunOptions, edSymbOver and edFileName their texts; the
// radio groups make RunOptions' kinds and levels, Top and Left none).
struct OptionKey {
  std::string_view name;           // the settings key, the control's name
  OptionType type;
  std::string_view default_value;  // "0"/"1", a text; empty for Top and Left
  RadioGroup group;
  int save_order;                  // the key's place when the file is written, from 0
  bool RunOptions::*flag = nullptr;         // the run option a Boolean key sets
  std::string RunOptions::*text = nullptr;  // the run option a text key sets
};

inline constexpr std::size_t kOptionCount = 31;

// Each key once, in the order the settings file is read (and Restore
// applies them). Top and Left have no default of their own: the window
// keeps the position the system gave it.
inline constexpr std::array<OptionKey, kOptionCount> kOptionKeys = {{
    {"Top", OptionType::kInteger, "", RadioGroup::kNone, 1},
    {"Left", OptionType::kInteger, "", RadioGroup::kNone, 0},
    {"edFileName", OptionType::kPath, "", RadioGroup::kNone, 30, nullptr, &RunOptions::file_name},
    {"rbWord", OptionType::kBoolean, "1", RadioGroup::kSource, 2},
    {"rbTXT", OptionType::kBoolean, "0", RadioGroup::kSource, 3},
    {"rbDBF", OptionType::kBoolean, "0", RadioGroup::kSource, 4},
    {"rbFast", OptionType::kBoolean, "0", RadioGroup::kSpeed, 5},
    {"rbFull", OptionType::kBoolean, "1", RadioGroup::kSpeed, 6},
    {"rbAdv", OptionType::kBoolean, "0", RadioGroup::kSpeed, 7},
    {"rbKol1", OptionType::kBoolean, "0", RadioGroup::kTypos, 8},
    {"rbKol2", OptionType::kBoolean, "1", RadioGroup::kTypos, 9},
    {"cbCheckDouble", OptionType::kBoolean, "1", RadioGroup::kNone, 10, &RunOptions::check_repeats},
    {"cbSymbRus", OptionType::kBoolean, "1", RadioGroup::kNone, 11, &RunOptions::allow_cyrillic},
    {"cbSymbRim", OptionType::kBoolean, "1", RadioGroup::kNone, 12, &RunOptions::allow_roman_letters},
    {"cbSymbLat", OptionType::kBoolean, "0", RadioGroup::kNone, 13, &RunOptions::allow_latin},
    {"cbSymbNum", OptionType::kBoolean, "0", RadioGroup::kNone, 14, &RunOptions::allow_digits},
    {"cbSymbNum0", OptionType::kBoolean, "0", RadioGroup::kNone, 15, &RunOptions::report_zero},
    {"cbSymbNumb", OptionType::kBoolean, "0", RadioGroup::kNone, 16, &RunOptions::allow_digits_quietly},
    {"cbSymbPrep", OptionType::kBoolean, "1", RadioGroup::kNone, 17, &RunOptions::allow_punctuation},
    {"cbSymbOver", OptionType::kBoolean, "0", RadioGroup::kNone, 18, &RunOptions::allow_own_characters},
    {"cbSymbBeginEnd", OptionType::kBoolean, "0", RadioGroup::kNone, 20, &RunOptions::check_sentence_edges},
    {"edSymbOver", OptionType::kString, "", RadioGroup::kNone, 19, nullptr, &RunOptions::own_characters},
    {"rbRepWord1", OptionType::kBoolean, "0", RadioGroup::kContext, 21},
    {"rbRepWord2", OptionType::kBoolean, "0", RadioGroup::kContext, 22},
    {"rbRepWord3", OptionType::kBoolean, "1", RadioGroup::kContext, 23},
    {"cbRepDicTire", OptionType::kBoolean, "1", RadioGroup::kNone, 24, &RunOptions::list_hyphens},
    {"cbRepDicLike", OptionType::kBoolean, "1", RadioGroup::kNone, 25, &RunOptions::list_look_alikes},
    {"cbRepDicLat", OptionType::kBoolean, "1", RadioGroup::kNone, 26, &RunOptions::list_latin},
    {"cbRepDicLatRim", OptionType::kBoolean, "1", RadioGroup::kNone, 27, &RunOptions::latin_skip_roman},
    {"cbRepDicBig", OptionType::kBoolean, "1", RadioGroup::kNone, 28, &RunOptions::list_capital},
    {"cbRepDicOne", OptionType::kBoolean, "1", RadioGroup::kNone, 29, &RunOptions::list_once},
}};

// The keys in the order they are written (a new file gets them so), from
// the table's save_order column.
constexpr std::array<std::string_view, kOptionCount> MakeSaveOrder() {
  std::array<std::string_view, kOptionCount> order{};
  for (const OptionKey& key : kOptionKeys) order[static_cast<std::size_t>(key.save_order)] = key.name;
  return order;
}
inline constexpr std::array<std::string_view, kOptionCount> kSaveOrder = MakeSaveOrder();

// The settings file's classic section, and the one section for the settings
// the classic one cannot hold (UTF-8 values).
inline constexpr std::string_view kSettingsSection = "Main";
inline constexpr std::string_view kExtraSection = "Extra";
// [Extra]: the file name in full when Windows-1251 cannot hold it (kept in
// step with edFileName by ReadSettings and WriteSettings).
inline constexpr std::string_view kExtraFileName = "FileName";
// The key of that name, matched ignoring ASCII case as in the settings file;
// null when there is none.
const OptionKey* FindOptionKey(std::string_view name);

// The state of the options, keyed by the settings keys; starts at the
// defaults. Booleans of a radio group behave as the buttons do: true
// selects one and clears the others of its group, false clears that one only.
// Texts are Windows-1251, paths (edFileName) UTF-8. Copyable: it is a small
// value.
class Options {
 public:
  Options();

  // Typed access by key name (ignoring ASCII case). A name that is no key,
  // or a key of another type, is a bug in the caller: std::logic_error.
  bool GetBool(std::string_view key) const;
  int GetInt(std::string_view key) const;
  const std::string& GetString(std::string_view key) const;
  void SetBool(std::string_view key, bool value);
  void SetInt(std::string_view key, int value);
  void SetString(std::string_view key, std::string_view value);
  // False only for Top and Left until they are read or set.
  bool Has(std::string_view key) const;

  // Sets a key from text (a "KEY=VALUE" of the command line, the value in
  // Windows-1251): Booleans take 0 or 1, integers decimal or 0x-hex digits,
  // strings anything. A failure says what is wrong (an unknown key, with the
  // nearest key offered, or a bad value) in Russian, Windows-1251, with the
  // key and value as given: a usage message.
  Status Set(std::string_view key, std::string_view value);

  // The snapshot a run reads.
  RunOptions Snapshot() const;

 private:
  struct Value {
    bool present = false;
    int number = 0;    // integers and Booleans (0 or 1)
    std::string text;  // strings
  };
  std::size_t IndexOf(std::string_view key, OptionType type) const;

  std::array<Value, kOptionCount> values_;
};

// The settings of [Extra] beyond the file name: the choices the classic keys
// have no room for. One field per row of kExtraKeys, with its default.
struct ExtraSettings {
  // ReportEncoding: how the window writes Report.doc.
  ReportEncoding report_encoding = ReportEncoding::kCp1251;
  // Deep: the deep mode (a lexicon check and OCR rules beyond the level).
  bool deep = false;
  // Annotate: after a run on the open document, one comment per finding in
  // it (the program's earlier comments removed first).
  bool annotate = false;
  // Encoding: the encoding of the window's text file.
  TextEncoding text_encoding = TextEncoding::kAuto;
  // Paragraphs: how a text file's lines make paragraphs.
  ParagraphMode paragraphs = ParagraphMode::kLines;
  // Review: the window opens the review of the findings after a run.
  bool review = false;
  // ModernChars: "classic" gives the modern outputs the classic allowed
  // characters only (RunOptions::modern_classic_chars).
  bool modern_classic_chars = false;
  // Report: what the window hands to the desktop after a run: the classic
  // report ("text") or the page of the findings ("html", Report.html).
  bool html_report = false;
  // MinConfidence: the page files' confidence below which a word is a
  // finding, as written ("0": off; a number from 0 to 1).
  std::string min_confidence = "0";

  friend bool operator==(const ExtraSettings&, const ExtraSettings&) = default;
};

// How the "Ещё…" dialog shows an [Extra] setting: a check box (values "1"
// and "0") or a list of its values; kNone: the dialog has no row for it and
// the window never writes it (the user's own value stays as it is).
enum class ExtraControl { kNone, kCheckBox, kChoice };

// One choice of a kChoice row: the value as the file holds it, and its label.
struct ExtraChoice {
  std::string_view value;
  std::string_view label;  // UTF-8
};

// One setting of [Extra]: its key, default, the values it takes, how it is
// read into and written from ExtraSettings, the run option it feeds, its
// dialog row, and the lumek-cli option that gives the same choice (made
// from the row: its value is read as the file's is).
struct ExtraKey {
  std::string_view name;
  std::string_view default_value;
  // The values the key takes, separated by blanks, as the file and the
  // command line spell them.
  std::string_view values;
  // Takes a value as the file holds it; false (and no change) for a value
  // that is not one of the key's.
  bool (*read)(std::string_view value, ExtraSettings* settings);
  // The value to write.
  std::string_view (*write)(const ExtraSettings& settings);
  // What the setting feeds in a run's options; null when it feeds the
  // request instead (the report's encoding, the comments).
  void (*feed)(const ExtraSettings& settings, RunOptions* run);
  std::string_view flag;  // lumek-cli's option for the same choice; empty: none
  ExtraControl control;
  std::string_view label;    // the dialog row's label or check box text, UTF-8
  std::string_view tooltip;  // UTF-8; may be empty
  std::array<ExtraChoice, 3> choices;  // a kChoice row's list (empty values after the last)
  // The option's help (UTF-8) and the name of its value there; no value
  // name: a flag without a value, which gives "1" (a row of values "0 1").
  std::string_view flag_help = {};
  std::string_view flag_value = {};
  // Whether `lumek-cli lines` has the option too (`check` has every one).
  bool flag_on_lines = false;
};

namespace extra_keys {
inline bool ReadFlag(std::string_view value, bool* flag) {
  if (value != "0" && value != "1") return false;
  *flag = value == "1";
  return true;
}
inline std::string_view FlagText(bool flag) { return flag ? "1" : "0"; }
}  // namespace extra_keys

// The [Extra] settings, in the order they are written and shown.
// A confidence 0..1 as the settings file and the command line write it
// ("0.5", "1", "0"); false for anything else.
bool ParseConfidence(std::string_view text, double* value);

inline constexpr std::array<ExtraKey, 9> kExtraKeys = {{
    {"ReportEncoding", "cp1251", "cp1251 utf-8",
     [](std::string_view v, ExtraSettings* s) {
       ReportEncoding e;
       if (!ParseReportEncoding(v, &e)) return false;
       s->report_encoding = e;
       return true;
     },
     [](const ExtraSettings& s) { return ReportEncodingName(s.report_encoding); }, nullptr, "--report-encoding",
     ExtraControl::kChoice, "Кодировка отчёта:", "", {{{"cp1251", "Windows-1251"}, {"utf-8", "UTF-8"}}},
     "Кодировка отчёта: cp1251 (по умолчанию) или utf-8 (с меткой порядка байтов)", "ENC"},
    {"Deep", "0", "0 1", [](std::string_view v, ExtraSettings* s) { return extra_keys::ReadFlag(v, &s->deep); },
     [](const ExtraSettings& s) { return extra_keys::FlagText(s.deep); },
     [](const ExtraSettings& s, RunOptions* run) { run->deep = s.deep; }, "--deep", ExtraControl::kCheckBox,
     "Глубокая проверка (словарь и правила распознавания)",
     "Незнакомые слова, латинские буквы вместо русских, точки и соринки", {},
     "Глубокая проверка: по словарю hunspell и правилам распознавания сверх уровня", "", true},
    {"Annotate", "0", "0 1", [](std::string_view v, ExtraSettings* s) { return extra_keys::ReadFlag(v, &s->annotate); },
     [](const ExtraSettings& s) { return extra_keys::FlagText(s.annotate); }, nullptr, "", ExtraControl::kCheckBox,
     "Примечания в открытом документе",
     "После проверки открытого документа каждая находка становится его примечанием (автор ЛУМЕК); прежние "
     "примечания ЛУМЕК удаляются, документ не сохраняется.",
     {}},
    // Absent or unknown: auto. Blanks and control characters at its ends do not count.
    {"Encoding", "auto", "auto utf-8 cp1251 utf-16 koi8-r cp866",
     [](std::string_view v, ExtraSettings* s) {
       TextEncoding e;
       if (!ParseTextEncoding(TrimControl(v), &e)) return false;
       s->text_encoding = e;
       return true;
     },
     [](const ExtraSettings& s) { return TextEncodingName(s.text_encoding); },
     [](const ExtraSettings& s, RunOptions* run) { run->encoding = s.text_encoding; }, "--encoding",
     ExtraControl::kNone, "", "", {},
     "Кодировка текста: auto (по умолчанию: по метке BOM, иначе UTF-8, если текст — верный UTF-8, иначе KOI8-R "
     "или CP866, если так ясно говорит частота букв, иначе Windows-1251), utf-8, cp1251, utf-16, koi8-r, cp866",
     "NAME", true},
    {"Paragraphs", "lines", "lines blank auto",
     [](std::string_view v, ExtraSettings* s) { return ParseParagraphMode(v, &s->paragraphs); },
     [](const ExtraSettings& s) { return ParagraphModeName(s.paragraphs); },
     [](const ExtraSettings& s, RunOptions* run) { run->paragraphs = s.paragraphs; }, "--paragraphs",
     ExtraControl::kChoice, "Абзацы текстового файла:",
     "Строка за строкой, до пустой строки (текст с переносами строк, как после распознавания) или по виду текста",
     {{{"lines", "каждая строка"}, {"blank", "до пустой строки"}, {"auto", "по виду текста"}}},
     "Абзацы текста: lines (по умолчанию: каждая строка — абзац), blank (абзац — строки до пустой "
     "строки; строки соединяются пробелом, а слово с переносом в конце строки — без него), auto (blank, "
     "если длины строк и пустые строки показывают текст с переносами строк, иначе lines). Документы и "
     "книги делятся на абзацы сами",
     "MODE", true},
    {"Review", "0", "0 1", [](std::string_view v, ExtraSettings* s) { return extra_keys::ReadFlag(v, &s->review); },
     [](const ExtraSettings& s) { return extra_keys::FlagText(s.review); }, nullptr, "", ExtraControl::kCheckBox,
     "Окно находок после проверки",
     "После проверки открывается окно находок: шаг по находкам, их место в тексте, исправление в файле", {}},
    {"ModernChars", "auto", "auto classic",
     [](std::string_view v, ExtraSettings* s) {
       if (v != "auto" && v != "classic") return false;
       s->modern_classic_chars = v == "classic";
       return true;
     },
     [](const ExtraSettings& s) { return std::string_view(s.modern_classic_chars ? "classic" : "auto"); },
     [](const ExtraSettings& s, RunOptions* run) { run->modern_classic_chars = s.modern_classic_chars; },
     "--modern-chars", ExtraControl::kNone, "", "", {},
     "Допустимые символы находок gnu, json и примечаний: auto — ещё цифры, латинские буквы и знаки "
     "технического текста, classic — только те, что в отчёте",
     "auto|classic"},
    // The window's own choice: lumek-cli writes a page with --format html.
    {"Report", "text", "text html",
     [](std::string_view v, ExtraSettings* s) {
       if (v != "text" && v != "html") return false;
       s->html_report = v == "html";
       return true;
     },
     [](const ExtraSettings& s) { return std::string_view(s.html_report ? "html" : "text"); }, nullptr, "",
     ExtraControl::kChoice, "Открывать после проверки:",
     "Классический отчёт Report.doc пишется всегда; страница Report.html показывает текст с отмеченными находками",
     {{{"text", "отчёт (Report.doc)"}, {"html", "страницу находок (Report.html)"}}}},
    {"MinConfidence", "0", "0..1",
     [](std::string_view v, ExtraSettings* s) {
       double value = 0;
       if (!ParseConfidence(v, &value)) return false;
       s->min_confidence = std::string(v);
       return true;
     },
     [](const ExtraSettings& s) { return std::string_view(s.min_confidence); },
     [](const ExtraSettings& s, RunOptions* run) { ParseConfidence(s.min_confidence, &run->min_confidence); },
     "--min-confidence", ExtraControl::kNone, "", "", {},
     "Файлы распознанных страниц (hOCR, ALTO, PAGE): слово, в котором распознающая программа уверена меньше C "
     "(от 0 до 1), — отдельная находка low-confidence в gnu и json (не в отчёте); 0 (по умолчанию) — нет",
     "C", false},
}};

// The [Extra] key of that name (exact spelling); null when there is none.
const ExtraKey* FindExtraKey(std::string_view name);

// Reads them from [Extra]; a missing key or a value that is not one of the
// key's values leaves its default.
void ReadExtraSettings(const IniFile& file, ExtraSettings* extra);
// Writes each key of [Extra] that has a dialog row and differs from its
// default or is already there (a file that never changed them keeps no such
// key). Keys without a row are never written.
Status WriteExtraSettings(const ExtraSettings& extra, IniFile* file);
// Gives the run the settings that feed its options (the deep mode, the text
// file's encoding).
void ApplyExtraSettings(const ExtraSettings& extra, RunOptions* run);

// Restore: applies the keys of the settings file's section in the read
// order, each read by the rules of its type. edFileName is taken from
// [Extra] when the name there has edFileName as its Windows-1251 form. A key the file lacks, or whose
// value is not a number where one is needed, leaves the option as it stands
// (on a fresh state: its default). Radio keys act as buttons, so within a
// group the last one read as 1 wins and 0 only clears its own button.
void ReadSettings(const IniFile& file, Options* options);

// Save: writes the keys in the save order, each at once; stops at the first
// key that cannot be written and returns its failure. Top and Left are
// written only when they have a value. A file name that Windows-1251 cannot
// hold is also written in full to [Extra] (and kept there in step once it is).
Status WriteSettings(const Options& options, IniFile* file);

}  // namespace lumek

#endif  // LUMEK_RUN_OPTIONS_H_
