#include "ui/desktop.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

namespace lumek {

QString OpenDialogFilter() {
  // "*" rather than "*.*": on this system a file name need not have a dot.
  return QStringLiteral("Текстовые файлы (*.txt);;Документы (*.docx *.docm *.dotx *.dotm *.odt *.fodt *.doc *.rtf);;Книги (*.fb2 *.fb2.zip *.epub);;Все файлы (*)");
}

QString SystemDesktop::ChooseFile(QWidget* parent, const QString& last) {
  return QFileDialog::getOpenFileName(parent, QString(), last, OpenDialogFilter());
}

bool SystemDesktop::AskOkCancel(QWidget* parent, const QString& caption, const QString& text) {
  return QMessageBox::question(parent, caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                               QMessageBox::Ok) == QMessageBox::Ok;
}

void SystemDesktop::ShowMessage(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox::information(parent, caption, text);
}

void SystemDesktop::ShowError(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox::critical(parent, caption, text);
}

void SystemDesktop::OpenUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

bool SystemDesktop::OpenFile(const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

QTranslator* InstallQtRussianTexts(QCoreApplication* app) {
  auto* translator = new QTranslator(app);
  if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return nullptr;
  }
  app->installTranslator(translator);
  return translator;
}

}  // namespace lumek
