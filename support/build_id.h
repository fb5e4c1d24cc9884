// The running program's build id: the bytes of the GNU build-id note that
// the linker puts in the executable (a hash of its contents), so that data
// a program derives and keeps (a cache) can be told from another build's.
#ifndef LUMEK_SUPPORT_BUILD_ID_H_
#define LUMEK_SUPPORT_BUILD_ID_H_

#include <string>

namespace lumek {

// Empty when the executable carries no build-id note.
std::string ProgramBuildId();

}  // namespace lumek

#endif  // LUMEK_SUPPORT_BUILD_ID_H_
