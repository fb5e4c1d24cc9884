// The open-document source of the check run: the document open in the
// office application, one paragraph per line, read through an OfficeApp:
// its body, then its notes for the modern outputs only.
#ifndef LUMEK_RUN_OFFICE_DOCUMENT_SOURCE_H_
#define LUMEK_RUN_OFFICE_DOCUMENT_SOURCE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "run/office_app.h"
#include "run/report.h"
#include "run/source.h"

namespace lumek {

// Binds the document a run checks: the first of the office's open text
// documents (the active one first) that is not one of the program's own
// files (`own`: its reports, their copies), so that a report shown in the
// same office is never checked in the user's document's place. Fails with
// "Нет открытого документа" when none is open, and with msg::kOnlyOwnFilesOpen
// when all are the program's. *chosen (may be null) gets the one bound.
Status BindDocumentToCheck(OfficeApp& office, const OwnFiles& own, OfficeDocument* chosen);

// The name outputs give the document: its file, or its title when it was
// never saved ("-" when the office tells neither).
std::string DocumentName(const OfficeDocument& document);

class OfficeDocumentSource : public LineSource {
 public:
  // `office` must outlive the source; its connection is the caller's: it
  // serves later runs and is never closed by the source. `retry` is asked
  // when a paragraph cannot be read (the "Пауза" question). `own` names the
  // program's files, which the source passes over (BindDocumentToCheck).
  OfficeDocumentSource(OfficeApp& office, RetryQuestion retry, OwnFiles own = {})
      : office_(office), retry_(std::move(retry)), own_(std::move(own)) {}

  OfficeDocumentSource(const OfficeDocumentSource&) = delete;
  OfficeDocumentSource& operator=(const OfficeDocumentSource&) = delete;

  // Connects when not yet connected, binds the document to check
  // (BindDocumentToCheck) and takes its paragraph count (the body's: the
  // line count) and its notes; the first failing call's status otherwise.
  Status Open(std::int64_t* line_count) override;

  // The next paragraph in form C and Windows-1251 (kStandIn for what it
  // lacks) with its final
  // CR removed: the body's, then the notes' (OfficeApp::Notes); false after
  // the last one. A failing read asks `retry`: true
  // reads the same paragraph again, false ends the source (false now and
  // later, status ok, nothing more asked of the office).
  bool Next(std::string* line) override;

  // Nothing to release: the document stays bound until the next run.
  void Close() override {}
  const std::string* LineAsReadUtf8() const override { return &as_read_; }
  bool HoldsStandIns() const override { return true; }
  // The bound document's DocumentName.
  std::string Name() const override { return name_; }
  // The division ("body", "footnote 2", ...) and the paragraph's number
  // in it; the office gives no XML place.
  LineOrigin Origin() const override;
  // A note's paragraph: for the modern outputs only.
  bool ForModernOutputsOnly() const override { return next_ - 1 > line_count_; }

 private:
  OfficeApp& office_;
  RetryQuestion retry_;
  OwnFiles own_;
  std::string name_;
  int line_count_ = 0;  // the body's paragraphs
  std::vector<OfficeNote> notes_;
  int note_paragraphs_ = 0;  // theirs, after the body's
  int next_ = 1;  // the paragraph to read next
  bool ended_ = true;
  std::string as_read_;  // the last paragraph in UTF-8, form C
};

}  // namespace lumek

#endif  // LUMEK_RUN_OFFICE_DOCUMENT_SOURCE_H_
