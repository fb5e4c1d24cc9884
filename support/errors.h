// The text of an operating-system error (errno) in the program's language:
// Russian, Windows-1251, for the errors a user meets with files; the
// system's own English text for the rest.
#ifndef LUMEK_SUPPORT_ERRORS_H_
#define LUMEK_SUPPORT_ERRORS_H_

#include <string>
#include <string_view>

namespace lumek {

std::string SystemErrorText(int error_number);

// `prefix` (a message of support/messages.h), the file name in double
// quotes (a UTF-8 path, shown in Windows-1251), ": " and the reason.
std::string FileErrorText(std::string_view prefix, std::string_view path, int error_number);

}  // namespace lumek

#endif  // LUMEK_SUPPORT_ERRORS_H_
