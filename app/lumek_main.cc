// lumek: the window of the check run. `lumek [FILE]` opens the window with
// FILE as the text file to check.
#include <QApplication>
#include <QFileInfo>
#include <QMimeDatabase>
#include <exception>
#include <iostream>

#include "support/cp1251.h"
#include "ui/shell/file_vers.h"
#include "support/folders.h"
#include "ui/desktop.h"
#include "ui/main_window.h"

namespace {

// The desktop's description of a file's type, as the file manager shows it.
std::string ShellTypeName(const std::string& path) {
  const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(path));
  return lumek::Utf8ToCp1251(type.comment().toStdString());
}

}  // namespace

int main(int argc, char** argv) {
  try {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LUMEK"));
    lumek::InstallQtRussianTexts(&app);

    lumek::StartupValues startup;
    startup.program_folder = lumek::ProgramFolder();
    startup.data_folder = lumek::DataFolder(startup.program_folder);
    const std::string executable = QApplication::applicationFilePath().toStdString();
    startup.file_version = lumek::ReadFileVersionInfo(executable, ShellTypeName).FileVersion;
    startup.arguments = QApplication::arguments().mid(1);

    lumek::SystemDesktop desktop;
    lumek::TfmMain window(startup, &desktop);
    window.show();
    return QApplication::exec();
  } catch (const std::exception& e) {
    std::cerr << "lumek: " << e.what() << std::endl;
    return 1;
  }
}
