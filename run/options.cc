#include "run/options.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "support/cp1251.h"

#include "support/ini.h"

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

std::string Printable(std::string_view cp1251) { return Cp1251ToUtf8(cp1251); }

}  // namespace

const OptionKey* FindOptionKey(std::string_view name) {
  for (const OptionKey& key : kOptionKeys)
    if (EqualIgnoringAsciiCase(key.name, name)) return &key;
  return nullptr;
}

CharSet AllowedChars(const RunOptions& o) {
  CharSet allowed(" ");
  if (o.symb_rus) {
    allowed.Add(static_cast<char>(kCapitalYo));
    allowed.Add(static_cast<char>(kSmallYo));
    allowed.AddSet(CharSet::Range(0xC0, 0xFF));
  }
  if (o.symb_rim) allowed.AddAll("CDILMVX");
  if (o.symb_lat) {
    allowed.AddSet(CharSet::Range('A', 'Z'));
    allowed.AddSet(CharSet::Range('a', 'z'));
  }
  if (o.symb_num || o.symb_numb) allowed.AddSet(CharSet::Range('0', '9'));
  if (o.symb_prep) allowed.AddAll("!\"(),-.:;?");
  if (o.symb_over) allowed.AddAll(TrimControl(o.symb_over_text));
  return allowed;
}

Options::Options() {
  for (std::size_t i = 0; i < kOptionCount; ++i) {
    const OptionKey& key = kOptionKeys[i];
    Value& v = values_[i];
    if (key.type == OptionType::kString) {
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
  if (found->type != type) throw std::logic_error("settings key of another type: " + std::string(key));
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

std::string Options::Set(std::string_view key, std::string_view value) {
  const OptionKey* found = FindOptionKey(key);
  if (found == nullptr) {
    std::string error = "unknown settings key \"" + Printable(key) + "\"";
    if (const std::string_view near = NearestKey(key); !near.empty()) {
      error += " (did you mean \"" + std::string(near) + "\"?)";
    }
    return error;
  }
  switch (found->type) {
    case OptionType::kBoolean:
      if (value != "0" && value != "1") {
        return "bad value \"" + Printable(value) + "\" for " + std::string(found->name) + ": 0 or 1 expected";
      }
      SetBool(found->name, value == "1");
      return {};
    case OptionType::kInteger:
      if (const auto number = ParseIniInteger(value)) {
        SetInt(found->name, *number);
        return {};
      }
      return "bad value \"" + Printable(value) + "\" for " + std::string(found->name) + ": an integer expected";
    case OptionType::kString:
      SetString(found->name, value);
      return {};
  }
  return {};
}

RunOptions Options::Snapshot() const {
  RunOptions o;
  if (GetBool("rbWord")) {
    o.source_kind = SourceKind::kWordDocument;
  } else if (GetBool("rbTXT")) {
    o.source_kind = SourceKind::kTextFile;
  } else {
    o.source_kind = SourceKind::kNone;
  }
  o.file_name = Cp1251ToUtf8(GetString("edFileName"));

  o.dictionary_level = 1;
  if (GetBool("rbFast")) o.dictionary_level = 2;
  if (GetBool("rbFull")) o.dictionary_level = 3;
  if (GetBool("rbAdv")) o.dictionary_level = 4;
  o.typo_count = GetBool("rbKol2") ? 2 : 1;
  o.report_mode = 0;
  if (GetBool("rbRepWord1")) o.report_mode = 1;
  if (GetBool("rbRepWord2")) o.report_mode = 2;
  if (GetBool("rbRepWord3")) o.report_mode = 3;
  o.check_repeats = GetBool("cbCheckDouble");

  o.symb_rus = GetBool("cbSymbRus");
  o.symb_rim = GetBool("cbSymbRim");
  o.symb_lat = GetBool("cbSymbLat");
  o.symb_num = GetBool("cbSymbNum");
  o.symb_numb = GetBool("cbSymbNumb");
  o.symb_prep = GetBool("cbSymbPrep");
  o.symb_over = GetBool("cbSymbOver");
  o.symb_over_text = GetString("edSymbOver");
  o.report_zero = GetBool("cbSymbNum0");
  o.begin_end = GetBool("cbSymbBeginEnd");

  o.list_hyphens = GetBool("cbRepDicTire");
  o.list_like = GetBool("cbRepDicLike");
  o.list_latin = GetBool("cbRepDicLat");
  o.latin_skip_roman = GetBool("cbRepDicLatRim");
  o.list_capital = GetBool("cbRepDicBig");
  o.list_once = GetBool("cbRepDicOne");
  return o;
}

void ReadSettings(const IniFile& file, Options* options) {
  // A missing or non-numeric key reads as its default, applied at its turn
  // like any value, so the window and lumek-cli agree on partial files.
  for (const OptionKey& key : kOptionKeys) {
    const bool present = file.HasKey(kSettingsSection, key.name);
    const std::string value = present ? file.ReadString(kSettingsSection, key.name, "") : "";
    if (key.type == OptionType::kString) {
      options->SetString(key.name, present ? value : std::string(key.default_value));
      continue;
    }
    const auto number = present ? ParseIniInteger(value) : std::nullopt;
    if (key.type == OptionType::kInteger) {
      if (number) options->SetInt(key.name, *number);  // no default: the window's own place
    } else {
      options->SetBool(key.name, number ? *number != 0 : key.default_value == "1");
    }
  }
}

std::string WriteSettings(const Options& options, IniFile* file) {
  for (const std::string_view name : kSaveOrder) {
    const OptionKey* key = FindOptionKey(name);
    std::string error;
    switch (key->type) {
      case OptionType::kInteger:
        if (!options.Has(name)) continue;
        error = file->WriteInteger(kSettingsSection, name, options.GetInt(name));
        break;
      case OptionType::kBoolean:
        error = file->WriteBool(kSettingsSection, name, options.GetBool(name));
        break;
      case OptionType::kString:
        error = file->WriteString(kSettingsSection, name, options.GetString(name));
        break;
    }
    if (!error.empty()) return error;
  }
  return {};
}

}  // namespace lumek
