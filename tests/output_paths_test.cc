// What lumek-cli check writes never replaces what it reads: the refusals
// (files compared by device and inode, new paths by their one spelling),
// the report folder's names, and --output kept whole by a failed run.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/cli.h"
#include "tests/document_fixture.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::CliResult;
using test::MakeTempFolder;
using test::Quote;
using test::ReadFile;
using test::W;
using test::WriteFile;

const std::string kData = std::string(LUMEK_TESTDATA) + "/check/";

CliResult Cli(const std::string& args) { return test::RunProgram(LUMEK_CLI, args); }

// The names of the hidden files of `folder` (temporary files).
std::vector<std::string> HiddenFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.front() == '.') names.push_back(name);
  }
  return names;
}

// A folder holding everything a run reads, each file with its own bytes.
struct Fixture {
  Fixture() : folder(MakeTempFolder()) {
    std::filesystem::copy(kData + "dict", folder + "dict");
    WriteFile(folder + "text.txt", ReadFile(kData + "forms.txt"));
    WriteFile(folder + "accept.txt", W("Слово\r\n"));
    WriteFile(folder + "settings.ini", ReadFile(kData + "forms.ini"));
    WriteFile(folder + "report.doc", "the previous report");
    WriteFile(folder + "doc.docx", test::MakeDocx(test::DocxDocumentXml("<w:p><w:r><w:t>Гл0ва</w:t></w:r></w:p>")));
    symlink((folder + "accept.txt").c_str(), (folder + "link.txt").c_str());
    mkdir((folder + "sub").c_str(), 0755);
    for (const char* name : {"text.txt", "accept.txt", "settings.ini", "report.doc", "doc.docx", "dict/LumekMain.dic"})
      before.push_back(ReadFile(folder + name));
  }
  // Whether every file read is as it was.
  void ExpectUnchanged() const {
    std::size_t i = 0;
    for (const char* name : {"text.txt", "accept.txt", "settings.ini", "report.doc", "doc.docx", "dict/LumekMain.dic"})
      EXPECT_EQ(ReadFile(folder + name), before[i++]) << name;
  }
  std::string folder;
  std::vector<std::string> before;
};

TEST(OutputPaths, NoOutputReplacesWhatTheRunReadsNorAnotherOutput) {
  const Fixture f;
  const std::string& d = f.folder;
  const std::string common = "check --dict-dir " + Quote(d + "dict") + " --accept " + Quote(d + "accept.txt") +
                             " --settings " + Quote(d + "settings.ini") + " ";
  struct Row {
    const char* name;
    std::string args;
    std::string message;  // the whole error line after "lumek-cli: "
  };
  const std::string text = Quote(d + "text.txt");
  const Row rows[] = {
      {"--output is the accept list", "--format gnu --output " + Quote(d + "accept.txt") + " " + text,
       "Запись в \"" + d + "accept.txt\" (находки --output) заменила бы читаемый файл \"" + d +
           "accept.txt\" (список допустимых слов)."},
      {"--output is a dictionary", "--format json --output " + Quote(d + "dict/LumekMain.dic") + " " + text,
       "Запись в \"" + d + "dict/LumekMain.dic\" (находки --output) заменила бы читаемый файл \"" + d +
           "dict/LumekMain.dic\" (словарь)."},
      {"--output is the settings file", "--format gnu --output " + Quote(d + "settings.ini") + " " + text,
       "Запись в \"" + d + "settings.ini\" (находки --output) заменила бы читаемый файл \"" + d +
           "settings.ini\" (файл настроек)."},
      {"--output is the text", "--format gnu --output " + Quote(d + "text.txt") + " " + text,
       "Запись в \"" + d + "text.txt\" (находки --output) заменила бы читаемый файл \"" + d +
           "text.txt\" (проверяемый файл)."},
      {"--output is the report", "--format gnu --report " + Quote(d + "report.doc") + " --output " +
           Quote(d + "sub/../report.doc") + " " + text,
       "Два вывода проверки в один файл: \"" + d + "report.doc\" (отчёт --report) и \"" + d +
           "sub/../report.doc\" (находки --output)."},
      {"--report is the accept list", "--report " + Quote(d + "accept.txt") + " " + text,
       "Запись в \"" + d + "accept.txt\" (отчёт --report) заменила бы читаемый файл \"" + d +
           "accept.txt\" (список допустимых слов)."},
      {"--output through a link to the accept list", "--format gnu --output " + Quote(d + "link.txt") + " " + text,
       "Запись в \"" + d + "link.txt\" (находки --output) заменила бы читаемый файл \"" + d +
           "accept.txt\" (список допустимых слов)."},
      {"--report and --output one new file", "--format gnu --report " + Quote(d + "new.txt") + " --output " +
           Quote(d + "./sub/../new.txt") + " " + text,
       "Два вывода проверки в один файл: \"" + d + "new.txt\" (отчёт --report) и \"" + d +
           "./sub/../new.txt\" (находки --output)."},
      {"--annotate-to is the report", "--report " + Quote(d + "copy.docx") + " --annotate-to " +
           Quote(d + "copy.docx") + " " + Quote(d + "doc.docx"),
       "Два вывода проверки в один файл: \"" + d + "copy.docx\" (отчёт --report) и \"" + d +
           "copy.docx\" (копия с примечаниями --annotate-to)."},
      {"--annotate-to is the document", "--report /dev/null --annotate-to " + Quote(d + "sub/../doc.docx") + " " +
           Quote(d + "doc.docx"),
       "Запись в \"" + d + "sub/../doc.docx\" (копия с примечаниями --annotate-to) заменила бы читаемый файл \"" + d +
           "doc.docx\" (проверяемый файл)."},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const CliResult result = Cli(common + r.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "lumek-cli: " + r.message + "\n");
    f.ExpectUnchanged();
    struct stat st;
    EXPECT_NE(stat((d + "new.txt").c_str(), &st), 0);
    EXPECT_NE(stat((d + "copy.docx").c_str(), &st), 0);
    EXPECT_NE(stat((d + "text.doc").c_str(), &st), 0);
  }
  EXPECT_EQ(HiddenFiles(d), std::vector<std::string>{});
  // Devices are written, never replaced: two outputs may go there.
  const CliResult devices = Cli(common + "--format gnu --report /dev/null --output /dev/null " + text);
  EXPECT_EQ(devices.status, 0) << devices.err;
}

TEST(OutputPaths, ReportFolderNamesNeverNameAnInputNorEachOther) {
  // Inputs notes.doc and notes in the report folder itself: the report of
  // notes would be notes.doc, the other input.
  const std::string d = MakeTempFolder();
  const std::string notes_doc = W("Записки о Гл0ве\r\n");
  WriteFile(d + "notes.doc", notes_doc);
  WriteFile(d + "notes", W("Заметки #\r\n"));
  // A file the run reads besides its inputs, and a link in the folder to an
  // input, are passed over too.
  WriteFile(d + "accept.txt", W("Слово\r\n"));
  symlink((d + "notes").c_str(), (d + "accept.txt.doc").c_str());
  EXPECT_EQ(cli::ReportNames({d + "notes.doc", d + "notes", d + "accept.txt"}, d, {d + "accept.txt"}),
            (std::vector<std::string>{d + "notes.doc.doc", d + "notes-2.doc", d + "accept.txt-2.doc"}));

  const CliResult result = Cli("check --quiet --dict-dir " + Quote(kData + "dict") + " --accept " +
                               Quote(d + "accept.txt") + " --report-dir " + Quote(d) + " " + Quote(d + "notes.doc") +
                               " " + Quote(d + "notes"));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadFile(d + "notes.doc"), notes_doc);
  EXPECT_EQ(ReadFile(d + "notes"), W("Заметки #\r\n"));
  EXPECT_NE(ReadFile(d + "notes.doc.doc").find(W("Записки о Гл0ве")), std::string::npos);
  EXPECT_NE(ReadFile(d + "notes-2.doc").find(W("Заметки #")), std::string::npos);
}

TEST(OutputPaths, AFailedRunLeavesThePreviousOutputWhole) {
  const std::string d = MakeTempFolder();
  const std::string dict = "--dict-dir " + Quote(kData + "dict") + " ";
  for (const char* format : {"gnu", "json"}) {
    SCOPED_TRACE(format);
    WriteFile(d + "out", "the previous findings");
    const CliResult failed =
        Cli("check " + dict + "--format " + std::string(format) + " --output " + Quote(d + "out") + " " +
            Quote(d + "missing.txt"));
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(ReadFile(d + "out"), "the previous findings");
    EXPECT_EQ(HiddenFiles(d), std::vector<std::string>{});
    // A run that ends replaces it.
    const CliResult done = Cli("check " + dict + "--format " + std::string(format) + " --output " + Quote(d + "out") +
                               " " + Quote(kData + "forms.txt"));
    EXPECT_EQ(done.status, 0) << done.err;
    EXPECT_NE(ReadFile(d + "out").find("forms.txt"), std::string::npos);
    EXPECT_EQ(HiddenFiles(d), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace lumek
