// The paths one check run writes, against the files it reads and against
// each other: a run never replaces its own input, accept list,
// dictionaries or settings, and never writes two outputs to one file.
#ifndef LUMEK_FRONT_OUTPUT_PATHS_H_
#define LUMEK_FRONT_OUTPUT_PATHS_H_

#include <string>
#include <string_view>
#include <vector>

#include "support/status.h"

namespace lumek::front {

// A path and what it is to the run, in Windows-1251 ("словарь", "отчёт
// (--report)"), for the message.
struct RunPath {
  std::string path;
  std::string_view role;
};

// The files a check run reads besides its `inputs`: the accept list it
// uses (`accept_file`, may be empty), the dictionaries in
// `dictionary_folder` and the terms beside them, the deep mode's lexicon,
// the settings files (`settings_file`, may be empty, and the window's
// lumek.ini, which a run must not replace either); the inputs first.
std::vector<RunPath> FilesTheRunReads(const std::string& settings_file, const std::string& dictionary_folder,
                                      const std::string& accept_file, const std::vector<std::string>& inputs);

// What identifies the file a path names: the device and inode of an
// existing regular file (after symbolic links), else the absolute path
// with "." and ".." resolved and the existing part's links followed, so
// that two spellings of one new file agree. Empty for what a run never
// replaces (a device, a FIFO, a folder) and for "-".
std::string FileIdentity(const std::string& path);

// Ok, or the error (Windows-1251, naming both paths) for the first output
// that names a file in `reads` or another output. Paths with an empty
// identity are never compared.
Status CheckOutputPaths(const std::vector<RunPath>& reads, const std::vector<RunPath>& writes);

}  // namespace lumek::front

#endif  // LUMEK_FRONT_OUTPUT_PATHS_H_
