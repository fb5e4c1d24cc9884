// Replacing a file whole: the new bytes go to a temporary file beside it,
// which is renamed over it once complete, so a crash, a full disk or a
// second writer never leaves it half written.
#ifndef LUMEK_SUPPORT_REPLACE_FILE_H_
#define LUMEK_SUPPORT_REPLACE_FILE_H_

#include <string>

namespace lumek {

// The file `path` finally names: symbolic links are followed to their
// target, which may not exist yet (so a link stays a link when its target
// is replaced).
std::string FinalTarget(const std::string& path);

// Creates a temporary file beside `target` (".NAME.XXXXXX" in its folder)
// with the mode of `target` when it exists, else the usual one (0666 less
// the umask); returns its descriptor and puts its name in *temporary, or
// returns -1 with errno set.
int CreateTemporaryBeside(const std::string& target, std::string* temporary);

}  // namespace lumek

#endif  // LUMEK_SUPPORT_REPLACE_FILE_H_
