// The review window: a run's findings as a list grouped by series, the
// text around the one selected, its replacements, and the keys that step,
// fix, accept and ignore. Its logic is front/review.h's and
// front/text_fixes.h's; this is their view.
#ifndef LUMEK_UI_REVIEW_WINDOW_H_
#define LUMEK_UI_REVIEW_WINDOW_H_

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "front/review.h"
#include "front/text_fixes.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSplitter;
class QTextBrowser;
class QTreeView;

namespace lumek {

class OfficeApp;
class ReviewModel;
class ScanView;

struct ReviewSetup {
  front::ReviewSource source;  // its path absolute, or empty
  // The source as read, from line 1 (UTF-8).
  std::vector<std::string> lines;
  // The file's bytes no longer have the summary's digest.
  bool source_changed = false;
  // Fixes are written back: a text file.
  bool text_file = false;
  // Fixes go to a corrected copy beside it: a .docx, .odt or .fodt.
  bool document_copy = false;
  TextEncoding encoding = TextEncoding::kAuto;
  // The accept list a word goes to.
  std::string accept_file;
  // Checks one line again (UTF-8): its findings, line 0; null: no check.
  std::function<std::vector<front::ReviewItem>(const std::string&)> recheck;
  // Checks the source again (the text changed); null: not offered.
  std::function<void()> rerun;
  // Where the state is kept (front::ReviewStatePath); empty: nowhere.
  std::string state_path;
  // A recognised page file (hOCR, ALTO, PAGE-XML): its fixes go to a
  // corrected copy that this writes from the edits, refusing a file whose
  // digest is not `sha256`, and names in `copy`. Null: no writer of such a
  // copy is given, and the window takes no fixes for it unless the fields
  // above say otherwise.
  std::function<Status(const std::string& path, const front::LineEdits& edits, const std::string& sha256,
                       std::string* copy)>
      save_page_copy;
  // A book of page files: its fixes split by page file, each fixed one's
  // corrected copy written beside it, named in `copies`. Null: not a book.
  std::function<Status(const front::LineEdits& edits, std::vector<std::string>* copies)> save_book_copies;
  // The open document the findings are of (bound as the run left it):
  // the selected finding is selected in its view, a fix goes into it at
  // once as one undoable step, and it is never saved. Null: a file.
  OfficeApp* office = nullptr;
  // The open document's paragraphs as ParagraphText gives them, without
  // the paragraph mark (UTF-8); `lines` holds them as read.
  std::vector<std::string> office_paragraphs;
};

class ReviewWindow : public QWidget {
  Q_OBJECT

 public:
  explicit ReviewWindow(ReviewSetup setup, QWidget* parent = nullptr);
  ~ReviewWindow() override;

  const front::Review& review() const { return *review_; }
  const front::EditedText& text() const { return *text_; }
  // What the status line says (the last action's result).
  QString StatusText() const;

  // The actions the keys give.
  void NextFinding();
  void PreviousFinding();
  void NextSeries();
  void PreviousSeries();
  // The n-th replacement (from 0) of the current finding.
  void ApplyReplacement(int n);
  // The hand edit's text in place of the finding's span.
  void ApplyHandEdit();
  void AcceptWord();
  void IgnoreFinding();
  void IgnoreSeries();
  void Undo();
  void Save();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateControls();
  void AddKeys();
  void FilterChanged();
  // The list again after the review changed, the current finding selected.
  void Refresh();
  // The current finding's text, explanation and replacements, and the title.
  void ShowCurrent();
  // The current finding's scanned word and line, when its page image is
  // found; hidden otherwise.
  void ShowScan(const front::ReviewItem* f);
  void SelectCurrentInList();
  void ListCurrentChanged();
  // Replaces the current finding's span [column, length) by `text`, checks
  // the line again and takes the finding from the list.
  bool Fix(int column, int length, const std::string& text);
  void SetStatus(const QString& text, bool error = false);
  void KeepState();
  bool LineNow(std::int64_t line, std::string* text) const;
  // The open document: the code points of paragraph `line` that the
  // characters [column, column + length) of its line as read cover.
  void OfficeSpan(std::int64_t line, int column, int length, int* begin, int* count) const;
  // Reads paragraph `line` of the open document again into the lines.
  void RereadParagraph(std::int64_t line);
  // The open document's fixes, latest last, for undo: where the new text
  // stands and what stood there.
  struct OfficeFix {
    std::int64_t line;
    int begin, length;
    std::u16string old_text;
  };
  std::vector<OfficeFix> office_fixes_;

  ReviewSetup setup_;
  std::unique_ptr<front::Review> review_;
  std::unique_ptr<front::EditedText> text_;
  std::string sha256_;  // of the file as the fixes were made against
  std::vector<std::string> accepted_;  // words added to the accept list, by undo step
  ReviewModel* model_ = nullptr;
  bool selecting_ = false;

  QLabel* changed_banner_ = nullptr;     // "SourceChanged"
  QPushButton* rerun_ = nullptr;         // "Rerun"
  QComboBox* kind_filter_ = nullptr;     // "KindFilter"
  QLineEdit* text_filter_ = nullptr;     // "TextFilter"
  QComboBox* order_ = nullptr;           // "Order"
  QTreeView* list_ = nullptr;            // "Findings"
  QSplitter* splitter_ = nullptr;        // the list, the scan, the text
  ScanView* scan_ = nullptr;             // "Scan"
  bool scan_sized_ = false;              // the splitter made room for the scan once
  QTextBrowser* context_ = nullptr;      // "Context"
  QLabel* explanation_ = nullptr;        // "Explanation"
  QListWidget* replacements_ = nullptr;  // "Replacements"
  QLineEdit* hand_edit_ = nullptr;       // "HandEdit"
  QCheckBox* keep_backup_ = nullptr;     // "KeepBackup"
  QPushButton* save_ = nullptr;          // "Save"
  QLabel* status_ = nullptr;             // "Status"
};

}  // namespace lumek

#endif  // LUMEK_UI_REVIEW_WINDOW_H_
