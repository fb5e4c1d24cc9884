#include "app/terminal_question.h"

#include <string>

#include "support/cp1251.h"

namespace lumek::cli {

bool AskOnTerminal(std::istream& in, std::ostream& out, std::string_view caption, std::string_view text) {
  std::string shown(text);
  for (char& c : shown)
    if (c == '\r') c = '\n';
  out << Cp1251ToUtf8(caption) << ": " << Cp1251ToUtf8(shown) << "\n"
      << Cp1251ToUtf8(W1251("OK или Отмена? [ok/Enter = Отмена] ")) << std::flush;
  std::string answer;
  if (!std::getline(in, answer)) {
    out << "\n" << std::flush;
    return false;
  }
  const std::string folded = LowerCase(TrimControl(Utf8ToCp1251(answer)));
  return folded == "ok" || folded == "y" || folded == "yes" || folded == W1251("д").view() ||
         folded == W1251("да").view();
}

}  // namespace lumek::cli
