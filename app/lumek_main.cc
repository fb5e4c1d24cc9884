// lumek: the window of the check run. `lumek [FILE]` opens the window with
// FILE as the text file to check; `lumek --review FILE.jsonl` opens it with
// the review of those findings; --help and --version answer without a
// display (help2man and terminals without one ask them).
#include <QApplication>
#include <QFileInfo>
#include <QMimeDatabase>
#include <exception>
#include <new>
#include <iostream>
#include <string_view>

#include "run/file_formats.h"
#include "spell/dictionaries.h"
#include "support/cp1251.h"
#include "ui/shell/file_vers.h"
#include "support/folders.h"
#include "support/messages.h"
#include "ui/desktop.h"
#include "ui/main_window.h"
#include "lumek_version.h"

namespace {

// The desktop's description of a file's type, as the file manager shows it.
std::string ShellTypeName(const std::string& path) {
  const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(path));
  return lumek::Utf8ToCp1251(type.comment().toStdString());
}

// The help; the endings of the documents and books come from the table of
// the formats LUMEK reads.
std::string HelpText() {
  return "Использование: lumek [ФАЙЛ]\n"
         "  или:  lumek --review НАХОДКИ.jsonl\n"
         "Окно ЛУМЕК: ищет опечатки и следы распознавания (OCR) в русском тексте и пишет отчёт\n"
         "для корректора.\n"
         "\n"
         "ФАЙЛ, если он дан, становится проверяемым текстовым файлом: текст (Windows-1251, UTF-8, UTF-16,\n"
         "KOI8-R), документ или книга по окончанию имени (" +
         lumek::DocumentEndingsText() +
         "),\n"
         "документ Word 97-2003 или RTF (через LibreOffice). Окно проверяет и документ, открытый\n"
         "в LibreOffice Writer.\n"
         "\n"
         "Параметры:\n"
         "  -h, --help     Показать эту справку и выйти\n"
         "  --version      Показать версию и выйти\n"
         "  --review НАХОДКИ.jsonl\n"
         "                 Открыть окно находок по файлу lumek-cli check --format json: проверенный\n"
         "                 файл ищется рядом с НАХОДКИ.jsonl, затем в текущей папке\n"
         "Принимаются и параметры самой Qt (-platform offscreen, ...).\n"
         "\n"
         "Файлы:\n"
         "  Словари читаются рядом с программой, иначе из ../share/lumek/ относительно неё.\n"
         "  Настройки (lumek.ini) и отчёт (Report.doc) хранятся в $XDG_DATA_HOME/LUMEK/\n"
         "  (~/.local/share/LUMEK/).\n"
         "\n"
         "Те же проверки в терминале выполняет lumek-cli.\n";
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") {
      std::cout << HelpText();
      return 0;
    }
    if (arg == "--version") {
      std::cout << "lumek " << lumek::kVersion << "\n";
      return 0;
    }
  }
  try {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LUMEK"));
    lumek::InstallQtRussianTexts(&app);

    lumek::StartupValues startup;
    startup.program_folder = lumek::ShippedDictionaryFolder();
    startup.data_folder = lumek::DataFolder(lumek::ProgramFolder());
    const std::string executable = QApplication::applicationFilePath().toStdString();
    startup.file_version = lumek::ReadFileVersionInfo(executable, ShellTypeName).FileVersion;
    startup.arguments = QApplication::arguments().mid(1);

    lumek::SystemDesktop desktop;
    lumek::TfmMain window(startup, &desktop);
    window.show();
    return QApplication::exec();
  } catch (const std::bad_alloc&) {
    std::cerr << "lumek: " << lumek::Cp1251ToUtf8(lumek::msg::kOutOfMemory) << std::endl;
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "lumek: " << lumek::Cp1251ToUtf8(lumek::msg::kInternalError) << e.what() << std::endl;
    return 1;
  }
}
