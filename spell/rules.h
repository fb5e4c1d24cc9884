// The character, number and punctuation rules of the line checker, and the
// value of a Roman numeral.
#ifndef LUMEK_SPELL_RULES_H_
#define LUMEK_SPELL_RULES_H_

#include <functional>
#include <string>
#include <string_view>

#include "spell/finding.h"

namespace lumek {

// Whether a word with a capital after a small letter is an accepted
// abbreviation (a look-up that ignores case).
using AbbrLookup = std::function<bool(std::string_view word)>;

// Runs the character scan over every character of the line inside
// `working_line` (the line with one blank added at each end) and then the
// bracket and quote summary, appending findings to *findings with places
// in columns of the line inside the working line. The mixed-script rule
// replaces all of *findings (those of the line so far) instead of
// appending to them; when `wiped` is given, what it replaces goes there,
// marked as hidden from the classic report (Finding::classic false), at
// most kMaxLineFindings in all.
void ApplyCharacterRules(std::string_view working_line, const AbbrLookup& is_abbreviation,
                         Findings* findings, Findings* wiped = nullptr);

// The value of a Roman numeral read greedily from M down to I; the sum
// reached so far when a character cannot be matched; 0 for an empty text or
// one that does not begin with I, V, X, L, C, D or M.
int RomanValue(std::string_view text);

}  // namespace lumek

#endif  // LUMEK_SPELL_RULES_H_
