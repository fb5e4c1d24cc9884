#include "run/options.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <vector>

#include "support/cp1251.h"
#include "support/ini.h"
#include "support/messages.h"

namespace lumek {
namespace {

// Edit distance ignoring ASCII case, for the "did you mean" offer.
std::size_t Distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      const std::size_t cost = AsciiLower(a[i - 1]) == AsciiLower(b[j - 1]) ? 0 : 1;
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + cost});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string_view NearestKey(std::string_view name) {
  std::string_view best;
  std::size_t best_distance = std::max<std::size_t>(2, name.size() / 3) + 1;
  for (const OptionKey& key : kOptionKeys) {
    const std::size_t d = Distance(name, key.name);
    if (d < best_distance) {
      best_distance = d;
      best = key.name;
    }
  }
  return best;
}

}  // namespace

const OptionKey* FindOptionKey(std::string_view name) {
  for (const OptionKey& key : kOptionKeys)
    if (EqualIgnoringAsciiCase(key.name, name)) return &key;
  return nullptr;
}

bool ParseParagraphMode(std::string_view name, ParagraphMode* mode) {
  for (const ParagraphMode m : {ParagraphMode::kLines, ParagraphMode::kBlank, ParagraphMode::kAuto}) {
    if (name == ParagraphModeName(m)) {
      *mode = m;
      return true;
    }
  }
  return false;
}

std::string_view ParagraphModeName(ParagraphMode mode) {
  switch (mode) {
    case ParagraphMode::kBlank:
      return "blank";
    case ParagraphMode::kAuto:
      return "auto";
    case ParagraphMode::kLines:
      break;
  }
  return "lines";
}

CharSet AllowedChars(const RunOptions& o) {
  CharSet allowed(" ");
  if (o.allow_cyrillic) {
    allowed.Add(static_cast<char>(kCapitalYo));
    allowed.Add(static_cast<char>(kSmallYo));
    allowed.AddSet(CharSet::Range(0xC0, 0xFF));
  }
  if (o.allow_roman_letters) allowed.AddAll("CDILMVX");
  if (o.allow_latin) {
    allowed.AddSet(CharSet::Range('A', 'Z'));
    allowed.AddSet(CharSet::Range('a', 'z'));
  }
  if (o.allow_digits || o.allow_digits_quietly) allowed.AddSet(CharSet::Range('0', '9'));
  if (o.allow_punctuation) allowed.AddAll("!\"(),-.:;?");
  if (o.allow_own_characters) allowed.AddAll(TrimControl(o.own_characters));
  return allowed;
}

ModernAllowed ModernAllowedChars(const RunOptions& o) {
  ModernAllowed modern{AllowedChars(o)};
  if (o.modern_classic_chars) return modern;
  modern.chars.AddSet(CharSet::Range('0', '9'));
  modern.chars.AddSet(CharSet::Range('A', 'Z'));
  modern.chars.AddSet(CharSet::Range('a', 'z'));
  // The signs of technical text and of typesetting; | \ ~ ` ^ $ stay out,
  // being what a recogniser makes of specks and broken letters.
  modern.chars.AddAll(W1251("№°·/+*%=[]{}<>_&@'").view());
  modern.numbers_quiet = true;
  return modern;
}

Options::Options() {
  for (std::size_t i = 0; i < kOptionCount; ++i) {
    const OptionKey& key = kOptionKeys[i];
    Value& v = values_[i];
    if (key.type == OptionType::kString || key.type == OptionType::kPath) {
      v.present = true;
      v.text = key.default_value;
    } else if (!key.default_value.empty()) {
      v.present = true;
      v.number = ParseIniInteger(key.default_value).value_or(0);
    }
  }
}

std::size_t Options::IndexOf(std::string_view key, OptionType type) const {
  const OptionKey* found = FindOptionKey(key);
  if (found == nullptr) throw std::logic_error("no settings key " + std::string(key));
  // A path is a text too: its bytes are the system's rather than Windows-1251.
  const bool text_asked = type == OptionType::kString && found->type == OptionType::kPath;
  if (found->type != type && !text_asked) {
    throw std::logic_error("settings key of another type: " + std::string(key));
  }
  return static_cast<std::size_t>(found - kOptionKeys.data());
}

bool Options::GetBool(std::string_view key) const {
  return values_[IndexOf(key, OptionType::kBoolean)].number != 0;
}

int Options::GetInt(std::string_view key) const { return values_[IndexOf(key, OptionType::kInteger)].number; }

const std::string& Options::GetString(std::string_view key) const {
  return values_[IndexOf(key, OptionType::kString)].text;
}

bool Options::Has(std::string_view key) const {
  const OptionKey* found = FindOptionKey(key);
  if (found == nullptr) throw std::logic_error("no settings key " + std::string(key));
  return values_[static_cast<std::size_t>(found - kOptionKeys.data())].present;
}

void Options::SetBool(std::string_view key, bool value) {
  const std::size_t index = IndexOf(key, OptionType::kBoolean);
  const RadioGroup group = kOptionKeys[index].group;
  if (value && group != RadioGroup::kNone) {
    for (std::size_t i = 0; i < kOptionCount; ++i)
      if (kOptionKeys[i].group == group) values_[i].number = 0;
  }
  values_[index].number = value ? 1 : 0;
}

void Options::SetInt(std::string_view key, int value) {
  Value& v = values_[IndexOf(key, OptionType::kInteger)];
  v.present = true;
  v.number = value;
}

void Options::SetString(std::string_view key, std::string_view value) {
  values_[IndexOf(key, OptionType::kString)].text = value;
}

Status Options::Set(std::string_view key, std::string_view value) {
  const OptionKey* found = FindOptionKey(key);
  if (found == nullptr) {
    std::string error = msg::kUnknownSettingsKey.str() + "\"" + std::string(key) + "\"";
    if (const std::string_view near = NearestKey(key); !near.empty()) {
      error += msg::kDidYouMean.str() + "\"" + std::string(near) + "\"" + msg::kDidYouMeanEnd.str();
    }
    return Status::Error(std::move(error));
  }
  switch (found->type) {
    case OptionType::kBoolean:
      if (value != "0" && value != "1") {
        return Status::Error(msg::kBadValue.str() + "\"" + std::string(value) + "\"" + msg::kOfKey.str() +
                             std::string(found->name) + ": " + msg::kZeroOrOneExpected.str());
      }
      SetBool(found->name, value == "1");
      return Status::Ok();
    case OptionType::kInteger:
      if (const auto number = ParseIniInteger(value)) {
        SetInt(found->name, *number);
        return Status::Ok();
      }
      return Status::Error(msg::kBadValue.str() + "\"" + std::string(value) + "\"" + msg::kOfKey.str() +
                           std::string(found->name) + ": " + msg::kIntegerExpected.str());
    case OptionType::kString:
      SetString(found->name, value);
      return Status::Ok();
    case OptionType::kPath:
      SetString(found->name, Cp1251ToUtf8(value));
      return Status::Ok();
  }
  return Status::Ok();
}

RunOptions Options::Snapshot() const {
  RunOptions o;
  if (GetBool("rbWord")) {
    o.source_kind = SourceKind::kOpenDocument;
  } else if (GetBool("rbTXT")) {
    o.source_kind = SourceKind::kTextFile;
  } else {
    o.source_kind = SourceKind::kNone;
  }

  // Each test overrides the one before, as the run reads the buttons.
  o.dictionary_level = DictionaryLevel::kRulesOnly;
  if (GetBool("rbFast")) o.dictionary_level = DictionaryLevel::kFast;
  if (GetBool("rbFull")) o.dictionary_level = DictionaryLevel::kFull;
  if (GetBool("rbAdv")) o.dictionary_level = DictionaryLevel::kAdvanced;
  o.typo_count = GetBool("rbKol2") ? TypoCount::kSeveral : TypoCount::kOne;
  o.report_mode = ReportMode::kNone;
  if (GetBool("rbRepWord1")) o.report_mode = ReportMode::kWord;
  if (GetBool("rbRepWord2")) o.report_mode = ReportMode::kNeighbours;
  if (GetBool("rbRepWord3")) o.report_mode = ReportMode::kLine;
  // The other keys each feed their own run option.
  for (const OptionKey& key : kOptionKeys) {
    if (key.flag != nullptr) o.*key.flag = GetBool(key.name);
    if (key.text != nullptr) o.*key.text = GetString(key.name);
  }
  return o;
}

void ReadSettings(const IniFile& file, Options* options) {
  // A missing or non-numeric key reads as its default, applied at its turn
  // like any value, so the window and lumek-cli agree on partial files.
  for (const OptionKey& key : kOptionKeys) {
    const bool present = file.HasKey(kSettingsSection, key.name);
    const std::string value = present ? file.ReadString(kSettingsSection, key.name, "") : "";
    switch (key.type) {
      case OptionType::kString:
        options->SetString(key.name, present ? value : std::string(key.default_value));
        break;
      case OptionType::kPath: {
        const std::string classic = present ? value : std::string(key.default_value);
        std::string path = Cp1251ToUtf8(classic);
        // The name in full, unless edFileName was changed by hand since.
        if (file.HasKey(kExtraSection, kExtraFileName)) {
          std::string full = file.ReadString(kExtraSection, kExtraFileName, "");
          if (Utf8ToCp1251(full) == classic) path = std::move(full);
        }
        options->SetString(key.name, path);
        break;
      }
      case OptionType::kInteger:
      case OptionType::kBoolean: {
        const auto number = present ? ParseIniInteger(value) : std::nullopt;
        if (key.type == OptionType::kInteger) {
          if (number) options->SetInt(key.name, *number);  // no default: the window's own place
        } else {
          options->SetBool(key.name, number ? *number != 0 : key.default_value == "1");
        }
        break;
      }
    }
  }
}

Status WriteSettings(const Options& options, IniFile* file) {
  for (const std::string_view name : kSaveOrder) {
    const OptionKey* key = FindOptionKey(name);
    Status status;
    switch (key->type) {
      case OptionType::kInteger:
        if (!options.Has(name)) continue;
        status = file->WriteInteger(kSettingsSection, name, options.GetInt(name));
        break;
      case OptionType::kBoolean:
        status = file->WriteBool(kSettingsSection, name, options.GetBool(name));
        break;
      case OptionType::kString:
        status = file->WriteString(kSettingsSection, name, options.GetString(name));
        break;
      case OptionType::kPath: {
        const std::string& path = options.GetString(name);
        const std::string classic = Utf8ToCp1251(path);
        status = file->WriteString(kSettingsSection, name, classic);
        // The full name goes to [Extra] when Windows-1251 loses part of it,
        // and is kept in step there once it has been written.
        const bool lossy = Cp1251ToUtf8(classic) != path;
        if (status.ok() && (lossy || file->HasKey(kExtraSection, kExtraFileName))) {
          status = file->WriteString(kExtraSection, kExtraFileName, path);
        }
        break;
      }
    }
    if (!status.ok()) return status;
  }
  return Status::Ok();
}

const ExtraKey* FindExtraKey(std::string_view name) {
  for (const ExtraKey& key : kExtraKeys)
    if (key.name == name) return &key;
  return nullptr;
}

void ReadExtraSettings(const IniFile& file, ExtraSettings* extra) {
  for (const ExtraKey& key : kExtraKeys) {
    if (file.HasKey(kExtraSection, key.name)) key.read(file.ReadString(kExtraSection, key.name, ""), extra);
  }
}

Status WriteExtraSettings(const ExtraSettings& extra, IniFile* file) {
  for (const ExtraKey& key : kExtraKeys) {
    if (key.control == ExtraControl::kNone) continue;
    const std::string_view value = key.write(extra);
    if (value == key.default_value && !file->HasKey(kExtraSection, key.name)) continue;
    if (Status s = file->WriteString(kExtraSection, key.name, value); !s.ok()) return s;
  }
  return Status::Ok();
}

void ApplyExtraSettings(const ExtraSettings& extra, RunOptions* run) {
  for (const ExtraKey& key : kExtraKeys)
    if (key.feed != nullptr) key.feed(extra, run);
}

bool ParseConfidence(std::string_view text, double* value) {
  if (text.empty() || text.size() > 16 || text.find_first_not_of("0123456789.") != std::string_view::npos) return false;
  double v = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (error != std::errc() || end != text.data() + text.size() || v < 0 || v > 1) return false;
  *value = v;
  return true;
}

}  // namespace lumek
