// The open-document source of the check run: the document open in the
// office application, one paragraph per line, read through an OfficeApp.
#ifndef LUMEK_RUN_OFFICE_DOCUMENT_SOURCE_H_
#define LUMEK_RUN_OFFICE_DOCUMENT_SOURCE_H_

#include <cstdint>
#include <string>

#include "run/office_app.h"
#include "run/source.h"

namespace lumek {

class OfficeDocumentSource : public LineSource {
 public:
  // `office` must outlive the source; its connection is the caller's: it
  // serves later runs and is never closed by the source. `retry` is asked
  // when a paragraph cannot be read (the "Пауза" question).
  OfficeDocumentSource(OfficeApp& office, RetryQuestion retry) : office_(office), retry_(std::move(retry)) {}

  OfficeDocumentSource(const OfficeDocumentSource&) = delete;
  OfficeDocumentSource& operator=(const OfficeDocumentSource&) = delete;

  // Connects when not yet connected, binds the active document and takes its
  // paragraph count (LineCount); the first failing call's status otherwise.
  Status Open(std::int64_t* line_count) override;

  // The next paragraph in form C and Windows-1251 (kStandIn for what it
  // lacks) with its final
  // CR removed; false after the last one. A failing read asks `retry`: true
  // reads the same paragraph again, false ends the source (false now and
  // later, status ok, nothing more asked of the office).
  bool Next(std::string* line) override;

  // Nothing to release: the document stays bound until the next run.
  void Close() override {}
  const std::string* LineAsReadUtf8() const override { return &as_read_; }
  bool HoldsStandIns() const override { return true; }

 private:
  OfficeApp& office_;
  RetryQuestion retry_;
  int line_count_ = 0;
  int next_ = 1;  // the paragraph to read next
  bool ended_ = true;
  std::string as_read_;  // the last paragraph in UTF-8, form C
};

}  // namespace lumek

#endif  // LUMEK_RUN_OFFICE_DOCUMENT_SOURCE_H_
