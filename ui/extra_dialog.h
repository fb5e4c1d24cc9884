// The "Ещё…" dialog: the window's settings of the [Extra] section, one row
// each, and what the last run left (its findings and the report's full
// path, selectable for copying). It edits a copy of the settings; the
// window takes them back when the dialog is accepted.
#ifndef LUMEK_UI_EXTRA_DIALOG_H_
#define LUMEK_UI_EXTRA_DIALOG_H_

#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "front/kept_findings.h"
#include "run/options.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;

namespace lumek {

// What the window knows of its last run; `ran` false before any.
struct LastRun {
  bool ran = false;
  bool stopped = false;            // ended by Stop, before the source's end
  std::int64_t lines_checked = 0;  // lines handled
  std::int64_t line_count = 0;     // the source's lines; 0 when not known
  std::int64_t problems = 0;       // ProblemCount, the caption's "Проблем:"
  std::int64_t findings = 0;       // every finding of the lines handled, counted or not
  QString report_path;  // the report's full path
  QString handed_path;  // the file handed to the desktop; empty when none was
  // The run's findings as its lines gave them, and the source they name
  // (UTF-8; "-" for the open document); null when none were kept.
  std::shared_ptr<const front::KeptFindings> findings_kept;
  std::string source_file;
};

class ExtraDialog : public QDialog {
  Q_OBJECT

 public:
  // `accept_file`: the accept list that the dialog's "add a word" row
  // appends to (at once, whether the dialog is accepted or not).
  ExtraDialog(const ExtraSettings& settings, const LastRun& last_run, std::string accept_file,
              QWidget* parent = nullptr);

  // The settings as the controls hold them.
  ExtraSettings Settings() const;

 private:
  // One row per [Extra] setting that kExtraKeys gives a control.
  void AddSettingRows(QFormLayout* form, const ExtraSettings& settings);
  void AddLastRunRows(QFormLayout* form, const LastRun& last_run);
  void AddAcceptRow(QFormLayout* form);
  // Appends the word field's word to the accept list, saying how it went.
  void AddAcceptWord();
  // Writes the last run's findings to a file chosen in a save dialog, in
  // the format of the chosen filter (the registry's formats with a sink).
  void SaveFindings();

  // A setting's row: its key and its control (objectName the key's name).
  struct Row {
    const ExtraKey* key;
    QWidget* control;
  };
  ExtraSettings settings_;  // as given
  std::vector<Row> rows_;
  std::string accept_file_;
  QLineEdit* accept_word_ = nullptr;      // objectName "AcceptWord"
  QLabel* accept_status_ = nullptr;       // objectName "AcceptStatus"
  LastRun last_run_;
  QLabel* save_status_ = nullptr;         // objectName "SaveFindingsStatus"
};

}  // namespace lumek

#endif  // LUMEK_UI_EXTRA_DIALOG_H_
