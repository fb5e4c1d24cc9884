// The program's folders: ProgramFolder (beside the executable: the
// dictionaries) and DataFolder (per user: the settings file and the report).
// Both end in '/'. Paths are the operating system's bytes (UTF-8 on Linux).
#ifndef LUMEK_SUPPORT_FOLDERS_H_
#define LUMEK_SUPPORT_FOLDERS_H_

#include <string>

namespace lumek {

// The folder of the running executable.
std::string ProgramFolder();

// $XDG_DATA_HOME/LUMEK/ (default ~/.local/share/LUMEK/), created when
// missing; `program_folder` when no home folder can be found or the folder
// cannot be created.
std::string DataFolder(const std::string& program_folder);

// Creates `path` and its missing parents; true when it exists as a folder.
bool MakeFolders(const std::string& path);

}  // namespace lumek

#endif  // LUMEK_SUPPORT_FOLDERS_H_
