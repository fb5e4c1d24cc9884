// What the window asks of the desktop: modal dialogs, handing addresses to
// their default handlers, and the office application whose open document it
// checks. The window calls nothing else of the desktop, so tests answer
// these calls themselves.
#ifndef LUMEK_UI_DESKTOP_H_
#define LUMEK_UI_DESKTOP_H_

#include <QString>
#include <QUrl>
#include <memory>

#include "run/office/office_loader.h"
#include "run/office_app.h"

class QCoreApplication;
class QFileDialog;
class QTranslator;
class QWidget;

namespace lumek {

class Desktop {
 public:
  virtual ~Desktop() = default;
  // The open-file dialog with the text-file, document and all-files filters, offering
  // `last` first; an empty text when cancelled.
  virtual QString ChooseFile(QWidget* parent, const QString& last) = 0;
  // A question with OK and Cancel; true for OK.
  virtual bool AskOkCancel(QWidget* parent, const QString& caption, const QString& text) = 0;
  // A message with an OK button.
  virtual void ShowMessage(QWidget* parent, const QString& caption, const QString& text) = 0;
  // An error box with the error's own text.
  virtual void ShowError(QWidget* parent, const QString& caption, const QString& text) = 0;
  // Opens a file or an address with its default handler, without a shell;
  // the outcome is not examined.
  virtual void OpenUrl(const QUrl& url) = 0;
  // Hands a local file to its default handler; false when no handler took
  // it (as far as the desktop can tell).
  virtual bool OpenFile(const QString& path) {
    OpenUrl(QUrl::fromLocalFile(path));
    return true;
  }
  // The office application in Word's place (WordApp), connected at the first run
  // on the open document and kept for the desktop's life; null when there is
  // none, and a run on the open document then says it is unavailable.
  virtual OfficeApp* WordApp() { return nullptr; }
};

// The real desktop: QFileDialog, QMessageBox and QDesktopServices.
class SystemDesktop : public Desktop {
 public:
  QString ChooseFile(QWidget* parent, const QString& last) override;
  bool AskOkCancel(QWidget* parent, const QString& caption, const QString& text) override;
  void ShowMessage(QWidget* parent, const QString& caption, const QString& text) override;
  void ShowError(QWidget* parent, const QString& caption, const QString& text) override;
  void OpenUrl(const QUrl& url) override;
  bool OpenFile(const QString& path) override;
  OfficeApp* WordApp() override { return &word_app_; }

 private:
  LoadableOffice word_app_;  // LibreOffice Writer, reached on its usual pipe
};

// The filters of the open-file dialog.
QString OpenDialogFilter();

// The open-file dialog of SystemDesktop::ChooseFile, not yet shown: one
// existing file, the filters above, `last` offered first; its size and date
// columns are written in the default locale (QLocale()).
std::unique_ptr<QFileDialog> MakeOpenFileDialog(QWidget* parent, const QString& last);

// Qt's own Russian texts (the standard buttons' "Отмена", the file dialog
// with its file types' names) from Debian's qt6-translations-l10n, and the
// Russian locale as QLocale's default, whatever the system's language: the
// program speaks Russian only. Returns the installed translator (owned by
// `app`; deleting it removes all it installed but the default locale), or
// null when the translations are missing.
QTranslator* InstallQtRussianTexts(QCoreApplication* app);

// The size and date columns of a widget file dialog written in QLocale(),
// as in the open-file dialog (a native dialog ignores it).
void UseRussianFileColumns(QFileDialog* dialog);

}  // namespace lumek

#endif  // LUMEK_UI_DESKTOP_H_
