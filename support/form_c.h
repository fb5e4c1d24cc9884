// Unicode normalisation form C of a UTF-8 text, in time linear in the
// text's length (n log n within one run of combining marks).
//
// The text's code points are decomposed one by one, each run of combining
// marks (between two characters of combining class 0) is sorted by class,
// keeping the order of marks of one class, and the result is composed:
// form C as utf8proc_map(UTF8PROC_STABLE | UTF8PROC_COMPOSE) gives it,
// whose reordering swaps neighbours and so costs the square of a run.
#ifndef LUMEK_SUPPORT_FORM_C_H_
#define LUMEK_SUPPORT_FORM_C_H_

#include <string>
#include <string_view>

namespace lumek {

// Form C of `utf8` in *out. False, with *out unchanged, when `utf8` is not
// valid UTF-8.
bool ToFormC(std::string_view utf8, std::string* out);

}  // namespace lumek

#endif  // LUMEK_SUPPORT_FORM_C_H_
