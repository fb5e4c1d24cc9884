// The accept list seen and edited as a whole: one word a line, lines
// starting with '#' kept as they are; written in the list's own encoding
// when the dialog is accepted.
#ifndef LUMEK_UI_ACCEPT_LIST_DIALOG_H_
#define LUMEK_UI_ACCEPT_LIST_DIALOG_H_

#include <QDialog>
#include <string>

class QLabel;
class QPlainTextEdit;

namespace lumek {

class AcceptListDialog : public QDialog {
  Q_OBJECT

 public:
  AcceptListDialog(std::string path, QWidget* parent = nullptr);

  // Writes the list; the dialog stays open, saying why, when it cannot.
  void accept() override;

 private:
  std::string path_;
  QPlainTextEdit* lines_ = nullptr;  // objectName "AcceptLines"
  QLabel* status_ = nullptr;         // objectName "AcceptListStatus"
};

}  // namespace lumek

#endif  // LUMEK_UI_ACCEPT_LIST_DIALOG_H_
