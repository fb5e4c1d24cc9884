// The word processor of this platform: LibreOffice Writer, reached through
// its UNO API over a named pipe. When nothing answers on the pipe, the office
// is asked to listen there (a running office starts listening, else a new
// one starts) and the pipe is polled. The active document is the desktop's
// current component, or else the first loaded text document.
//
// Writer has no cheap random access to paragraph i: binding walks the
// paragraphs once in document order (into tables and nested tables, cell by
// cell, row by row) and keeps references to them; its notes are walked the
// same way at the first call that needs them (Notes, or one of their
// paragraphs). A modification of the document makes the next call walk
// again; a closed document fails every read.
#ifndef LUMEK_RUN_OFFICE_LIBREOFFICE_H_
#define LUMEK_RUN_OFFICE_LIBREOFFICE_H_

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "run/office_app.h"

namespace lumek {

struct LibreOfficeOptions {
  // The pipe the office is reached on; pipe names are private to the user.
  std::string pipe_name = "lumek";
  // The office started when nothing answers; empty: LibreOffice's soffice.
  std::string office_program;
  // Further arguments for the started office (a private profile, --headless).
  std::vector<std::string> extra_arguments;
  // How long a started office may take to answer on the pipe.
  std::chrono::milliseconds start_timeout{std::chrono::seconds(90)};
};

class LibreOffice : public OfficeApp {
 public:
  explicit LibreOffice(LibreOfficeOptions options = {});
  ~LibreOffice() override;

  // Not copyable: holds a live connection and listeners registered with it.
  LibreOffice(const LibreOffice&) = delete;
  LibreOffice& operator=(const LibreOffice&) = delete;

  Status Connect() override;
  Status BindActiveDocument() override;
  Status ListDocuments(std::vector<OfficeDocument>* documents) override;
  Status BindDocument(std::size_t index) override;
  Status ParagraphCount(int* count) override;
  Status Notes(std::vector<OfficeNote>* notes) override;
  Status ParagraphText(int index, std::u16string* text) override;
  Status AddAnnotations(const std::vector<OfficeAnnotation>& annotations, int* added) override;
  Status RemoveOwnAnnotations(int* removed) override;
  Status SelectText(int paragraph, int begin, int length) override;
  Status ReplaceText(int paragraph, int begin, int length, const std::u16string& text) override;

  // The process started by the last Connect that had to start one, while it
  // runs (0 when none was started or it ended during Connect). It is left
  // running: the office is never asked to quit.
  pid_t started_process() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace lumek

#endif  // LUMEK_RUN_OFFICE_LIBREOFFICE_H_
