// What a file's first bytes show it to be before it is read as a text: a
// Word 97-2003 (OLE2) or RTF document, which an office converts, a text, or
// something that is no text at all (a program, an image, an archive), which
// is refused rather than checked as garbage. Decided by content, never by
// the name: the program's own plain-text report is named ".doc".
#ifndef LUMEK_RUN_FILE_CONTENT_H_
#define LUMEK_RUN_FILE_CONTENT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/status.h"
#include "support/text_encoding.h"

namespace lumek {

enum class FileContent {
  kText,     // read as a text
  kOle2,     // an OLE2 compound file (D0 CF 11 E0 A1 B1 1A E1): Word 97-2003
  kRtf,      // a Rich Text Format document ("{\rtf")
  kNotText,  // a NUL byte or too many control characters
};

// How many first bytes of a file decide.
inline constexpr std::size_t kContentSample = 64 * 1024;

struct ContentVerdict {
  FileContent content = FileContent::kText;
  // For kNotText: the 0-based offset of the first NUL byte, or -1 when the
  // control characters decided.
  std::int64_t first_nul = -1;
  // For kNotText without a NUL: the control characters' share, in percent
  // rounded down (above 5).
  int control_percent = 0;
};

// The verdict on a file's first bytes (`head`; only the first kContentSample
// are looked at). The OLE2 and RTF signatures decide whatever the encoding.
// Otherwise the file is kNotText when no encoding was given (kAuto), it does
// not begin with a UTF-16 BOM (UTF-16 text is full of NULs), and its head
// holds a NUL byte or more than 5 % of C0 control characters other than
// tab, LF, FF, CR, Ctrl+Z and Word's hyphens 0x1E and 0x1F (characters of
// the text, NormalizeTypography's). A given encoding reads it as a text.
ContentVerdict JudgeContent(std::string_view head, TextEncoding encoding);

// The first `size` bytes of the regular file `path` (fewer when it is
// shorter); empty when it cannot be opened or read as one (the reader then
// says why).
std::string ReadFileHead(const std::string& path, std::size_t size = kContentSample);

// The refusal of a kNotText file (`name` as the operating system spells it,
// "-" for standard input), naming it and the reason, with the hint that a
// given encoding reads it as a text.
Status NotTextError(std::string_view name, const ContentVerdict& verdict);

// The name of an office format in the user's messages ("RTF").
std::string_view OfficeFormatName(FileContent content);

}  // namespace lumek

#endif  // LUMEK_RUN_FILE_CONTENT_H_
