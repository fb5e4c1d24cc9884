// Files that are not plain texts: refused when they are no text at all,
// converted through the office when they are Word 97-2003 or RTF
// documents, decided by content whatever their names.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run/check.h"
#include "run/document_file.h"
#include "run/file_content.h"
#include "run/office_conversion.h"
#include "spell/spell.h"
#include "tests/document_fixture.h"
#include "tests/run_fakes.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::MakeTempFolder;
using test::Quote;
using test::ReadFile;
using test::U;
using test::W;
using test::WriteFile;

const std::string kTestData = LUMEK_TESTDATA;

std::string Utf16Le(std::u16string_view text) {
  std::string out;
  for (const char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

std::string Utf16Be(std::u16string_view text) {
  std::string out;
  for (const char16_t c : text) {
    out.push_back(static_cast<char>(c >> 8));
    out.push_back(static_cast<char>(c & 0xFF));
  }
  return out;
}

// An executable shell script `name` in `folder` (ending in '/').
std::string MakeScript(const std::string& folder, const std::string& name, const std::string& body) {
  const std::string path = folder + name;
  WriteFile(path, "#!/bin/sh\n" + body);
  chmod(path.c_str(), 0755);
  return path;
}

// A stand-in for soffice that "converts" by copying `odt` to where the
// office would put its result, and logs its arguments and the mode of the
// folder its input lies in, one per line, to `log`.
std::string FakeConverter(const std::string& folder, const std::string& odt, const std::string& log) {
  return MakeScript(folder, "soffice",
                    "for a in \"$@\"; do printf '%s\\n' \"$a\" >> " + Quote(log) + "; done\n"
                    "while [ $# -gt 0 ]; do\n"
                    "  case \"$1\" in --outdir) out=$2; shift;; esac\n"
                    "  last=$1; shift\n"
                    "done\n"
                    "stat -c 'mode %a' \"$(dirname \"$last\")\" >> " + Quote(log) + "\n"
                    "mkdir -p \"$out\" && cp " + Quote(odt) + " \"$out/document.odt\"\n");
}

std::string OdtOf(const std::string& folder, const std::string& paragraphs_xml) {
  const std::string path = folder + "result.odt";
  WriteFile(path, test::MakeOdt(test::OdtContentXml(paragraphs_xml)));
  return path;
}

struct Opened {
  Status status;
  std::vector<std::string> lines;  // Windows-1251
  bool converts = false;
};

Opened OpenAndRead(const std::string& path, TextEncoding encoding, const OfficeConversion& conversion) {
  Opened opened;
  std::unique_ptr<LineSource> source = MakeFileSource(path, encoding, conversion);
  opened.converts = source->Converts();
  std::int64_t count = 0;
  opened.status = source->Open(&count);
  std::string line;
  while (opened.status.ok() && source->Next(&line)) opened.lines.push_back(line);
  if (opened.status.ok()) {
    EXPECT_EQ(count, static_cast<std::int64_t>(opened.lines.size()));
  }
  source->Close();
  return opened;
}

TEST(FileContentTest, SourceFactoryDecidesByContent) {
  const std::string ole2_head("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0", 12);
  const std::string elf("\x7F" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0", 20);
  struct Row {
    const char* name;
    const char* file;  // the name it is written under
    std::string bytes;
    TextEncoding encoding;
    const char* error;               // UTF-8 fragment of the failure; null: it opens
    std::vector<std::string> lines;  // Windows-1251, when it opens
  };
  const Row rows[] = {
      {"windows-1251 text", "a.txt", W("Привет, мир\r\nвторая\r\n"), TextEncoding::kAuto, nullptr,
       {W("Привет, мир"), W("вторая")}},
      {"utf-8 text", "a.txt", "Привет\n", TextEncoding::kAuto, nullptr, {W("Привет")}},
      {"the program's own plain-text report named .doc", "Report.doc", W("Пр0верка\tслово\r\n"),
       TextEncoding::kAuto, nullptr, {W("Пр0верка\tслово")}},
      {"utf-16 le with a BOM, NULs and all", "a.txt", "\xFF\xFE" + Utf16Le(u"Ёж и ель\r\n"), TextEncoding::kAuto,
       nullptr, {W("Ёж и ель")}},
      {"utf-16 be with a BOM", "a.txt", "\xFE\xFF" + Utf16Be(u"Ёж\n"), TextEncoding::kAuto, nullptr, {W("Ёж")}},
      {"utf-16 without a BOM is no text by itself", "a.txt", Utf16Le(u"ab\r\n"), TextEncoding::kAuto,
       "не похож на текст: нулевой байт в байте 1 (если это текст, укажите его кодировку: --encoding).", {}},
      {"utf-16 without a BOM, named", "a.txt", Utf16Le(u"Ёж\r\n"), TextEncoding::kUtf16, nullptr, {W("Ёж")}},
      {"an executable", "prog", elf, TextEncoding::kAuto, "не похож на текст: нулевой байт в байте 7", {}},
      {"a utf-8 BOM does not make binary a text", "a.txt", std::string("\xEF\xBB\xBFx\0y", 6), TextEncoding::kAuto,
       "нулевой байт в байте 4", {}},
      {"an executable read as Windows-1251 when told", "prog", std::string("MZ\0\x01", 4), TextEncoding::kCp1251, nullptr,
       {std::string("MZ\0\x01", 4)}},
      {"a NUL past the first 64 KB is not looked at", "a.txt", std::string(65536, 'a') + '\0', TextEncoding::kAuto,
       nullptr, {std::string(65536, 'a') + '\0'}},
      {"6 % control characters", "a.txt", std::string(94, 'a') + std::string(6, '\x01'), TextEncoding::kAuto,
       "не похож на текст: управляющие символы - 6 % байтов", {}},
      {"5 % control characters are still a text", "a.txt", std::string(95, 'a') + std::string(5, '\x02'),
       TextEncoding::kAuto, nullptr, {std::string(95, 'a') + std::string(5, '\x02')}},
      {"tabs, form feeds, CRs and Word's hyphens do not count", "a.txt",
       "\t\t\f\r\n" + std::string(40, '\x1F') + "\x1E\x1E" + "x\n", TextEncoding::kAuto, nullptr,
       {"\t\t\f", std::string(40, '\x1F') + "\x1E\x1Ex"}},
      {"Ctrl+Z ends the text and does not count", "a.txt", "x\n" + std::string(20, '\x1A'), TextEncoding::kAuto,
       nullptr, {"x"}},
      {"a Word 97 document named .txt goes to the office", "a.txt", ole2_head, TextEncoding::kAuto,
       "Документ \"", {}},
      {"so it does with an encoding given", "a.txt", ole2_head, TextEncoding::kCp1251,
       "в формате Word 97-2003 (.doc, OLE2) читается через LibreOffice, но он не найден: установите пакет "
       "libreoffice-writer",
       {}},
      {"an RTF document named .doc", "a.doc", "{\\rtf1\\ansi x\\par}", TextEncoding::kAuto,
       "в формате RTF читается через LibreOffice", {}},
      {"an RTF-like text that is no RTF", "a.txt", "{\\rt x}\n", TextEncoding::kAuto, nullptr, {"{\\rt x}"}},
      {"a .docm is a .docx package", "a.docm",
       test::MakeDocx(test::DocxDocumentXml("<w:p><w:r><w:t>Ёлка</w:t></w:r></w:p>")), TextEncoding::kAuto, nullptr,
       {W("Ёлка")}},
      {"an empty file", "a.txt", "", TextEncoding::kAuto, nullptr, {}},
  };
  OfficeConversion no_office;
  no_office.program = "";
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string path = MakeTempFolder() + r.file;
    WriteFile(path, r.bytes);
    const Opened opened = OpenAndRead(path, r.encoding, no_office);
    EXPECT_FALSE(opened.converts);
    if (r.error == nullptr) {
      EXPECT_TRUE(opened.status.ok()) << U(opened.status.message());
      EXPECT_EQ(opened.lines, r.lines) << test::ShowLines(opened.lines);
    } else {
      ASSERT_FALSE(opened.status.ok());
      const std::string message = U(opened.status.message());
      EXPECT_NE(message.find(r.error), std::string::npos) << message;
      EXPECT_NE(message.find("\"" + path + "\""), std::string::npos) << message;
    }
  }
}

TEST(FileContentTest, StandardInputIsJudgedAsAFile) {
  const std::string folder = MakeTempFolder();
  const std::string dict = "--dict-dir " + Quote(kTestData + "/check/dict/");
  struct Row {
    const char* name;
    std::string bytes;
    const char* options;
    int status;
    const char* error;  // a fragment of standard error; null: none
  };
  const Row rows[] = {
      {"binary", std::string("\x7F" "ELF\0\0", 6), "", 1,
       "lumek-cli: Файл \"стандартный ввод\" не похож на текст: нулевой байт в байте 4"},
      {"binary read as a text when told", std::string("\x7F" "ELF\0\0", 6), "--encoding cp1251", 0, nullptr},
      {"utf-16 with a BOM", "\xFF\xFE" + Utf16Le(u"Да.\n"), "", 0, nullptr},
      {"an RTF document", "{\\rtf1 x\\par}", "", 1,
       "lumek-cli: На стандартном вводе документ в формате RTF: дайте его файлом"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    WriteFile(folder + "in", r.bytes);
    std::string out;
    const int status = test::RunCommand(Quote(LUMEK_CLI) + " check --quiet " + dict + " " + r.options +
                                            " --report - - < " + Quote(folder + "in") + " 2>" + Quote(folder + "err"),
                                        &out);
    EXPECT_EQ(status, r.status);
    const std::string err = ReadFile(folder + "err");
    if (r.error == nullptr) {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_NE(err.find(r.error), std::string::npos) << err;
    }
  }
}

TEST(OfficeConversionTest, ProgramFoundOnPathThenInItsInstallFolder) {
  const std::string a = MakeTempFolder();
  const std::string b = MakeTempFolder();
  const std::string c = MakeTempFolder();
  MakeScript(a, "libreoffice", "");
  MakeScript(b, "soffice", "");
  WriteFile(c + "soffice", "not executable");
  const std::string installed = MakeScript(c, "installed-soffice", "");
  struct Row {
    const char* name;
    std::string path_variable;
    std::vector<std::string> install_paths;
    std::string found;
  };
  const Row rows[] = {
      {"soffice before libreoffice, wherever they stand", a + ":" + b, {}, b + "soffice"},
      {"libreoffice when there is no soffice", a, {}, a + "libreoffice"},
      {"a folder without its slash", b.substr(0, b.size() - 1), {}, b + "soffice"},
      {"a file that cannot be run is skipped", c + ":" + a, {}, a + "libreoffice"},
      {"empty entries (the current folder) are skipped", "::" + c, {installed}, installed},
      {"the install path after PATH", "/nonexistent", {c + "soffice", installed}, installed},
      {"none", "", {"/nonexistent/soffice"}, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(FindOfficeProgram(r.path_variable, r.install_paths), r.found);
  }
}

// Whether process `pid` has ended (gone, or a zombie nobody reaped yet).
bool Ended(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const std::size_t paren = line.rfind(')');
  return paren != std::string::npos && line.size() > paren + 2 && line[paren + 2] == 'Z';
}

bool FolderEmpty(const std::string& folder) {
  return std::filesystem::is_empty(folder);
}

TEST(OfficeConversionTest, TheOfficeRunsPrivatelyAndItsFailuresNameTheDocument) {
  const std::string folder = MakeTempFolder();
  const std::string temp_root = MakeTempFolder();
  const std::string document = folder + "-x macro.doc";  // a name the office must not read as anything
  WriteFile(document, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 content");
  const std::string odt = OdtOf(folder, "<text:p>Ёлка</text:p>");
  const std::string log = folder + "log";
  struct Row {
    const char* name;
    std::string program;
    const char* error;  // UTF-8 fragment; null: converted
  };
  const Row rows[] = {
      {"converted", FakeConverter(MakeTempFolder(), odt, log), nullptr},
      {"the office fails", MakeScript(MakeTempFolder(), "soffice", "exit 3\n"),
       "LibreOffice не смог преобразовать документ \"%s\": код выхода 3."},
      {"the office leaves nothing", MakeScript(MakeTempFolder(), "soffice", "exit 0\n"),
       "LibreOffice не смог преобразовать документ \"%s\": нет преобразованного файла"},
      {"the office is killed by a signal", MakeScript(MakeTempFolder(), "soffice", "kill -TERM $$\n"),
       "\"%s\": процесс завершён сигналом 15."},
      {"no such program", "/nonexistent/soffice", "Не удалось запустить LibreOffice: "},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    OfficeConversion conversion;
    conversion.program = r.program;
    conversion.temp_root = temp_root;
    std::string bytes;
    bool stopped = true;
    const Status s = ConvertToOdt(conversion, document, FileContent::kOle2, {}, &bytes, &stopped);
    EXPECT_FALSE(stopped);
    if (r.error == nullptr) {
      ASSERT_TRUE(s.ok()) << U(s.message());
      EXPECT_EQ(bytes, ReadFile(odt));
    } else {
      ASSERT_FALSE(s.ok());
      std::string expected = r.error;
      if (const std::size_t at = expected.find("%s"); at != std::string::npos) expected.replace(at, 2, document);
      EXPECT_NE(U(s.message()).find(expected), std::string::npos) << U(s.message());
    }
    EXPECT_TRUE(FolderEmpty(temp_root)) << "the private folder stays behind";
  }
  // The converter's arguments: a private profile in the private folder, a
  // copy of fixed name there (mode 0700), never the user's path.
  std::vector<std::string> args;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) args.push_back(line);
  ASSERT_EQ(args.size(), 11u);
  const std::string private_folder = args[9].substr(0, args[9].rfind('/'));
  EXPECT_EQ(private_folder.rfind(temp_root + "lumek-convert-", 0), 0u) << private_folder;
  EXPECT_EQ(args[0], "-env:UserInstallation=file://" + private_folder + "/profile");
  EXPECT_EQ(std::vector<std::string>(args.begin() + 1, args.begin() + 7),
            (std::vector<std::string>{"--headless", "--norestore", "--nologo", "--nolockcheck", "--convert-to", "odt"}));
  EXPECT_EQ(args[7], "--outdir");
  EXPECT_EQ(args[8], private_folder + "/out");
  EXPECT_EQ(args[9], private_folder + "/document.doc");
  EXPECT_EQ(args[10], "mode 700");
}

TEST(OfficeConversionTest, AHangingOfficeIsKilledWithItsGroupAtTheBound) {
  const std::string folder = MakeTempFolder();
  const std::string temp_root = MakeTempFolder();
  const std::string document = folder + "a.rtf";
  WriteFile(document, "{\\rtf1 x}");
  // The stand-in leaves a child of its own that would outlive it.
  const std::string pid_file = folder + "child";
  OfficeConversion conversion;
  conversion.program = MakeScript(folder, "soffice", "sleep 600 &\necho $! > " + Quote(pid_file) + "\nwait\n");
  conversion.timeout = std::chrono::milliseconds(500);
  conversion.temp_root = temp_root;
  std::string bytes;
  bool stopped = false;
  const Status s = ConvertToOdt(conversion, document, FileContent::kRtf, {}, &bytes, &stopped);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(U(s.message()), "LibreOffice не преобразовал документ \"" + document + "\" за 1 с: процесс остановлен.");
  EXPECT_FALSE(stopped);
  std::string child = ReadFile(pid_file);
  while (!child.empty() && child.back() == '\n') child.pop_back();
  ASSERT_FALSE(child.empty());
  EXPECT_TRUE(Ended(child)) << "the office's child " << child << " still runs";
  EXPECT_TRUE(FolderEmpty(temp_root));
}

class ConvertedRunTest : public ::testing::Test {
 protected:
  ConvertedRunTest() : checker_(kTestData + "/check/dict/") {}

  RunResult Run(const std::string& path, const OfficeConversion& conversion) {
    CheckRun run(checker_, sink_);
    run.SetSourceFactory(SourceKind::kTextFile, [conversion](const RunOptions& o, RetryQuestion) {
      return MakeFileSource(o.file_name, o.encoding, conversion);
    });
    RunOptions options;
    options.source_kind = SourceKind::kTextFile;
    options.file_name = path;
    return run.Run(options, host_);
  }

  test::FakeObserver host_;
  test::MemorySink sink_;
  LineChecker checker_;
};

TEST_F(ConvertedRunTest, TheCaptionSaysConvertingAndTheLinesArePlacedInTheDocument) {
  const std::string folder = MakeTempFolder();
  const std::string document = folder + "old.doc";
  WriteFile(document, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
  OfficeConversion conversion;
  conversion.program = FakeConverter(folder, OdtOf(folder, "<text:p>Да.</text:p><text:p>Пр0верка.</text:p>"),
                                     folder + "log");
  const RunResult result = Run(document, conversion);
  ASSERT_EQ(result.outcome, RunOutcome::kFinished) << U(result.status.message());
  EXPECT_EQ(result.lines_checked, 2);
  const std::vector<std::string> captions = host_.Calls("caption");
  ASSERT_GE(captions.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(captions.begin(), captions.begin() + 3),
            (std::vector<std::string>{"Открытие...", "Преобразование...", "Работа..."}));
  EXPECT_NE(U(sink_.bytes).find("Пр0верка"), std::string::npos) << U(sink_.bytes);
}

TEST_F(ConvertedRunTest, ADamagedResultIsReportedUnderTheDocumentsName) {
  const std::string folder = MakeTempFolder();
  const std::string document = folder + "old.rtf";
  WriteFile(document, "{\\rtf1 x}");
  WriteFile(folder + "garbage.odt", "not a zip");
  OfficeConversion conversion;
  conversion.program = FakeConverter(folder, folder + "garbage.odt", folder + "log");
  const RunResult result = Run(document, conversion);
  EXPECT_EQ(result.outcome, RunOutcome::kSourceFailed);
  EXPECT_EQ(U(result.status.message()), "Документ \"" + document + "\" повреждён: это не ZIP-архив.");
}

TEST_F(ConvertedRunTest, StopDuringTheConversionKillsTheOffice) {
  const std::string folder = MakeTempFolder();
  const std::string document = folder + "old.rtf";
  WriteFile(document, "{\\rtf1 x}");
  OfficeConversion conversion;
  conversion.program = MakeScript(folder, "soffice", "exec sleep 600\n");
  conversion.timeout = std::chrono::minutes(10);  // Stop, not the bound, must end it
  conversion.temp_root = MakeTempFolder();
  host_.stop_at_poll = 3;
  const RunResult result = Run(document, conversion);
  EXPECT_EQ(result.outcome, RunOutcome::kStopped);
  EXPECT_TRUE(result.status.ok()) << U(result.status.message());
  EXPECT_EQ(result.lines_checked, 0);
  EXPECT_TRUE(FolderEmpty(conversion.temp_root));
}

// The installed LibreOffice itself on the two formats (skipped without it).
TEST(OfficeConversionTest, RealOfficeReadsRtfAndWord97) {
  if (OfficeProgramOf({}).empty()) GTEST_SKIP() << "LibreOffice is not installed: no real conversion";
  for (const char* name : {"small.rtf", "small.doc"}) {
    SCOPED_TRACE(name);
    const Opened opened = OpenAndRead(kTestData + "/office/" + name, TextEncoding::kAuto, {});
    EXPECT_TRUE(opened.converts);
    ASSERT_TRUE(opened.status.ok()) << U(opened.status.message());
    EXPECT_EQ(opened.lines, (std::vector<std::string>{W("Пр0верка первого абзаца."), W("Второй абзац, ёлка и Ёж.")}))
        << test::ShowLines(opened.lines);
  }
}

// The many-file check and its folder walk: each refused file one line on
// standard error and exit status 1, the others checked; a .doc or .rtf of
// the folder converted; the reports' own folder not walked.
TEST(FileContentTest, ManyFilesRefuseAndConvertEachInTurn) {
  const std::string folder = MakeTempFolder();
  const std::string texts = folder + "texts/";
  const std::string reports = texts + "reports/";
  std::filesystem::create_directories(reports);
  WriteFile(texts + "good.txt", W("Пр0верка.\r\n"));
  WriteFile(texts + "bad.txt", std::string("\x7F" "ELF\0\0\0", 7));
  WriteFile(texts + "old.rtf", "{\\rtf1 x}");
  WriteFile(reports + "earlier.txt.doc", W("Пр0верка\tслово\r\n"));
  const std::string fake_bin = folder + "bin/";
  std::filesystem::create_directories(fake_bin);
  FakeConverter(fake_bin, OdtOf(folder, "<text:p>Слoво.</text:p>"), folder + "log");
  const test::CliResult r = test::RunProgram(
      LUMEK_CLI, "check --quiet --dict-dir " + Quote(kTestData + "/check/dict/") + " --report-dir " + Quote(reports) +
                     " " + Quote(texts),
      "PATH=" + Quote(fake_bin) + ":\"$PATH\" ");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "lumek-cli: Файл \"" + texts + "bad.txt\" не похож на текст: нулевой байт в байте 4 (если это "
                   "текст, укажите его кодировку: --encoding).\n");
  EXPECT_NE(U(ReadFile(reports + "good.txt.doc")).find("Пр0верка"), std::string::npos);
  EXPECT_NE(U(ReadFile(reports + "old.rtf.doc")).find("Слoво"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(reports + "bad.txt.doc"));
  EXPECT_FALSE(std::filesystem::exists(reports + "earlier.txt.doc.doc"));
}

}  // namespace
}  // namespace lumek
