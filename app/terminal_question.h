// A message box's OK/Cancel question asked on a terminal: the caption and
// the text (its CRs as line ends) and a prompt go to `out`, one answer line
// is read from `in`. OK is "ok", "y", "yes", "д" or "да" in any letter case;
// anything else, an empty line or the end of input is Cancel.
#ifndef LUMEK_APP_TERMINAL_QUESTION_H_
#define LUMEK_APP_TERMINAL_QUESTION_H_

#include <istream>
#include <ostream>
#include <string_view>

namespace lumek::cli {

// `caption` and `text` are Windows-1251; the terminal gets UTF-8.
bool AskOnTerminal(std::istream& in, std::ostream& out, std::string_view caption, std::string_view text);

}  // namespace lumek::cli

#endif  // LUMEK_APP_TERMINAL_QUESTION_H_
