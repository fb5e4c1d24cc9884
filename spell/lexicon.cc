#include "spell/lexicon.h"

#include <hunspell/hunspell.hxx>

#include <array>
#include <filesystem>

#include "support/cp1251.h"

namespace lumek {
namespace {

constexpr char kSmallE = static_cast<char>(0xE5);
constexpr char kSmallYoChar = static_cast<char>(kSmallYo);
constexpr char kCapitalE = static_cast<char>(0xC5);
constexpr char kCapitalYoChar = static_cast<char>(kCapitalYo);

// OCR reads one letter as two: undoing it is one slip.
constexpr auto kPl = W1251("пл");
constexpr auto kIi = W1251("ии");
constexpr auto kIo = W1251("ио");
constexpr auto kLl = W1251("лл");
constexpr auto kNl = W1251("нл");
constexpr auto kM = W1251("м");
constexpr auto kSh = W1251("ш");
constexpr auto kYu = W1251("ю");

}  // namespace

Lexicon::Lexicon(std::string base) : base_(std::move(base)) {
  const std::string aff = base_ + ".aff", dic = base_ + ".dic";
  std::error_code ec;
  if (!std::filesystem::exists(aff, ec) || !std::filesystem::exists(dic, ec)) return;
  hunspell_ = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
  const std::string& encoding = hunspell_->get_dict_encoding();
  utf8_ = encoding == "UTF-8" || encoding == "utf-8" || encoding == "UTF8";
}

Lexicon::~Lexicon() = default;

bool Lexicon::Ask(const std::string& cp1251) {
  if (utf8_) return hunspell_->spell(Cp1251ToUtf8(cp1251));
  return hunspell_->spell(cp1251);
}

bool Lexicon::Knows(std::string_view word) {
  if (!hunspell_ || word.empty()) return false;
  scratch_.assign(word);
  if (const auto it = known_.find(scratch_); it != known_.end()) return it->second;
  std::string w(word);
  bool known = Ask(w);
  // ё written as е, or е as ё: try each е as ё, and every ё as е.
  for (std::size_t i = 0; !known && i < w.size(); ++i) {
    if (w[i] != kSmallE && w[i] != kCapitalE) continue;
    const char was = w[i];
    w[i] = was == kSmallE ? kSmallYoChar : kCapitalYoChar;
    known = Ask(w);
    w[i] = was;
  }
  if (!known && w.find_first_of(std::string{kSmallYoChar, kCapitalYoChar}) != std::string::npos) {
    for (char& c : w) {
      if (c == kSmallYoChar) c = kSmallE;
      if (c == kCapitalYoChar) c = kCapitalE;
    }
    known = Ask(w);
  }
  known_.emplace(std::string(word), known);
  return known;
}

bool Lexicon::IsNearMiss(std::string_view word) {
  if (!hunspell_) return false;
  std::string w(word);
  const auto known = [&](const std::string& v) { return !v.empty() && Ask(v); };
  // Letters of the alphabet, а..я and ё.
  std::string letters;
  for (int b = 0xE0; b <= 0xFF; ++b) letters.push_back(static_cast<char>(b));
  letters.push_back(kSmallYoChar);
  for (std::size_t i = 0; i < w.size(); ++i) {
    std::string v = w;
    v.erase(i, 1);
    if (known(v)) return true;
    if (i + 1 < w.size()) {
      v = w;
      std::swap(v[i], v[i + 1]);
      if (known(v)) return true;
    }
    for (const char c : letters) {
      if (c == w[i]) continue;
      v = w;
      v[i] = c;
      if (known(v)) return true;
    }
  }
  for (std::size_t i = 0; i <= w.size(); ++i) {
    for (const char c : letters) {
      std::string v = w;
      v.insert(v.begin() + static_cast<std::ptrdiff_t>(i), c);
      if (known(v)) return true;
    }
  }
  const std::array<std::pair<std::string_view, std::string_view>, 5> two_for_one = {{
      {kPl.view(), kM.view()}, {kIi.view(), kSh.view()}, {kIo.view(), kYu.view()},
      {kLl.view(), kM.view()}, {kNl.view(), kM.view()},
  }};
  for (const auto& [two, one] : two_for_one) {
    for (std::size_t at = w.find(two); at != std::string::npos; at = w.find(two, at + 1)) {
      std::string v = w;
      v.replace(at, two.size(), one);
      if (known(v)) return true;
    }
  }
  return false;
}

std::vector<std::string> Lexicon::Stems(std::string_view word) {
  std::vector<std::string> out;
  if (!hunspell_) return out;
  const std::string w = LowerCase(word);
  for (const std::string& s : hunspell_->stem(utf8_ ? Cp1251ToUtf8(w) : w))
    out.push_back(LowerCase(utf8_ ? Utf8ToCp1251(s) : s));
  return out;
}

}  // namespace lumek
