// Word 97-2003 (OLE2) and RTF documents read through LibreOffice: the
// office converts the file to .odt headless, in a private temporary folder
// (mode 0700) with a private profile there, so that an office the user is
// running, its profile and its documents are never touched; the .odt is
// then read as any .odt file (run/document_file.h). The office runs as a
// process group of its own and is killed whole when it overruns its time.
#ifndef LUMEK_RUN_OFFICE_CONVERSION_H_
#define LUMEK_RUN_OFFICE_CONVERSION_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "run/file_content.h"
#include "run/source.h"
#include "support/status.h"

namespace lumek {

struct OfficeConversion {
  // The office's program; unset: FindOfficeProgram on PATH and
  // OfficeInstallPaths when a file needs it; empty: no office is installed.
  std::optional<std::string> program;
  // How long one conversion may take; then its process group is killed.
  std::chrono::milliseconds timeout{std::chrono::seconds(120)};
  // Where the private folder is made; empty: $TMPDIR, else /tmp.
  std::string temp_root;
};

// The office's program: `soffice`, else `libreoffice`, the first executable
// regular file of that name in the folders of `path_variable` (PATH's form,
// ':' between folders; empty entries, the current folder, are skipped),
// else the first executable of `install_paths`. Empty when there is none.
std::string FindOfficeProgram(std::string_view path_variable, std::span<const std::string> install_paths);

// Where LibreOffice puts its program when PATH does not lead there: the
// Debian package's folder and those of libreoffice.org's packages
// (/opt/libreoffice*/program/soffice), in that order.
std::vector<std::string> OfficeInstallPaths();

// The program `conversion` names, or the one found on this machine.
std::string OfficeProgramOf(const OfficeConversion& conversion);

// Converts the document `path` (kOle2 or kRtf content) to .odt and gives
// its bytes. `stop` (may be empty) is asked every few tens of milliseconds
// while the office works; true kills it and sets *stopped. Failures name the
// file: no office (the package to install), the office's exit code or
// signal, no result, the time bound overrun.
Status ConvertToOdt(const OfficeConversion& conversion, const std::string& path, FileContent content,
                    const std::function<bool()>& stop, std::string* odt, bool* stopped);

// The file source for a document the office converts: its paragraphs are
// the lines, as for an .odt file; its errors name the file itself, never the
// temporary .odt.
class ConvertedDocumentSource : public LineSource {
 public:
  ConvertedDocumentSource(std::string path, FileContent content, OfficeConversion conversion);

  Status Open(std::int64_t* line_count) override;
  bool Next(std::string* line) override;
  void Close() override { paragraphs_.clear(); }
  bool HoldsStandIns() const override { return true; }
  bool Converts() const override { return !program_.empty(); }

 private:
  std::string path_;
  FileContent content_;
  OfficeConversion conversion_;
  std::string program_;  // found when the source is made: Converts() tells the run
  std::vector<std::string> paragraphs_;
  std::size_t next_ = 0;
};

}  // namespace lumek

#endif  // LUMEK_RUN_OFFICE_CONVERSION_H_
