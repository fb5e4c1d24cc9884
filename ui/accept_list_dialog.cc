#include "ui/accept_list_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "front/text_fixes.h"
#include "support/cp1251.h"

namespace lumek {

AcceptListDialog::AcceptListDialog(std::string path, QWidget* parent) : QDialog(parent), path_(std::move(path)) {
  setObjectName(QStringLiteral("AcceptListDialog"));
  setWindowTitle(QStringLiteral("Список допустимых слов"));
  auto* layout = new QVBoxLayout(this);
  auto* hint = new QLabel(QStringLiteral("По слову в строке; строки с # в начале — пояснения. Файл: %1")
                              .arg(QString::fromStdString(path_)),
                          this);
  hint->setWordWrap(true);
  layout->addWidget(hint);
  lines_ = new QPlainTextEdit(this);
  lines_->setObjectName(QStringLiteral("AcceptLines"));
  layout->addWidget(lines_, 1);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("AcceptListStatus"));
  status_->setWordWrap(true);
  layout->addWidget(status_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &AcceptListDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(420, 360);

  std::vector<std::string> lines;
  if (Status s = front::ReadAcceptLines(path_, &lines); !s.ok()) {
    status_->setText(QString::fromStdString(Cp1251ToUtf8(s.message())));
    buttons->button(QDialogButtonBox::Ok)->setEnabled(false);  // a list not read is not written over
    return;
  }
  QStringList text;
  for (const std::string& line : lines) text << QString::fromStdString(line);
  lines_->setPlainText(text.join(QLatin1Char('\n')));
}

void AcceptListDialog::accept() {
  std::vector<std::string> lines;
  for (const QString& line : lines_->toPlainText().split(QLatin1Char('\n'))) lines.push_back(line.toStdString());
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (Status s = front::WriteAcceptLines(path_, lines); !s.ok()) {
    status_->setText(QString::fromStdString(Cp1251ToUtf8(s.message())));
    return;
  }
  QDialog::accept();
}

}  // namespace lumek
