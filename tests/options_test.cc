#include "run/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/ini.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::MakeTempFolder;
using test::ReadFile;
using test::W;
using test::WriteFile;

// Every field, so that a field added to RunOptions but forgotten by the
// snapshot shows up as a difference.
void ExpectSameRunOptions(const RunOptions& a, const RunOptions& b) {
  EXPECT_EQ(a.source_kind, b.source_kind);
  EXPECT_EQ(a.file_name, b.file_name);
  EXPECT_EQ(a.dictionary_level, b.dictionary_level);
  EXPECT_EQ(a.typo_count, b.typo_count);
  EXPECT_EQ(a.report_mode, b.report_mode);
  EXPECT_EQ(a.check_repeats, b.check_repeats);
  EXPECT_EQ(a.allow_cyrillic, b.allow_cyrillic);
  EXPECT_EQ(a.allow_roman_letters, b.allow_roman_letters);
  EXPECT_EQ(a.allow_latin, b.allow_latin);
  EXPECT_EQ(a.allow_digits, b.allow_digits);
  EXPECT_EQ(a.allow_digits_quietly, b.allow_digits_quietly);
  EXPECT_EQ(a.allow_punctuation, b.allow_punctuation);
  EXPECT_EQ(a.allow_own_characters, b.allow_own_characters);
  EXPECT_EQ(a.own_characters, b.own_characters);
  EXPECT_EQ(a.report_zero, b.report_zero);
  EXPECT_EQ(a.check_sentence_edges, b.check_sentence_edges);
  EXPECT_EQ(a.list_hyphens, b.list_hyphens);
  EXPECT_EQ(a.list_look_alikes, b.list_look_alikes);
  EXPECT_EQ(a.list_latin, b.list_latin);
  EXPECT_EQ(a.latin_skip_roman, b.latin_skip_roman);
  EXPECT_EQ(a.list_capital, b.list_capital);
  EXPECT_EQ(a.list_once, b.list_once);
}

TEST(OptionKeys, TableAndSaveOrderHoldTheSameKeys) {
  std::set<std::string_view> read, saved;
  for (const OptionKey& key : kOptionKeys) read.insert(key.name);
  for (std::string_view name : kSaveOrder) saved.insert(name);
  EXPECT_EQ(read.size(), kOptionCount);
  EXPECT_EQ(read, saved);
  EXPECT_EQ(kOptionKeys.front().name, "Top");
  EXPECT_EQ(kOptionKeys.back().name, "cbRepDicOne");
  EXPECT_EQ(kSaveOrder.front(), "Left");
  EXPECT_EQ(kSaveOrder.back(), "edFileName");
  // Each radio group has exactly one button selected by default.
  for (RadioGroup g : {RadioGroup::kSource, RadioGroup::kSpeed, RadioGroup::kTypos, RadioGroup::kContext}) {
    EXPECT_EQ(std::count_if(kOptionKeys.begin(), kOptionKeys.end(),
                            [g](const OptionKey& k) { return k.group == g && k.default_value == "1"; }),
              1);
  }
}

TEST(Options, DefaultsGiveTheDefaultSnapshot) {
  const Options options;
  ExpectSameRunOptions(options.Snapshot(), RunOptions{});
  EXPECT_FALSE(options.Has("Top"));
  EXPECT_TRUE(options.Has("edFileName"));
  EXPECT_TRUE(options.GetBool("rbWord"));
  EXPECT_TRUE(options.GetBool("rbfull"));  // names match ignoring case
}

TEST(Options, RadioButtonsOfAGroupExcludeEachOther) {
  Options o;
  o.SetBool("rbFast", true);
  EXPECT_TRUE(o.GetBool("rbFast"));
  EXPECT_FALSE(o.GetBool("rbFull"));
  EXPECT_EQ(o.Snapshot().dictionary_level, DictionaryLevel::kFast);
  // 0 clears that button only: the group may end with none selected.
  o.SetBool("rbFull", false);
  EXPECT_TRUE(o.GetBool("rbFast"));
  o.SetBool("rbFast", false);
  EXPECT_EQ(o.Snapshot().dictionary_level, DictionaryLevel::kRulesOnly);
  // Other groups are untouched.
  EXPECT_TRUE(o.GetBool("rbWord"));
  EXPECT_TRUE(o.GetBool("rbKol2"));
  // Check boxes are independent.
  o.SetBool("cbSymbLat", true);
  o.SetBool("cbSymbNum", true);
  EXPECT_TRUE(o.GetBool("cbSymbLat"));
  EXPECT_TRUE(o.GetBool("cbSymbRus"));
}

TEST(Options, SnapshotFollowsTheControls) {
  struct Row {
    const char* name;
    std::vector<std::pair<const char*, const char*>> sets;
    std::function<bool(const RunOptions&)> holds;
  };
  const Row rows[] = {
      {"txt source", {{"rbTXT", "1"}, {"edFileName", "книга.txt"}},
       [](const RunOptions& o) {
         return o.source_kind == SourceKind::kTextFile && o.file_name == "книга.txt";
       }},
      {"dbf selects no source", {{"rbDBF", "1"}}, [](const RunOptions& o) { return o.source_kind == SourceKind::kNone; }},
      {"advanced", {{"rbAdv", "1"}}, [](const RunOptions& o) { return o.dictionary_level == DictionaryLevel::kAdvanced; }},
      {"one typo", {{"rbKol1", "1"}}, [](const RunOptions& o) { return o.typo_count == TypoCount::kOne; }},
      {"no typo button", {{"rbKol2", "0"}}, [](const RunOptions& o) { return o.typo_count == TypoCount::kOne; }},
      {"word context", {{"rbRepWord1", "1"}}, [](const RunOptions& o) { return o.report_mode == ReportMode::kWord; }},
      {"no context button", {{"rbRepWord3", "0"}}, [](const RunOptions& o) { return o.report_mode == ReportMode::kNone; }},
      {"checks", {{"cbCheckDouble", "0"}, {"cbSymbNum0", "1"}, {"cbSymbBeginEnd", "1"}, {"cbRepDicTire", "0"}},
       [](const RunOptions& o) {
         return !o.check_repeats && o.report_zero && o.check_sentence_edges && !o.list_hyphens && o.list_look_alikes;
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Options o;
    for (const auto& [key, value] : r.sets) ASSERT_TRUE(o.Set(key, W(value)).ok());
    EXPECT_TRUE(r.holds(o.Snapshot()));
  }
}

TEST(Options, SetRefusesUnknownKeysAndBadValues) {
  struct Row {
    const char* key;
    const char* value;
    const char* error_part;  // empty: accepted
  };
  const Row rows[] = {
      {"rbFsat", "1", "неизвестный ключ настроек \"rbFsat\" (может быть, \"rbFast\"?)"},
      {"cbsymblat", "1", ""},
      {"symblat", "1", "неизвестный ключ настроек \"symblat\" (может быть, \"cbSymbLat\"?)"},
      {"colour", "1", "неизвестный ключ настроек \"colour\""},
      {"rbFast", "yes", "неверное значение \"yes\" ключа rbFast: нужно 0 или 1"},
      {"rbFast", "2", "неверное значение \"2\" ключа rbFast: нужно 0 или 1"},
      {"rbFast", "", "неверное значение \"\" ключа rbFast: нужно 0 или 1"},
      {"Top", "0x64", ""},
      {"Top", "up", "неверное значение \"up\" ключа Top: нужно целое число"},
      {"edSymbOver", "", ""},
      {"edSymbOver", "=x", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.key) + "=" + r.value);
    Options o;
    const std::string error = o.Set(r.key, r.value).message();
    if (*r.error_part == '\0') {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_EQ(error, W(r.error_part));  // Windows-1251, as the engine's messages are
    }
  }
  Options o;
  EXPECT_EQ(o.Set("colour", "1").message(), W("неизвестный ключ настроек \"colour\""));  // no near key
  ASSERT_TRUE(o.Set("Top", "0x64").ok());
  EXPECT_EQ(o.GetInt("Top"), 100);
  EXPECT_THROW(o.GetBool("colour"), std::logic_error);
  EXPECT_THROW(o.GetInt("rbFast"), std::logic_error);
}

TEST(Options, AllowedCharsFollowTheSymbolBoxes) {
  struct Row {
    const char* name;
    std::vector<std::pair<const char*, const char*>> sets;
    std::string allowed;  // Windows-1251 members, ascending
  };
  const std::string russian = W("Ёё") + CharSet::Range(0xC0, 0xFF).Members();
  const Row rows[] = {
      {"defaults", {}, std::string(" !\"(),-.:;?CDILMVX") + russian},
      {"nothing", {{"cbSymbRus", "0"}, {"cbSymbRim", "0"}, {"cbSymbPrep", "0"}}, " "},
      {"digits", {{"cbSymbRus", "0"}, {"cbSymbRim", "0"}, {"cbSymbPrep", "0"}, {"cbSymbNum", "1"}}, " 0123456789"},
      {"numbers", {{"cbSymbRus", "0"}, {"cbSymbRim", "0"}, {"cbSymbPrep", "0"}, {"cbSymbNumb", "1"}}, " 0123456789"},
      {"latin",
       {{"cbSymbRus", "0"}, {"cbSymbRim", "0"}, {"cbSymbPrep", "0"}, {"cbSymbLat", "1"}},
       " ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"},
      // The text's blanks at its ends do not count; those inside do.
      {"other",
       {{"cbSymbRus", "0"}, {"cbSymbRim", "0"}, {"cbSymbPrep", "0"}, {"cbSymbOver", "1"}, {"edSymbOver", " %\t/ \xB9 "}},
       std::string(" %/\t") + "\xB9"},
      {"other unchecked", {{"cbSymbRus", "0"}, {"cbSymbRim", "0"}, {"cbSymbPrep", "0"}, {"edSymbOver", "%"}}, " "},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Options o;
    for (const auto& [key, value] : r.sets) ASSERT_TRUE(o.Set(key, value).ok());
    std::string expected = r.allowed;
    std::sort(expected.begin(), expected.end(),
              [](char a, char b) { return static_cast<unsigned char>(a) < static_cast<unsigned char>(b); });
    EXPECT_EQ(AllowedChars(o.Snapshot()).Members(), expected);
  }
}

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override { path_ = MakeTempFolder() + "lumek.ini"; }
  Options Read(std::string_view bytes) {
    WriteFile(path_, bytes);
    IniFile ini(path_);
    EXPECT_TRUE(ini.Load().ok());
    Options o;
    ReadSettings(ini, &o);
    return o;
  }
  std::string path_;
};

// [Extra] Annotate: read as 1 or 0 only, written beside ReportEncoding,
// and only once it differs from its default or the file has it.
TEST_F(SettingsFileTest, ExtraAnnotateIsKeptBesideTheReportEncoding) {
  const struct {
    const char* file;
    bool annotate;
  } reads[] = {{"", false}, {"[Extra]\r\nAnnotate=1\r\n", true}, {"[Extra]\r\nAnnotate=0\r\n", false},
               {"[Extra]\r\nAnnotate=yes\r\n", false}};
  for (const auto& r : reads) {
    WriteFile(path_, r.file);
    IniFile ini(path_);
    ASSERT_TRUE(ini.Load().ok());
    ExtraSettings extra;
    ReadExtraSettings(ini, &extra);
    EXPECT_EQ(extra.annotate, r.annotate) << r.file;
  }

  WriteFile(path_, "[Main]\r\nrbTXT=1\r\n");
  IniFile ini(path_);
  ASSERT_TRUE(ini.Load().ok());
  ASSERT_TRUE(WriteExtraSettings(ExtraSettings(), &ini).ok());
  EXPECT_EQ(ReadFile(path_), "[Main]\r\nrbTXT=1\r\n");
  ExtraSettings both;
  both.report_encoding = ReportEncoding::kUtf8;
  both.annotate = true;
  ASSERT_TRUE(WriteExtraSettings(both, &ini).ok());
  IniFile again(path_);
  ASSERT_TRUE(again.Load().ok());
  ExtraSettings read;
  ReadExtraSettings(again, &read);
  EXPECT_EQ(read, both);
  // Turned off again: written as 0, not dropped.
  ASSERT_TRUE(WriteExtraSettings(ExtraSettings(), &again).ok());
  EXPECT_NE(ReadFile(path_).find("Annotate=0\r\n"), std::string::npos);
}

// [Extra] Paragraphs: lines, blank or auto (anything else leaves lines),
// written once it differs from lines, and fed to the run.
TEST_F(SettingsFileTest, ExtraParagraphsIsReadWrittenAndFedToTheRun) {
  const struct {
    const char* file;
    ParagraphMode mode;
  } reads[] = {{"", ParagraphMode::kLines},
               {"[Extra]\r\nParagraphs=blank\r\n", ParagraphMode::kBlank},
               {"[Extra]\r\nParagraphs=auto\r\n", ParagraphMode::kAuto},
               {"[Extra]\r\nParagraphs=lines\r\n", ParagraphMode::kLines},
               {"[Extra]\r\nParagraphs=pages\r\n", ParagraphMode::kLines}};
  for (const auto& r : reads) {
    WriteFile(path_, r.file);
    IniFile ini(path_);
    ASSERT_TRUE(ini.Load().ok());
    ExtraSettings extra;
    ReadExtraSettings(ini, &extra);
    EXPECT_EQ(extra.paragraphs, r.mode) << r.file;
    RunOptions run;
    ApplyExtraSettings(extra, &run);
    EXPECT_EQ(run.paragraphs, r.mode) << r.file;
  }
  WriteFile(path_, "[Main]\r\nrbTXT=1\r\n");
  IniFile ini(path_);
  ASSERT_TRUE(ini.Load().ok());
  ASSERT_TRUE(WriteExtraSettings(ExtraSettings(), &ini).ok());
  EXPECT_EQ(ReadFile(path_), "[Main]\r\nrbTXT=1\r\n");
  ExtraSettings extra;
  extra.paragraphs = ParagraphMode::kAuto;
  ASSERT_TRUE(WriteExtraSettings(extra, &ini).ok());
  EXPECT_EQ(ReadFile(path_), "[Main]\r\nrbTXT=1\r\n[Extra]\r\nParagraphs=auto\r\n");
}

// [Extra] Encoding is read with the other settings and never written by
// them: the user's own spelling of it stays, even one that reads as auto.
TEST_F(SettingsFileTest, ExtraEncodingIsReadButNeverWritten) {
  WriteFile(path_, "[Extra]\r\nEncoding= KOI8-R\r\n");
  IniFile ini(path_);
  ASSERT_TRUE(ini.Load().ok());
  ExtraSettings extra;
  ReadExtraSettings(ini, &extra);
  EXPECT_EQ(extra.text_encoding, TextEncoding::kKoi8r);
  extra.text_encoding = TextEncoding::kUtf8;
  extra.deep = true;
  ASSERT_TRUE(WriteExtraSettings(extra, &ini).ok());
  EXPECT_EQ(ReadFile(path_), "[Extra]\r\nEncoding= KOI8-R\r\nDeep=1\r\n");
}

TEST_F(SettingsFileTest, RestoreAppliesKeysInReadOrder) {
  // rbTXT is read after rbWord, so it wins.
  Options o = Read("[Main]\r\nrbTXT=1\r\nrbWord=1\r\n");
  EXPECT_FALSE(o.GetBool("rbWord"));
  EXPECT_TRUE(o.GetBool("rbTXT"));

  o = Read("[Main]\r\nrbWord=0\r\nrbTXT=0\r\nrbDBF=0\r\n");
  EXPECT_EQ(o.Snapshot().source_kind, SourceKind::kNone);

  o = Read("[Main]\r\nrbDBF=1\r\nrbTXT=0\r\n");
  EXPECT_TRUE(o.GetBool("rbDBF"));
  EXPECT_FALSE(o.GetBool("rbWord"));

  // A key the file lacks reads as its default at its turn: rbFull (default 1)
  // is read after rbFast and wins, as in the window.
  o = Read("[Main]\r\nrbFast=1\r\n");
  EXPECT_EQ(o.Snapshot().dictionary_level, DictionaryLevel::kFull);
  o = Read("[Main]\r\nrbFast=1\r\nrbFull=0\r\n");
  EXPECT_EQ(o.Snapshot().dictionary_level, DictionaryLevel::kFast);

  o = Read("[Main]\r\ncbSymbNum=yes\r\ncbSymbRus=0x0\r\nTop=0x64\r\nLeft=oops\r\nedSymbOver=\" % \"\r\n");
  EXPECT_FALSE(o.GetBool("cbSymbNum"));
  EXPECT_FALSE(o.GetBool("cbSymbRus"));
  EXPECT_EQ(o.GetInt("Top"), 100);
  EXPECT_FALSE(o.Has("Left"));
  EXPECT_EQ(o.GetString("edSymbOver"), " % ");
}

TEST_F(SettingsFileTest, SaveWritesTheKeysInSaveOrder) {
  Options o;
  o.SetBool("rbTXT", true);
  o.SetString("edFileName", "книга.txt");  // a path: the system's bytes
  IniFile ini(path_);
  ini.Load();
  ASSERT_TRUE(WriteSettings(o, &ini).ok());
  std::string expected = "[Main]\r\n";
  for (std::string_view name : kSaveOrder) {
    if (name == "Top" || name == "Left") continue;  // no position yet
    const OptionKey* key = FindOptionKey(name);
    std::string value(key->default_value);
    if (name == "rbWord") value = "0";
    if (name == "rbTXT") value = "1";
    if (name == "edFileName") value = W("книга.txt");
    expected += std::string(name) + "=" + value + "\r\n";
  }
  EXPECT_EQ(ReadFile(path_), expected);

  o.SetInt("Left", 10);
  o.SetInt("Top", 20);
  ASSERT_TRUE(WriteSettings(o, &ini).ok());
  // Keys new to an existing file go to the end of its section.
  EXPECT_EQ(ReadFile(path_), expected + "Left=10\r\nTop=20\r\n");

  IniFile again(path_);
  ASSERT_TRUE(again.Load().ok());
  Options back;
  ReadSettings(again, &back);
  ExpectSameRunOptions(back.Snapshot(), o.Snapshot());
  EXPECT_EQ(back.GetInt("Top"), 20);
}

TEST_F(SettingsFileTest, FileNamesWindows1251CannotHoldSurviveInExtra) {
  struct Row {
    const char* name;
    const char* file_name;  // UTF-8
    bool extra;             // also written to [Extra]
  };
  const Row rows[] = {
      {"latin", "/home/u/book.txt", false},
      {"cyrillic", "/home/u/книга.txt", false},
      {"chinese", "/home/u/书.txt", true},
      {"greek extended", "/home/u/ἀρχή.txt", true},
      {"question mark", "/home/u/?.txt", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SetUp();
    Options o;
    o.SetString("edFileName", r.file_name);
    IniFile ini(path_);
    ASSERT_TRUE(WriteSettings(o, &ini).ok());
    const std::string bytes = ReadFile(path_);
    EXPECT_NE(bytes.find("edFileName=" + Utf8ToCp1251(r.file_name) + "\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("[Extra]"), r.extra ? bytes.find("[Extra]\r\nFileName=" + std::string(r.file_name))
                                             : std::string::npos);
    EXPECT_EQ(Read(bytes).Snapshot().file_name, r.file_name);
  }

  // [Extra] is kept in step once written, so an older full name cannot
  // come back for a later name of the same Windows-1251 form.
  SetUp();
  IniFile ini(path_);
  Options o;
  o.SetString("edFileName", "/a/书.txt");
  ASSERT_TRUE(WriteSettings(o, &ini).ok());
  o.SetString("edFileName", "/a/?.txt");
  ASSERT_TRUE(WriteSettings(o, &ini).ok());
  EXPECT_EQ(Read(ReadFile(path_)).Snapshot().file_name, "/a/?.txt");
  // An edFileName changed by hand is no longer the full name's form.
  EXPECT_EQ(Read("[Main]\r\nedFileName=/b/x.txt\r\n[Extra]\r\nFileName=/a/书.txt\r\n").Snapshot().file_name,
            "/b/x.txt");
}

TEST_F(SettingsFileTest, SaveStopsAtTheFirstFailedWrite) {
  Options o;
  IniFile ini(MakeTempFolder() + "gone/lumek.ini");
  EXPECT_FALSE(WriteSettings(o, &ini).ok());
}

}  // namespace
}  // namespace lumek
