// The program's folders: ProgramFolder (the executable's), ShippedFolder
// (what the program ships: beside the executable in the build tree, under
// ../share/lumek/ when installed) and DataFolder (per user: the settings file
// and the report). All end in '/'. Paths are the operating system's bytes
// (UTF-8 on Linux).
#ifndef LUMEK_SUPPORT_FOLDERS_H_
#define LUMEK_SUPPORT_FOLDERS_H_

#include <string>

namespace lumek {

// The folder of the running executable.
std::string ProgramFolder();

// Where the program's shipped files (the dictionaries) lie: `program_folder`
// when `probe_file` is there (the build tree), else program_folder +
// `installed_relative` when it is there (an installed tree: bin/ and
// share/lumek/), else `program_folder`, so that a message names the place
// the files were looked for first. `installed_relative` ends in '/'.
std::string ShippedFolder(const std::string& program_folder, const std::string& installed_relative,
                          const std::string& probe_file);

// $XDG_DATA_HOME/LUMEK/ (default ~/.local/share/LUMEK/), created when
// missing; `program_folder` when no home folder can be found or the folder
// cannot be created.
std::string DataFolder(const std::string& program_folder);

// The user's base folder an XDG variable names (`xdg_variable`, used only
// when it is an absolute path), else $HOME (or the password entry's home)
// followed by `home_default` ("/.cache"); ends in '/'. Empty when there is
// no home either.
std::string XdgBaseFolder(const char* xdg_variable, const char* home_default);

// Creates `path` and its missing parents; true when it exists as a folder.
bool MakeFolders(const std::string& path);

}  // namespace lumek

#endif  // LUMEK_SUPPORT_FOLDERS_H_
