#include "ui/desktop.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#include "run/file_formats.h"
#include "support/plural.h"

namespace lumek {
namespace {

// Qt 6 asks for the file type names ("Folder", "Drive", ...) in the context
// QAbstractFileIconProvider, while the Russian catalogue of Qt 6.4 still holds
// them under QFileDialog, where Qt 5 asked: the names came out in English.
// This translator answers the new context from the catalogue's old one.
class FileTypeNames : public QTranslator {
 public:
  FileTypeNames(const QTranslator* qt_texts, QObject* parent) : QTranslator(parent), qt_texts_(qt_texts) {}
  QString translate(const char* context, const char* source, const char* disambiguation, int n) const override {
    if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
    return qt_texts_->translate("QFileDialog", source, disambiguation, n);
  }
  bool isEmpty() const override { return false; }

 private:
  const QTranslator* qt_texts_;
};

// "6 байт", "23 байта", "1,5 кБ": Qt's own size text says "6 байты" and,
// in its default format, "KiB".
QString SizeText(qint64 bytes) {
  if (bytes >= 1024) return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
  const std::string_view noun = PluralForm(bytes, "байт", "байта", "байт");
  return QLocale().toString(bytes) + QLatin1Char(' ') + QString::fromUtf8(noun.data(), static_cast<qsizetype>(noun.size()));
}

// The file dialog's size and date columns: QFileSystemModel writes them in
// the system's locale ("498 bytes", "2 Jan 2027"), not in the program's
// Russian one; these two columns are written again in QLocale().
class RussianFileColumns : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role == Qt::DisplayRole && files != nullptr) {
      const QModelIndex source = mapToSource(index);
      if (index.column() == kSizeColumn && !files->isDir(source)) return SizeText(files->size(source));
      if (index.column() == kDateColumn) return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
    }
    return QIdentityProxyModel::data(index, role);
  }

 private:
  static constexpr int kSizeColumn = 1;  // QFileSystemModel's columns
  static constexpr int kDateColumn = 3;
};

}  // namespace

QString OpenDialogFilter() {
  // "*" rather than "*.*": on this system a file name need not have a dot.
  // One filter per group of the formats LUMEK reads, their endings in the
  // table's order.
  const std::pair<FormatGroup, QString> groups[] = {{FormatGroup::kText, QStringLiteral("Текстовые файлы")},
                                                    {FormatGroup::kDocument, QStringLiteral("Документы")},
                                                    {FormatGroup::kBook, QStringLiteral("Книги")},
                                                    {FormatGroup::kPages, QStringLiteral("Распознанные страницы")}};
  QString filter;
  for (const auto& [group, label] : groups) {
    QStringList patterns;
    for (const FileFormat& format : kFileFormats) {
      if (format.group != group) continue;
      for (const std::string_view ending : format.endings)
        if (!ending.empty()) patterns << QLatin1Char('*') + QString::fromLatin1(ending.data(), ending.size());
    }
    filter += label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(");;");
  }
  return filter + QStringLiteral("Все файлы (*)");
}

std::unique_ptr<QFileDialog> MakeOpenFileDialog(QWidget* parent, const QString& last) {
  auto dialog = std::make_unique<QFileDialog>(parent, QString(), last, OpenDialogFilter());
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setProxyModel(new RussianFileColumns(dialog.get()));  // the widget dialog's; a native one ignores it
  return dialog;
}

QString SystemDesktop::ChooseFile(QWidget* parent, const QString& last) {
  const std::unique_ptr<QFileDialog> dialog = MakeOpenFileDialog(parent, last);
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
  return dialog->selectedFiles().first();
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
  // Installed later, asked first; a child of `translator`, so it goes with it.
  app->installTranslator(new FileTypeNames(translator, translator));
  // The texts Qt takes from the locale (the file types' names, dates and
  // sizes written by QLocale()) follow the program's language too.
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  return translator;
}

void UseRussianFileColumns(QFileDialog* dialog) { dialog->setProxyModel(new RussianFileColumns(dialog)); }

}  // namespace lumek
