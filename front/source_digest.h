// The SHA-256 of what a check read, for the findings' summary: a file's
// bytes as they lie on disk, or a text in memory.
#ifndef LUMEK_FRONT_SOURCE_DIGEST_H_
#define LUMEK_FRONT_SOURCE_DIGEST_H_

#include <string>
#include <string_view>

#include "support/status.h"

namespace lumek::front {

// The digest of `bytes`, 64 lowercase hex digits.
std::string Sha256Hex(std::string_view bytes);
// The digest of the file `path`, read in pieces; the failure names it.
Status Sha256OfFile(const std::string& path, std::string* hex);

}  // namespace lumek::front

#endif  // LUMEK_FRONT_SOURCE_DIGEST_H_
