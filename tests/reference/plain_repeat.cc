#include "tests/reference/plain_repeat.h"

#include "support/cp1251.h"

namespace lumek {
namespace {

bool IsSeparator(char c) {
  return c == ' ' || c == '!' || c == '"' || c == '(' || c == ')' || c == ',' || c == '.' || c == ':' || c == '?';
}

// A word as it is compared: two letters or more in small letters.
std::string Compared(std::string_view w) { return w.size() >= 2 ? LowerCase(w) : std::string(w); }

}  // namespace

std::string PlainFindRepeat(std::string_view line, std::size_t* begin, std::size_t* end) {
  // The three last words with where each begins.
  std::string w1, w2, w3;
  std::size_t at1 = 0, at2 = 0, at3 = 0;
  const std::size_t n = line.size();
  std::size_t i = 0;
  while (i < n) {
    while (i < n && IsSeparator(line[i])) ++i;
    std::size_t j = i;
    while (j < n && IsCyrillic(line[j])) ++j;
    const std::string w = Compared(line.substr(i, j - i));
    if (!w3.empty() && !w.empty() && w3 == w && !IsCyrillicCapital(w3[0])) {
      *begin = at3;
      *end = j;
      return w;
    }
    if (!w3.empty() && w1 + " " + w2 == w3 + " " + w) {
      *begin = at1;
      *end = j;
      return w3 + " " + w;
    }
    w1 = w2;
    at1 = at2;
    w2 = w3;
    at2 = at3;
    w3 = w;
    at3 = i;
    i = j + 1;
  }
  return {};
}

}  // namespace lumek
