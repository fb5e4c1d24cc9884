// The window's side of the review: the last run's findings or a json file
// of them opened in the review window, and a fixed line checked again.
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include "front/kept_findings.h"
#include "front/source_digest.h"
#include "run/document_annotate.h"
#include "run/file_formats.h"
#include "spell/accept_list.h"
#include "spell/spell.h"
#include "support/cp1251.h"
#include "support/messages.h"
#include "support/text_encoding.h"
#include "ui/desktop.h"
#include "run/office_app.h"
#include "ui/main_window.h"
#include "ui/review_window.h"

namespace lumek {

ReviewWindow* TfmMain::Review() const { return review_window_.get(); }

void TfmMain::btFindingsClick() {
  if (last_run_.findings_kept == nullptr) return;
  front::ReviewSource source;
  const std::string file = last_run_.source_file;
  if (Status s = front::ReviewSourceOfKept(*last_run_.findings_kept, file, &source); !s.ok()) {
    ShowError(s.message());
    return;
  }
  if (file == "-") {
    OpenDocumentReview(std::move(source));
    return;
  }
  source.path = QFileInfo(QString::fromStdString(file)).absoluteFilePath().toStdString();
  OpenReview(std::move(source));
}

void TfmMain::OpenDocumentReview(front::ReviewSource source) {
  OfficeApp* office = desktop_->WordApp();
  if (office == nullptr) return;
  ReviewSetup setup;
  // The document the run read, still bound: its paragraphs as they stand.
  int count = 0;
  Status s = office->ParagraphCount(&count);
  // Then its notes' paragraphs, numbered on after the body's as the run's
  // findings in them are.
  std::vector<OfficeNote> notes;
  if (s.ok()) s = office->Notes(&notes);
  for (const OfficeNote& note : notes) count += note.paragraphs;
  for (int i = 1; s.ok() && i <= count; ++i) {
    std::u16string text;
    s = office->ParagraphText(i, &text);
    if (!text.empty() && text.back() == u'\r') text.pop_back();
    std::string raw = Utf16ToUtf8(text), cp1251, normalized;
    Utf8LineToCp1251(raw, &cp1251, &normalized);
    setup.office_paragraphs.push_back(std::move(raw));
    setup.lines.push_back(std::move(normalized));
  }
  if (!s.ok()) {
    ShowError(s.message());
    return;
  }
  setup.office = office;
  setup.accept_file = startup_.data_folder + std::string(kAcceptFileName);
  setup.recheck = [this](const std::string& line) { return RecheckLine(line); };
  setup.source = std::move(source);
  review_window_ = std::make_unique<ReviewWindow>(std::move(setup));
  review_window_->show();
  review_window_->raise();
  review_window_->activateWindow();
}

void TfmMain::OpenReviewFile(const QString& json_path) {
  front::ReviewSource source;
  if (Status s = front::LoadReviewFile(json_path.toStdString(), QDir::currentPath().toStdString(), &source);
      !s.ok()) {
    ShowError(s.message());
    return;
  }
  source.path = QFileInfo(QString::fromStdString(source.path)).absoluteFilePath().toStdString();
  for (front::ReviewBookPage& page : source.book)
    page.path = QFileInfo(QString::fromStdString(page.path)).absoluteFilePath().toStdString();
  OpenReview(std::move(source));
}

void TfmMain::OpenReview(front::ReviewSource source) {
  ReviewSetup setup;
  const FileFormat* format = FileFormatOf(source.path);
  setup.text_file = format == nullptr || format->group == FormatGroup::kText;
  setup.document_copy = CanAnnotate(DocumentFormatOf(source.path));
  if (format != nullptr && format->group == FormatGroup::kPages) setup.save_page_copy = front::SavePageCopy;
  setup.encoding = extra_.text_encoding;
  std::string now;
  if (!source.sha256.empty() && front::Sha256OfFile(source.path, &now).ok() && now != source.sha256)
    setup.source_changed = true;
  if (!source.book.empty()) {
    // A book: its lines through the book's reader, its fixes split by page file.
    std::vector<std::string> paths, digests;
    for (const front::ReviewBookPage& page : source.book) {
      paths.push_back(page.path);
      digests.push_back(page.sha256);
      if (!page.sha256.empty() && front::Sha256OfFile(page.path, &now).ok() && now != page.sha256)
        setup.source_changed = true;
    }
    std::vector<front::BookLine> where;
    if (Status s = front::ReadBookLines(paths, &setup.lines, &where); !s.ok()) {
      ShowError(s.message());
      return;
    }
    setup.text_file = false;
    setup.save_page_copy = nullptr;
    setup.save_book_copies = [paths, digests, where](const front::LineEdits& edits, std::vector<std::string>* copies) {
      return front::SaveBookCopies(paths, digests, where, edits, copies);
    };
  } else if (Status s = front::ReadSourceLines(source.path, setup.encoding, &setup.lines); !s.ok()) {
    ShowError(s.message());
    return;
  }
  setup.accept_file = startup_.data_folder + std::string(kAcceptFileName);
  setup.recheck = [this](const std::string& line) { return RecheckLine(line); };
  const std::string path = source.path;
  // The window checks one file: a book is checked again by lumek-cli.
  if (source.book.empty()) {
    setup.rerun = [this, path] {
      // The file checked again: its name in the field, then Start; after the
      // click that asked, which the review window is still handling.
      QMetaObject::invokeMethod(
          this,
          [this, path] {
            review_window_.reset();
            edFileName->setText(QString::fromStdString(path));
            btStartClick();
            if (!extra_.review && btFindings->isVisible()) btFindingsClick();
          },
          Qt::QueuedConnection);
    };
  }
  setup.state_path = front::ReviewStatePath(source.path);
  setup.source = std::move(source);
  review_window_ = std::make_unique<ReviewWindow>(std::move(setup));
  review_window_->show();
  review_window_->raise();
  review_window_->activateWindow();
}

namespace {

// A run's sink that keeps nothing but the findings' json for one line.
class QuietJobHost : public front::JobHost {
 public:
  void PhaseChanged(RunPhase) override {}
  void Progress(const RunProgress&) override {}
  bool StopRequested() override { return false; }
  bool RetryUnreadableParagraph() override { return false; }
  // The run the review came from told the user already.
  void DictionariesFailed(const Status&) override {}
};

}  // namespace

std::vector<front::ReviewItem> TfmMain::RecheckLine(const std::string& line) {
  if (checker_ == nullptr) checker_ = std::make_unique<LineChecker>(startup_.program_folder);
  front::CheckRequest request;
  request.source = front::SourceChoice::kText;
  request.text = line;
  request.run = CurrentOptions().Snapshot();
  ApplyExtraSettings(extra_, &request.run);
  request.run.data_folder = startup_.data_folder;
  const std::string accept_file = startup_.data_folder + std::string(kAcceptFileName);
  if (access(accept_file.c_str(), R_OK) == 0) request.run.accept_file = accept_file;
  request.dictionary_folder = startup_.program_folder;
  request.guard_outputs = false;
  front::KeptFindings kept;
  front::JobContext context;
  context.checker = checker_.get();
  context.data_folder = startup_.data_folder;
  context.extra_sink = &kept;
  QuietJobHost host;
  const front::JobResult job = front::RunJob(request, context, host);
  front::ReviewSource found;
  if (job.stage != front::JobStage::kRan || !front::ReviewSourceOfKept(kept, "-", &found).ok()) return {};
  for (front::ReviewItem& item : found.items) item.line = 0;
  return found.items;
}

}  // namespace lumek
