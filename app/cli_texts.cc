// The options of lumek-cli for texts in other encodings.
#include <CLI/CLI.hpp>

#include <string>

#include "app/cli.h"
#include "run/options.h"
#include "support/messages.h"
#include "support/text_encoding.h"

namespace lumek::cli {

void AddEncodingOption(CLI::App& cmd, std::string* encoding) {
  cmd.add_option("--encoding", *encoding,
                 "Кодировка текста: auto (по умолчанию: по метке BOM, иначе UTF-8, если текст — верный UTF-8, "
                 "иначе KOI8-R или CP866, если так ясно говорит частота букв, иначе Windows-1251), utf-8, cp1251, "
                 "utf-16, koi8-r, cp866")
      ->type_name("NAME")
      ->check([](const std::string& name) {
        TextEncoding e;
        return ParseTextEncoding(name, &e) ? std::string()
                                           : Utf8Of(msg::kUnknownEncoding) + "\"" + name +
                                                 "\" (auto, utf-8, cp1251, utf-16, koi8-r, cp866)";
      });
}

void AddParagraphsOption(CLI::App& cmd, std::string* paragraphs) {
  cmd.add_option("--paragraphs", *paragraphs,
                 "Абзацы текста: lines (по умолчанию: каждая строка — абзац), blank (абзац — строки до пустой "
                 "строки; строки соединяются пробелом, а слово с переносом в конце строки — без него), auto (blank, "
                 "если длины строк и пустые строки показывают текст с переносами строк, иначе lines). Документы и "
                 "книги делятся на абзацы сами")
      ->type_name("MODE")
      ->check([](const std::string& name) {
        ParagraphMode m;
        return ParseParagraphMode(name, &m) ? std::string()
                                            : Utf8Of(msg::kUnknownParagraphs) + "\"" + name + "\" (lines, blank, auto)";
      });
}

}  // namespace lumek::cli
