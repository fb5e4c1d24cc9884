#include "run/office/libreoffice.h"
#include "run/office/libreoffice_annotations.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/document/XUndoManagerSupplier.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>
#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/script/XLibraryContainer.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>
#include <com/sun/star/util/XChangesBatch.hpp>
#include <com/sun/star/util/XModifiable.hpp>

#include <algorithm>
#include <sstream>
#include <chrono>
#include <cstdio>
#include <thread>
#include <tuple>

#include "run/check.h"
#include "run/document_annotate.h"
#include "run/document_file.h"
#include "run/office_document_source.h"
#include "spell/spell.h"
#include "tests/document_fixture.h"
#include "tests/office/test_office.h"
#include "tests/run_fakes.h"
#include "tests/scripted_retry.h"
#include "tests/test_util.h"
#include "support/cp1251.h"
#include "support/messages.h"
#include "support/text_encoding.h"

namespace lumek {
namespace {

using test::U;
using test::W;

test::TestOffice* office = nullptr;

class OfficeEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // main() runs no test without the office.
    std::string error;
    office_ = test::TestOffice::Start(&error);
    ASSERT_NE(office_, nullptr) << error;
    office = office_.get();
  }
  void TearDown() override {
    office = nullptr;
    office_.reset();
  }

 private:
  std::unique_ptr<test::TestOffice> office_;
};

const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new OfficeEnvironment);

class LibreOfficeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(office, nullptr);
  }
  void TearDown() override {
    if (office != nullptr) office->CloseAll();
  }
  LibreOfficeOptions Options() const {
    LibreOfficeOptions o;
    o.pipe_name = office->pipe_name();
    return o;
  }
};

// The fixture of the open-document tests: empty paragraphs, a manual line
// break, a table with a nested table, Cyrillic text, a tab.
const char kDocxBody[] =
    R"(<w:p><w:r><w:t>Заголовок документа</w:t></w:r></w:p><w:p/>)"
    R"(<w:p><w:r><w:t>первая строка</w:t><w:br/><w:t>вторая строка</w:t></w:r></w:p>)"
    R"(<w:tbl><w:tblGrid><w:gridCol w:w="3000"/><w:gridCol w:w="3000"/></w:tblGrid>)"
    R"(<w:tr><w:tc><w:p><w:r><w:t>A1</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>B1</w:t></w:r></w:p>)"
    R"(<w:tbl><w:tblGrid><w:gridCol w:w="1000"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>вложенная 1</w:t></w:r></w:p></w:tc></w:tr>)"
    R"(<w:tr><w:tc><w:p><w:r><w:t>вложенная 2</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)"
    R"(<w:p><w:r><w:t>B1 после</w:t></w:r></w:p></w:tc></w:tr>)"
    R"(<w:tr><w:tc><w:p><w:r><w:t>A2</w:t></w:r></w:p></w:tc><w:tc><w:p/></w:tc></w:tr></w:tbl>)"
    R"(<w:p><w:r><w:t xml:space="preserve">Ёлка</w:t><w:tab/><w:t xml:space="preserve">и ёж — «кавычки» ✓</w:t></w:r></w:p><w:p/>)";
const std::vector<std::string> kDocxLines = {
    "Заголовок документа", "", "первая строка\vвторая строка", "A1", "B1", "вложенная 1", "вложенная 2",
    "B1 после", "A2", "", "Ёлка\tи ёж — «кавычки» \uFFFD", ""};

// The same kinds of content as OpenDocument text, with lists, sections,
// headings, a table of contents, notes and frames.
const char kOdfText[] =
    "<text:h text:outline-level=\"1\">Глава первая</text:h><text:p/>"
    "<text:p>\n   два   слова\n <text:span>и</text:span> <text:span> ещё</text:span></text:p>"
    R"(<text:p>a<text:s text:c="3"/>b<text:tab/>c<text:line-break/> d<text:s/></text:p>)"
    R"(<text:list><text:list-item><text:p>первый</text:p><text:list><text:list-item><text:p>вложенный</text:p>)"
    R"(</text:list-item></text:list></text:list-item></text:list>)"
    R"(<text:section text:name="S"><text:p>в разделе</text:p></text:section>)"
    R"(<table:table table:name="T"><table:table-column table:number-columns-repeated="2"/>)"
    R"(<table:table-row><table:table-cell table:number-columns-spanned="2"><text:p>шапка</text:p></table:table-cell>)"
    R"(<table:covered-table-cell/></table:table-row>)"
    R"(<table:table-row><table:table-cell><text:p>A2</text:p></table:table-cell><table:table-cell><text:p>B2</text:p>)"
    R"(<table:table table:name="T2"><table:table-column/><table:table-row><table:table-cell><text:p>внутри</text:p>)"
    R"(</table:table-cell></table:table-row></table:table><text:p>B2 после</text:p></table:table-cell></table:table-row></table:table>)"
    R"(<text:p>рамка<draw:frame draw:name="F" text:anchor-type="as-char" svg:width="2cm" svg:height="1cm">)"
    R"(<draw:text-box><text:p>в рамке</text:p></draw:text-box></draw:frame> и ссылка <text:a xlink:href="x")"
    R"( xmlns:xlink="http://www.w3.org/1999/xlink">тут</text:a></text:p>)"
    R"(<text:table-of-content text:name="TOC"><text:table-of-content-source><text:index-title-template>Оглавление)"
    R"(</text:index-title-template></text:table-of-content-source><text:index-body><text:index-title><text:p>Оглавление)"
    R"(</text:p></text:index-title><text:p>Глава первая<text:tab/>1</text:p></text:index-body></text:table-of-content>)"
    R"(<text:p>€ ✓ 😀 пере)" "\u00AD" R"(нос А)" "\u2011" R"(Б</text:p><text:p/>)";

// U+FFFD stands for the stand-in byte of a character Windows-1251 lacks.
std::vector<std::string> ExpectedLines(const std::vector<std::string>& utf8) {
  std::vector<std::string> out;
  for (const std::string& l : utf8) out.push_back(ReplaceAll(W(ReplaceAll(l, "\uFFFD", "\u2116")), W("\u2116"), "\x98"));
  return out;
}

// The lines of a whole Word-source run.
std::vector<std::string> RunSource(OfficeDocumentSource& source) {
  std::vector<std::string> lines;
  std::string line;
  while (source.Next(&line)) lines.push_back(line);
  return lines;
}

std::string ShowLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) {
    out += "[";
    for (char c : U(l)) {
      if (static_cast<unsigned char>(c) >= 32) out.push_back(c);
      else out += "\\x" + std::to_string(static_cast<int>(c));
    }
    out += "]\n";
  }
  return out;
}

void AppendParagraph(const css::uno::Reference<css::text::XTextDocument>& doc, const std::string& utf8) {
  const auto text = doc->getText();
  text->insertControlCharacter(text->getEnd(), css::text::ControlCharacter::PARAGRAPH_BREAK, false);
  text->insertString(text->getEnd(), rtl::OStringToOUString(utf8.c_str(), RTL_TEXTENCODING_UTF8), false);
}

void PrependParagraph(const css::uno::Reference<css::text::XTextDocument>& doc, const std::string& utf8) {
  const auto text = doc->getText();
  text->insertControlCharacter(text->getStart(), css::text::ControlCharacter::PARAGRAPH_BREAK, false);
  text->insertString(text->getStart(), rtl::OStringToOUString(utf8.c_str(), RTL_TEXTENCODING_UTF8), false);
}

TEST_F(LibreOfficeTest, ReadsCountAndTextsOfTheActiveDocument) {
  office->Load(test::MakeDocx(test::DocxDocumentXml("<w:p><w:r><w:t>другой</w:t></w:r></w:p>")), "other.docx", true);
  office->Load(test::MakeDocx(test::DocxDocumentXml(kDocxBody)), "fixture.docx", false);
  LibreOffice word(Options());
  test::ScriptedRetry host;
  OfficeDocumentSource source(word, std::ref(host));
  std::int64_t count = 0;
  ASSERT_TRUE(source.Open(&count).ok()) << U(source.status().message());
  EXPECT_EQ(count, static_cast<int>(kDocxLines.size()));
  EXPECT_EQ(ShowLines(RunSource(source)), ShowLines(ExpectedLines(kDocxLines)));
  EXPECT_TRUE(host.questions.empty());
}

TEST_F(LibreOfficeTest, WithoutACurrentDocumentTakesALoadedTextDocument) {
  office->Load(test::MakeDocx(test::DocxDocumentXml(kDocxBody)), "hidden.docx", true);
  LibreOffice word(Options());
  ASSERT_TRUE(word.Connect().ok());
  Status s = word.BindActiveDocument();
  ASSERT_TRUE(s.ok()) << U(s.message());
  int count = 0;
  ASSERT_TRUE(word.ParagraphCount(&count).ok());
  EXPECT_EQ(count, static_cast<int>(kDocxLines.size()));

  office->CloseAll();
  s = word.BindActiveDocument();
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(U(s.message()), "Нет открытого документа");
}

TEST_F(LibreOfficeTest, RunOfTheOpenDocumentMatchesTheDocumentReadAsAFile) {
  struct Row {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"fixture.docx", test::MakeDocx(test::DocxDocumentXml(kDocxBody))},
      {"fixture.odt", test::MakeOdt(test::OdtContentXml(kOdfText))},
      {"fixture.fodt", test::MakeFlatOdt(kOdfText)},
  };
  LibreOffice word(Options());
  LineChecker checker(std::string(LUMEK_TESTDATA) + "/check/dict/");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    office->Load(r.bytes, r.name, false);
    test::FakeObserver word_host;
    test::MemorySink word_report;
    CheckRun word_run(checker, word_report);
    word_run.SetOfficeApp(&word);
    RunOptions options;
    options.source_kind = SourceKind::kOpenDocument;
    const RunResult word_result = word_run.Run(options, word_host);
    ASSERT_EQ(word_result.outcome, RunOutcome::kFinished) << test::U(word_result.status.message());

    const std::string path = office->NewFolder() + r.name;
    test::WriteFile(path, r.bytes);
    test::FakeObserver file_host;
    test::MemorySink file_report;
    CheckRun file_run(checker, file_report);
    options.source_kind = SourceKind::kTextFile;
    options.file_name = path;
    const RunResult file_result = file_run.Run(options, file_host);
    ASSERT_EQ(file_result.outcome, RunOutcome::kFinished) << test::U(file_result.status.message());

    EXPECT_EQ(word_result.lines_checked, file_result.lines_checked);
    EXPECT_GT(word_result.problem_count, 0);
    EXPECT_EQ(word_result.problem_count, file_result.problem_count);
    EXPECT_EQ(U(word_report.bytes), U(file_report.bytes));
    office->CloseAll();
  }
}

TEST_F(LibreOfficeTest, ModificationsAreSeenBeforeTheNextRead) {
  const auto doc = office->Load(
      test::MakeFlatOdt("<text:p>один</text:p><text:p>два</text:p><text:p>три</text:p>"), "three.fodt", false);
  LibreOffice word(Options());
  test::ScriptedRetry host;
  OfficeDocumentSource source(word, std::ref(host));
  std::int64_t count = 0;
  ASSERT_TRUE(source.Open(&count).ok());
  ASSERT_EQ(count, 3);
  std::vector<std::string> lines;
  std::string line;
  // As Word's paragraph collection: the count stays the one taken at open,
  // paragraph i is asked for anew each time.
  ASSERT_TRUE(source.Next(&line));
  lines.push_back(line);
  PrependParagraph(doc, "ноль");
  ASSERT_TRUE(source.Next(&line));
  lines.push_back(line);
  PrependParagraph(doc, "минус");
  ASSERT_TRUE(source.Next(&line));
  lines.push_back(line);
  EXPECT_FALSE(source.Next(&line));
  EXPECT_EQ(ShowLines(lines), ShowLines(ExpectedLines({"один", "один", "один"})));
  EXPECT_TRUE(host.questions.empty());
}

TEST_F(LibreOfficeTest, ClosedDocumentAsksPauseUntilCancel) {
  const auto doc = office->Load(
      test::MakeFlatOdt("<text:p>один</text:p><text:p>два</text:p><text:p>три</text:p>"), "three.fodt", false);
  LibreOffice word(Options());
  test::ScriptedRetry host;
  OfficeDocumentSource source(word, std::ref(host));
  std::int64_t count = 0;
  ASSERT_TRUE(source.Open(&count).ok());
  std::string line;
  ASSERT_TRUE(source.Next(&line));
  ASSERT_TRUE(source.Next(&line));
  test::CloseDocument(doc);
  host.answers = {true, true, false};
  EXPECT_FALSE(source.Next(&line));
  ASSERT_EQ(host.questions.size(), 3u);
  EXPECT_EQ(host.questions[0].substr(0, host.questions[0].find('|')), W("Пауза"));
  EXPECT_FALSE(source.Next(&line));
  EXPECT_EQ(host.questions.size(), 3u);
}

TEST_F(LibreOfficeTest, OkRetriesTheSameParagraphOnceItIsBack) {
  const auto doc = office->Load(
      test::MakeFlatOdt("<text:p>один</text:p><text:p>два</text:p><text:p>три</text:p>"), "three.fodt", false);
  LibreOffice word(Options());
  test::ScriptedRetry host;
  OfficeDocumentSource source(word, std::ref(host));
  std::int64_t count = 0;
  ASSERT_TRUE(source.Open(&count).ok());
  std::vector<std::string> lines;
  std::string line;
  ASSERT_TRUE(source.Next(&line));
  lines.push_back(line);
  doc->getText()->setString(rtl::OStringToOUString("один", RTL_TEXTENCODING_UTF8));
  // The first answer finds paragraph 2 still missing; the second comes back with it.
  host.answers = {true, true};
  host.on_ask = [&] {
    if (host.questions.size() == 2) {
      AppendParagraph(doc, "снова");
      AppendParagraph(doc, "и ещё");
    }
  };
  while (source.Next(&line)) lines.push_back(line);
  EXPECT_EQ(host.questions.size(), 2u);
  EXPECT_EQ(ShowLines(lines), ShowLines(ExpectedLines({"один", "снова", "и ещё"})));
}

TEST_F(LibreOfficeTest, AsksARunningOfficeToListenOnItsPipe) {
  office->Load(test::MakeDocx(test::DocxDocumentXml(kDocxBody)), "fixture.docx", false);
  LibreOfficeOptions options;
  options.pipe_name = office->pipe_name() + "_more";
  options.office_program = std::string(LUMEK_OFFICE_PROGRAM_DIR) + "/soffice.bin";
  options.extra_arguments = office->ProfileArguments();
  LibreOffice word(options);
  Status s = word.Connect();
  ASSERT_TRUE(s.ok()) << U(s.message());
  // The started process handed the request to the running office and ends.
  if (word.started_process() != 0) {
    test::KillOnAbort(word.started_process());
    test::StopProcess(word.started_process(), 30);
  }
  s = word.BindActiveDocument();
  ASSERT_TRUE(s.ok()) << U(s.message());
  int count = 0;
  ASSERT_TRUE(word.ParagraphCount(&count).ok());
  EXPECT_EQ(count, static_cast<int>(kDocxLines.size()));
}

TEST_F(LibreOfficeTest, StartsAnOfficeWhenNoneRunsAndReportsItsLoss) {
  LibreOfficeOptions options;
  options.pipe_name = office->pipe_name() + "_new";
  options.office_program = std::string(LUMEK_OFFICE_PROGRAM_DIR) + "/soffice.bin";
  options.extra_arguments = {"-env:UserInstallation=file://" + office->NewFolder() + "profile", "--headless",
                             "--invisible", "--norestore", "--nologo", "--nodefault"};
  LibreOffice word(options);
  Status s = word.Connect();
  const pid_t pid = word.started_process();
  // Whatever happens below, the office started here ends with the test.
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      if (pid == 0) return;
      kill(pid, SIGKILL);
      test::StopProcess(pid, 30);
    }
  } reaper{pid};
  if (pid != 0) test::KillOnAbort(pid);
  ASSERT_TRUE(s.ok()) << U(s.message());
  ASSERT_NE(pid, 0);
  s = word.BindActiveDocument();
  EXPECT_EQ(U(s.message()), "Нет открытого документа");

  kill(pid, SIGKILL);
  test::StopProcess(pid, 30);
  reaper.pid = 0;
  s = word.BindActiveDocument();
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(U(s.message()).rfind("Ошибка LibreOffice: ", 0), 0u) << U(s.message());
}

TEST_F(LibreOfficeTest, AnOfficeThatCannotStartIsReported) {
  struct Row {
    const char* program;
    const char* error;
  } rows[] = {
      {"/nonexistent/soffice", "Не удалось запустить LibreOffice: No such file or directory"},
      {"/bin/false", "Не удалось запустить LibreOffice: LibreOffice не отвечает."},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.program);
    LibreOfficeOptions options;
    options.pipe_name = office->pipe_name() + "_none";
    options.office_program = r.program;
    LibreOffice word(options);
    const Status s = word.Connect();
    EXPECT_EQ(U(s.message()), r.error);
  }
}

TEST_F(LibreOfficeTest, LumekCliChecksTheOpenDocument) {
  const std::string bytes = test::MakeDocx(test::DocxDocumentXml(kDocxBody));
  office->Load(bytes, "fixture.docx", false);
  const std::string path = office->NewFolder() + "fixture.docx";
  test::WriteFile(path, bytes);
  const std::string cli = std::string("'") + LUMEK_CLI + "' check --dict-dir '" + LUMEK_TESTDATA +
                          "/check/dict' --report - ";
  std::string from_word, from_file;
  ASSERT_EQ(test::RunCommand(cli + "--word --office-pipe " + office->pipe_name() + " </dev/null", &from_word), 0);
  ASSERT_EQ(test::RunCommand(cli + "'" + path + "' </dev/null", &from_file), 0);
  EXPECT_NE(U(from_word).find("Набор символов документа:"), std::string::npos);
  EXPECT_EQ(U(from_word), U(from_file));
}

// The report shown in the same office, in front of the user's document
// (as the desktop opens it after a run): the next run checks the user's
// document and names it; with only the report open it refuses.
TEST_F(LibreOfficeTest, LumekCliPassesOverItsOwnReportShownInTheOffice) {
  const std::string folder = office->NewFolder();
  const std::string data = folder + "data/";
  const std::string user_path = folder + "Рассказ.docx";
  test::WriteFile(user_path, test::MakeDocx(test::DocxDocumentXml("<w:p><w:r><w:t>Гл0ва</w:t></w:r></w:p>")));
  std::string out;
  ASSERT_EQ(test::RunCommand("mkdir -p '" + data + "LUMEK/shown'", &out), 0);
  const std::string copy = data + "LUMEK/shown/Report-1.txt";
  test::WriteFile(copy, "Повтор слова \"в в\"\tотчёт в в отчёте\n");
  const auto user_doc = office->LoadFile(user_path);
  const auto report_doc = office->LoadFile(copy);
  const std::string cli = "XDG_DATA_HOME='" + data + "' '" + LUMEK_CLI + "' check --quiet --dict-dir '" +
                          LUMEK_TESTDATA + "/check/dict' --word --office-pipe " + office->pipe_name() +
                          " --format gnu --output - </dev/null 2>&1";
  ASSERT_EQ(test::RunCommand(cli, &out), 0) << out;
  EXPECT_EQ(out.rfind(user_path + ":1:2: ", 0), 0u) << out;
  EXPECT_EQ(out.find("-:"), std::string::npos) << out;
  EXPECT_EQ(out.find("отчёт"), std::string::npos) << out;

  test::CloseDocument(user_doc);
  EXPECT_EQ(test::RunCommand(cli, &out), 1) << out;
  EXPECT_NE(out.find("открыты только отчёты ЛУМЕК"), std::string::npos) << out;
  (void)report_doc;
}

// A comment of the open document as the office tells it.
struct OfficeComment {
  std::string author;
  std::string initials;
  std::string content;
  std::string anchored;  // the text its anchor covers
  bool operator<(const OfficeComment& o) const {
    return std::tie(anchored, author, content) < std::tie(o.anchored, o.author, o.content);
  }
};

std::string Utf8(const rtl::OUString& s) { return rtl::OUStringToOString(s, RTL_TEXTENCODING_UTF8).getStr(); }

// Every comment of `doc`, ordered by the text it covers.
std::vector<OfficeComment> Comments(const css::uno::Reference<css::text::XTextDocument>& doc) {
  using css::uno::Reference;
  using css::uno::UNO_QUERY;
  using css::uno::UNO_QUERY_THROW;
  std::vector<OfficeComment> out;
  const Reference<css::container::XEnumeration> e =
      Reference<css::text::XTextFieldsSupplier>(doc, UNO_QUERY_THROW)->getTextFields()->createEnumeration();
  while (e->hasMoreElements()) {
    const Reference<css::lang::XServiceInfo> info(e->nextElement(), UNO_QUERY);
    if (!info.is() || !info->supportsService("com.sun.star.text.textfield.Annotation")) continue;
    const Reference<css::beans::XPropertySet> field(info, UNO_QUERY_THROW);
    rtl::OUString author, initials, content;
    field->getPropertyValue("Author") >>= author;
    field->getPropertyValue("Initials") >>= initials;
    field->getPropertyValue("Content") >>= content;
    const Reference<css::text::XTextContent> text_content(info, UNO_QUERY_THROW);
    out.push_back({Utf8(author), Utf8(initials), Utf8(content), Utf8(text_content->getAnchor()->getString())});
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The office's own macro libraries, where the comment script stays for one call.
css::uno::Reference<css::script::XLibraryContainer> ApplicationLibraries(
    const css::uno::Reference<css::uno::XComponentContext>& context) {
  return css::uno::Reference<css::script::XLibraryContainer>(
      context->getServiceManager()->createInstanceWithContext("com.sun.star.script.ApplicationScriptLibraryContainer",
                                                              context),
      css::uno::UNO_QUERY_THROW);
}

LineFinding At(std::int64_t line, int column, int length, FindingKind kind = FindingKind::kDigitInsideWord) {
  LineFinding f;
  f.line_no = line;
  f.finding.kind = kind;
  f.finding.column = column;
  f.finding.length = length;
  return f;
}

std::string CommentText(FindingKind kind) {
  const std::vector<std::string> p = AnnotationParagraphs(kind);
  return p[0] + "\n" + p[1];
}

// A user's comment on "Гл0ва" by Анна, left alone by the program.
const char kAnnotatedBody[] =
    R"(<w:p><w:commentRangeStart w:id="0"/><w:r><w:t>Гл0ва</w:t></w:r><w:commentRangeEnd w:id="0"/>)"
    R"(<w:r><w:commentReference w:id="0"/></w:r><w:r><w:t xml:space="preserve"> перв0я</w:t></w:r></w:p>)"
    R"(<w:p><w:r><w:t>😀 Київ е)" "\xCC\x88" R"(ж сл0во 😀</w:t></w:r></w:p>)"
    R"(<w:tbl><w:tblGrid><w:gridCol w:w="3000"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>ячейка l</w:t></w:r></w:p>)"
    R"(</w:tc></w:tr></w:tbl><w:p><w:r><w:t>абвгдеж</w:t></w:r></w:p><w:p><w:r><w:t>конец (скобки</w:t></w:r></w:p>)";

// The same document with the user's comment, as a .docx package.
std::string AnnotatedDocx() {
  std::string types_extra =
      R"(<Override PartName="/word/comments.xml" ContentType="application/vnd.openxmlformats-officedocument.)"
      R"(wordprocessingml.comments+xml"/>)";
  std::vector<std::pair<std::string, std::string>> parts = {
      {"[Content_Types].xml",
       R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
       R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
       R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
       R"(<Default Extension="xml" ContentType="application/xml"/>)"
       R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)" +
           types_extra + "</Types>"},
      {"_rels/.rels",
       R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
       R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
       R"(</Relationships>)"},
      {"word/document.xml", test::DocxDocumentXml(kAnnotatedBody)},
      {"word/_rels/document.xml.rels",
       R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments" Target="comments.xml"/>)"
       R"(</Relationships>)"},
      {"word/comments.xml",
       R"(<?xml version="1.0"?><w:comments xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
       R"(<w:comment w:id="0" w:author="Анна" w:initials="А"><w:p><w:r><w:t>моё</w:t></w:r></w:p></w:comment></w:comments>)"},
  };
  return test::MakeZip(parts);
}

// The open document as the run sees it, over a document loaded without a
// view: the comments go through the same UNO calls as LibreOffice's, inside
// the office given its context, call by call from here without.
class ViewlessOffice : public OfficeApp {
 public:
  explicit ViewlessOffice(css::uno::Reference<css::text::XTextDocument> doc,
                          css::uno::Reference<css::uno::XComponentContext> office = {})
      : doc_(std::move(doc)), office_(std::move(office)) {}
  Status Connect() override { return Status::Ok(); }
  Status BindActiveDocument() override {
    paragraphs_.clear();
    office_annotations::WalkParagraphs(doc_->getText(), &paragraphs_);
    return Status::Ok();
  }
  Status ParagraphCount(int* count) override {
    *count = static_cast<int>(paragraphs_.size());
    return Status::Ok();
  }
  Status ParagraphText(int index, std::u16string* text) override {
    const rtl::OUString s = paragraphs_.at(static_cast<std::size_t>(index) - 1)->getString();
    text->assign(reinterpret_cast<const char16_t*>(s.getStr()), static_cast<std::size_t>(s.getLength()));
    return Status::Ok();
  }
  Status AddAnnotations(const std::vector<OfficeAnnotation>& annotations, int* added) override {
    return office_annotations::Add(doc_, paragraphs_, annotations, added, office_, &in_office_);
  }
  Status RemoveOwnAnnotations(int* removed) override {
    office_annotations::RemoveOwn(doc_, removed);
    return Status::Ok();
  }
  // Whether the last comments went in inside the office.
  bool in_office() const { return in_office_; }

 private:
  css::uno::Reference<css::text::XTextDocument> doc_;
  css::uno::Reference<css::uno::XComponentContext> office_;
  office_annotations::ParagraphRanges paragraphs_;
  bool in_office_ = false;
};

TEST_F(LibreOfficeTest, AnnotationsCoverTheFindingsCharactersAndReplaceOnlyTheProgramsOwn) {
  for (const bool in_office : {true, false}) {
  SCOPED_TRACE(in_office ? "inside the office" : "call by call");
  try {
  const auto doc = office->LoadWithoutView(AnnotatedDocx(), "annotated.docx", "MS Word 2007 XML");
  ViewlessOffice word(doc, in_office ? office->context() : nullptr);
  int removed = -1;
  ASSERT_TRUE(ClearOpenDocumentAnnotations(word, &removed).ok());
  EXPECT_EQ(removed, 0);
  const OfficeComment user{"Анна", "А", "моё", "Гл0ва"};
  ASSERT_EQ(Comments(doc).size(), 1u);
  EXPECT_EQ(Comments(doc)[0].author, "Анна");
  css::uno::Reference<css::util::XModifiable>(doc, css::uno::UNO_QUERY_THROW)->setModified(false);

  // Places in characters of the lines as read: the emoji, the letter with
  // its mark and the tab count one each.
  const std::vector<LineFinding> findings = {
      At(1, 1, 5), At(1, 7, 6), At(2, 1, 1), At(2, 8, 2), At(2, 11, 5), At(2, 17, 1), At(3, 8, 1),
      At(4, 1, 3), At(4, 4, 2), At(4, 2, 5), At(5, 0, 0, FindingKind::kBrackets)};
  std::vector<std::string> expected = {"Гл0ва", "перв0я", "😀", "е\xCC\x88ж", "сл0во", "😀", "l",
                                       "абв", "гд", "бвгде", "конец (скобки"};
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    if (pass == 2) {
      ASSERT_TRUE(ClearOpenDocumentAnnotations(word, &removed).ok());
      EXPECT_EQ(removed, static_cast<int>(findings.size()));
      ASSERT_EQ(Comments(doc).size(), 1u);
    } else {
      ASSERT_TRUE(word.BindActiveDocument().ok());
    }
    int added = 0;
    const Status s = AnnotateOpenDocument(word, findings, &added);
    ASSERT_TRUE(s.ok()) << U(s.ToString());
    EXPECT_EQ(added, static_cast<int>(findings.size()));
    EXPECT_EQ(word.in_office(), in_office);
    EXPECT_TRUE(css::uno::Reference<css::util::XModifiable>(doc, css::uno::UNO_QUERY_THROW)->isModified());

    std::vector<OfficeComment> want;
    for (std::size_t i = 0; i < findings.size(); ++i)
      want.push_back({"ЛУМЕК", "ЛУМЕК", CommentText(findings[i].finding.kind), expected[i]});
    want.push_back(user);
    std::sort(want.begin(), want.end());
    const auto shown = [](const std::vector<OfficeComment>& comments) {
      std::vector<std::string> out;
      for (const OfficeComment& c : comments)
        out.push_back("[" + c.anchored + "] " + c.author + " " + c.initials + ": " + c.content);
      return out;
    };
    EXPECT_EQ(shown(Comments(doc)), shown(want));
    // The text is as it was: the run reads the same lines.
    std::u16string text;
    ASSERT_TRUE(word.ParagraphText(4, &text).ok());
    EXPECT_EQ(Utf16ToUtf8(text), "абвгдеж");
  }
  } catch (const css::uno::Exception& e) { FAIL() << "office: " << Utf8(e.Message); }
  }
}

// The review's fix in the open document: the finding's characters
// selected in the view, then replaced as one step of the document's undo;
// the document is left modified and unsaved.
TEST_F(LibreOfficeTest, AFixSelectsItsSpanAndReplacesItAsOneUndoStep) {
  try {
    const auto doc = office->Load(
        test::MakeDocx(test::DocxDocumentXml("<w:p><w:r><w:t>Первая строка</w:t></w:r></w:p>"
                                             "<w:p><w:r><w:t xml:space=\"preserve\">кот и </w:t></w:r><w:r><w:rPr><w:b/></w:rPr>"
                                             "<w:t>кот</w:t></w:r><w:r><w:t xml:space=\"preserve\"> 😀 трн</w:t></w:r></w:p>")),
        "fix.docx", false);
    css::uno::Reference<css::util::XModifiable>(doc, css::uno::UNO_QUERY_THROW)->setModified(false);
    LibreOffice word(Options());
    ASSERT_TRUE(word.Connect().ok());
    ASSERT_TRUE(word.BindActiveDocument().ok());
    const css::uno::Reference<css::frame::XModel> model(doc, css::uno::UNO_QUERY_THROW);
    // The second «кот», in a bold run of its own.
    ASSERT_TRUE(word.SelectText(2, 6, 3).ok());
    const css::uno::Reference<css::view::XSelectionSupplier> view(model->getCurrentController(),
                                                                  css::uno::UNO_QUERY_THROW);
    const css::uno::Reference<css::container::XIndexAccess> ranges(view->getSelection(), css::uno::UNO_QUERY_THROW);
    ASSERT_EQ(ranges->getCount(), 1);
    EXPECT_EQ(Utf8(css::uno::Reference<css::text::XTextRange>(ranges->getByIndex(0), css::uno::UNO_QUERY_THROW)
                       ->getString()),
              "кот");
    // After the emoji (one code point, two UTF-16 units).
    ASSERT_TRUE(word.ReplaceText(2, 12, 3, u"три").ok());
    ASSERT_TRUE(word.ReplaceText(2, 6, 3, u"кит").ok());
    std::u16string text;
    ASSERT_TRUE(word.ParagraphText(2, &text).ok());
    EXPECT_EQ(Utf16ToUtf8(text), "кот и кит 😀 три");
    EXPECT_TRUE(css::uno::Reference<css::util::XModifiable>(doc, css::uno::UNO_QUERY_THROW)->isModified());
    EXPECT_FALSE(word.ReplaceText(3, 1, 1, u"x").ok());
    // One undo takes back one fix.
    const auto undo = css::uno::Reference<css::document::XUndoManagerSupplier>(doc, css::uno::UNO_QUERY_THROW)
                          ->getUndoManager();
    undo->undo();
    ASSERT_TRUE(word.ParagraphText(2, &text).ok());
    EXPECT_EQ(Utf16ToUtf8(text), "кот и кот 😀 три");
  } catch (const css::uno::Exception& e) {
    FAIL() << "office: " << Utf8(e.Message);
  }
}

// A field, a footnote anchor and tracked changes before a fragment: its
// comment still covers its characters, inside the office and call by call.
TEST_F(LibreOfficeTest, CommentsStepOverFieldsFootnotesAndTrackedChanges) {
  const std::string change_info = "<office:change-info><dc:creator>A</dc:creator><dc:date>2024-01-01T00:00:00</dc:date></office:change-info>";
  const std::string text =
      "<text:tracked-changes><text:changed-region text:id=\"c1\"><text:deletion>" + change_info +
      "<text:p>XX</text:p></text:deletion></text:changed-region><text:changed-region text:id=\"c2\"><text:insertion>" +
      change_info + "</text:insertion></text:changed-region></text:tracked-changes>" +
      R"(<text:p>см. <text:date text:fixed="true" text:date-value="2024-01-01">01.01.2024</text:date> стр0ка</text:p>)"
      R"(<text:p>слово<text:note text:id="n1" text:note-class="footnote"><text:note-citation>1</text:note-citation>)"
      R"(<text:note-body><text:p>сноска</text:p></text:note-body></text:note> втор0е</text:p>)"
      R"(<text:p>ста<text:change text:change-id="c1"/><text:change-start text:change-id="c2"/>р0е)"
      R"(<text:change-end text:change-id="c2"/> дел0</text:p>)";
  const std::vector<std::pair<int, std::string>> fragments = {{1, "стр0ка"}, {2, "втор0е"}, {3, "р0е"}, {3, "дел0"}};
  const auto code_points = [](std::string_view utf8) {
    return static_cast<int>(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
  };
  for (const bool in_office : {true, false}) {
    SCOPED_TRACE(in_office ? "inside the office" : "call by call");
    try {
      const auto doc = office->LoadWithoutView(test::MakeOdt(test::OdtContentXml(text)), "marks.odt", "writer8");
      ViewlessOffice word(doc, in_office ? office->context() : nullptr);
      ASSERT_TRUE(word.BindActiveDocument().ok());
      // Each fragment's place in the paragraph as the run reads it.
      std::vector<LineFinding> findings;
      std::vector<OfficeComment> want;
      for (const auto& [paragraph, fragment] : fragments) {
        std::u16string text;
        ASSERT_TRUE(word.ParagraphText(paragraph, &text).ok());
        const std::string utf8 = Utf16ToUtf8(text);
        const std::size_t at = utf8.find(fragment);
        ASSERT_NE(at, std::string::npos) << utf8;
        findings.push_back(At(paragraph, code_points(utf8.substr(0, at)) + 1, code_points(fragment)));
        want.push_back({"ЛУМЕК", "ЛУМЕК", CommentText(FindingKind::kDigitInsideWord), fragment});
      }
      int added = 0;
      const Status s = AnnotateOpenDocument(word, findings, &added);
      ASSERT_TRUE(s.ok()) << U(s.ToString());
      EXPECT_EQ(word.in_office(), in_office);
      // The script that ran there is gone from the office's own libraries.
      const auto libraries = ApplicationLibraries(office->context());
      EXPECT_TRUE(libraries->hasByName("Standard"));
      EXPECT_FALSE(libraries->hasByName("LumekComments"));
      std::sort(want.begin(), want.end());
      std::vector<std::string> got;
      for (const OfficeComment& c : Comments(doc)) got.push_back("[" + c.anchored + "] " + c.author);
      std::vector<std::string> expected;
      for (const OfficeComment& c : want) expected.push_back("[" + c.anchored + "] " + c.author);
      EXPECT_EQ(got, expected);
    } catch (const css::uno::Exception& e) {
      FAIL() << "office: " << Utf8(e.Message);
    }
  }
}

// A library of the script's name left by a run that died is replaced and
// removed; the user's own of that name stays, and the comments then go in
// call by call.
TEST_F(LibreOfficeTest, TheScriptLeavesTheOfficesOwnLibrariesAsTheyWere) {
  struct Case {
    const char* name;
    const char* module;
    const char* source;
    bool in_office;
  };
  const Case cases[] = {
      {"left by a run that died", "Comments", "Function AddComments(a)\nEnd Function\n", true},
      {"the user's own", "Mine", "Sub Main\nEnd Sub\n", false},
  };
  const auto libraries = ApplicationLibraries(office->context());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      css::uno::Reference<css::container::XNameContainer>(libraries->createLibrary("LumekComments"),
                                                          css::uno::UNO_QUERY_THROW)
          ->insertByName(rtl::OUString::createFromAscii(c.module),
                         css::uno::Any(rtl::OUString::createFromAscii(c.source)));
      const auto doc = office->LoadWithoutView(test::MakeDocx(test::DocxDocumentXml("<w:p><w:r><w:t>Гл0ва</w:t></w:r></w:p>")),
                                               "one.docx", "MS Word 2007 XML");
      ViewlessOffice word(doc, office->context());
      ASSERT_TRUE(word.BindActiveDocument().ok());
      int added = 0;
      const std::vector<LineFinding> findings = {At(1, 1, 5)};
      ASSERT_TRUE(AnnotateOpenDocument(word, findings, &added).ok());
      EXPECT_EQ(added, 1);
      EXPECT_EQ(word.in_office(), c.in_office);
      ASSERT_EQ(Comments(doc).size(), 1u);
      EXPECT_EQ(Comments(doc)[0].anchored, "Гл0ва");
      EXPECT_EQ(libraries->hasByName("LumekComments"), !c.in_office);
      if (libraries->hasByName("LumekComments")) {
        const css::uno::Reference<css::container::XNameAccess> modules(libraries->getByName("LumekComments"),
                                                                       css::uno::UNO_QUERY_THROW);
        EXPECT_TRUE(modules->hasByName(rtl::OUString::createFromAscii(c.module)));
        libraries->removeLibrary("LumekComments");
      }
    } catch (const css::uno::Exception& e) {
      FAIL() << "office: " << Utf8(e.Message);
    }
  }
}

// An office whose administrator switched macros off runs no script of
// ours: the comments go in call by call.
TEST_F(LibreOfficeTest, WithMacrosSwitchedOffTheCommentsGoInCallByCall) {
  try {
    const auto context = office->context();
    const css::uno::Reference<css::lang::XMultiServiceFactory> configuration(
        context->getServiceManager()->createInstanceWithContext("com.sun.star.configuration.ConfigurationProvider",
                                                                context),
        css::uno::UNO_QUERY_THROW);
    css::beans::PropertyValue path;
    path.Name = "nodepath";
    path.Value <<= rtl::OUString("/org.openoffice.Office.Common/Security/Scripting");
    css::uno::Sequence<css::uno::Any> node(1);
    node.getArray()[0] <<= path;
    const css::uno::Reference<css::container::XNameReplace> scripting(
        configuration->createInstanceWithArguments("com.sun.star.configuration.ConfigurationUpdateAccess", node),
        css::uno::UNO_QUERY_THROW);
    const auto switch_macros_off = [&](bool off) {
      scripting->replaceByName("DisableMacrosExecution", css::uno::Any(off));
      css::uno::Reference<css::util::XChangesBatch>(scripting, css::uno::UNO_QUERY_THROW)->commitChanges();
    };
    switch_macros_off(true);
    const auto doc = office->LoadWithoutView(
        test::MakeDocx(test::DocxDocumentXml("<w:p><w:r><w:t>Гл0ва</w:t></w:r></w:p>")), "off.docx", "MS Word 2007 XML");
    ViewlessOffice word(doc, context);
    ASSERT_TRUE(word.BindActiveDocument().ok());
    int added = 0;
    const std::vector<LineFinding> findings = {At(1, 1, 5)};
    const Status s = AnnotateOpenDocument(word, findings, &added);
    switch_macros_off(false);
    ASSERT_TRUE(s.ok()) << U(s.ToString());
    EXPECT_EQ(added, 1);
    EXPECT_FALSE(word.in_office());
    ASSERT_EQ(Comments(doc).size(), 1u);
    EXPECT_EQ(Comments(doc)[0].anchored, "Гл0ва");
  } catch (const css::uno::Exception& e) {
    FAIL() << "office: " << Utf8(e.Message);
  }
}

// The command line: --annotate puts one comment per finding of the run
// (as its JSON lists them), a second run leaves as many, the user's stays;
// --clear-annotations removes only the program's.
TEST_F(LibreOfficeTest, LumekCliAnnotatesTheOpenDocument) {
  if (!test::TestOffice::ShowsComments()) GTEST_SKIP() << "this office cannot show comments (a -nogui build)";
  const auto doc = office->Load(AnnotatedDocx(), "annotated.docx", false);
  const std::string folder = office->NewFolder();
  const std::string cli = std::string("'") + LUMEK_CLI + "' check --quiet --dict-dir '" + LUMEK_TESTDATA +
                          "/check/dict' --word --office-pipe " + office->pipe_name() + " ";
  std::size_t findings = 0;
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    std::string out;
    ASSERT_EQ(test::RunCommand(cli + "--report '" + folder + "r.doc' --format json --output '" + folder +
                                   "f.json' --annotate </dev/null",
                               &out),
              0);
    const std::string json = test::ReadFile(folder + "f.json");
    std::size_t count = 0;
    for (std::size_t at = json.find("\"type\":\"finding\""); at != std::string::npos;
         at = json.find("\"type\":\"finding\"", at + 1))
      ++count;
    if (pass == 1) findings = count;
    EXPECT_EQ(count, findings);
    EXPECT_GE(count, 4u);
    const std::vector<OfficeComment> comments = Comments(doc);
    EXPECT_EQ(comments.size(), findings + 1);
    EXPECT_EQ(std::count_if(comments.begin(), comments.end(), [](const OfficeComment& c) { return c.author == "Анна"; }), 1);
  }
  std::string out;
  ASSERT_EQ(test::RunCommand(cli + "--clear-annotations </dev/null", &out), 0);
  const std::vector<OfficeComment> left = Comments(doc);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].author, "Анна");
  EXPECT_EQ(left[0].anchored, "Гл0ва");
}

// A document with a footnote of two paragraphs and an endnote, each with a
// damage, in the formats the office reads; the body's damage apart.
const char kNotesOdf[] =
    R"(<text:p>Кот спит в д0ме.<text:note text:id="n1" text:note-class="footnote"><text:note-citation>1</text:note-citation>)"
    R"(<text:note-body><text:p>Первая строка.</text:p><text:p>Текст сн0ски.</text:p></text:note-body></text:note></text:p>)"
    R"(<text:p>Конец.<text:note text:id="n2" text:note-class="endnote"><text:note-citation>i</text:note-citation>)"
    R"(<text:note-body><text:p>Концевая зам0тка.</text:p></text:note-body></text:note></text:p>)";

std::string DocxWithNotes() {
  const std::string w = R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")";
  return test::MakeDocx(
      test::DocxDocumentXml(R"(<w:p><w:r><w:t>Кот спит в д0ме.</w:t></w:r><w:r><w:footnoteReference w:id="1"/></w:r></w:p>)"
                            R"(<w:p><w:r><w:t>Конец.</w:t></w:r><w:r><w:endnoteReference w:id="1"/></w:r></w:p>)"),
      {{"word/footnotes.xml",
        "<w:footnotes" + w + R"(><w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>)"
        R"(<w:footnote w:id="1"><w:p><w:r><w:t>Первая строка.</w:t></w:r></w:p><w:p><w:r><w:t>Текст сн0ски.</w:t></w:r></w:p>)"
        "</w:footnote></w:footnotes>"},
       {"word/endnotes.xml",
        "<w:endnotes" + w + R"(><w:endnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:endnote>)"
        R"(<w:endnote w:id="1"><w:p><w:r><w:t>Концевая зам0тка.</w:t></w:r></w:p></w:endnote></w:endnotes>)"}});
}

// The open document's notes are checked after its body as the same file's
// are: json places each finding in its note and paragraph, the report is
// the body's, and --annotate anchors the comment of a
// finding in a note on the note's own characters.
TEST_F(LibreOfficeTest, TheNotesOfTheOpenDocumentAreCheckedAsTheFilesAre) {
  struct Row {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"notes.odt", test::MakeOdt(test::OdtContentXml(kNotesOdf))},
      {"notes.fodt", test::MakeFlatOdt(kNotesOdf)},
      {"notes.docx", DocxWithNotes()},
  };
  const std::string cli = std::string("'") + LUMEK_CLI + "' check --quiet --dict-dir '" + LUMEK_TESTDATA +
                          "/check/dict' --format json ";
  // Each finding's fragment, part and paragraph, in order.
  const auto places = [](const std::string& json) {
    std::vector<std::string> out;
    std::istringstream lines(json);
    for (std::string line; std::getline(lines, line);) {
      const nlohmann::json j = nlohmann::json::parse(line);
      if (j["type"] != "finding") continue;
      out.push_back(j["fragment"].get<std::string>() + " " + j["part"].get<std::string>() + " " +
                    std::to_string(j["paragraph"].get<int>()));
    }
    return out;
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string folder = office->NewFolder();
    test::WriteFile(folder + r.name, r.bytes);
    std::string file_json;
    ASSERT_EQ(test::RunCommand(cli + "--report '" + folder + "file.doc' '" + folder + r.name + "'", &file_json), 0);
    const std::vector<std::string> expected = places(file_json);
    ASSERT_EQ(expected, (std::vector<std::string>{"д0м body 1", "н0с footnote 1 2", "м0т endnote 1 1"}));

    const auto doc = office->Load(r.bytes, r.name, false);
    const bool annotate = test::TestOffice::ShowsComments();
    std::string open_json;
    ASSERT_EQ(test::RunCommand(cli + "--word --office-pipe " + office->pipe_name() + " --report '" + folder +
                                   "open.doc'" + (annotate ? " --annotate" : "") + " </dev/null",
                               &open_json),
              0);
    EXPECT_EQ(places(open_json), expected) << open_json;
    // The report is the body's: nothing of the notes' text (the office's
    // body holds their citations, the file's does not).
    const std::string report = U(test::ReadFile(folder + "open.doc"));
    EXPECT_NE(report.find("д0ме"), std::string::npos) << report;
    for (const char* note_text : {"сн0ски", "зам0тка", "Первая", "Текст", "Концевая"})
      EXPECT_EQ(report.find(note_text), std::string::npos) << note_text << "\n" << report;
    if (annotate) {
      std::vector<std::string> anchored;
      for (const OfficeComment& c : Comments(doc)) anchored.push_back(c.anchored);
      EXPECT_EQ(anchored, (std::vector<std::string>{"д0м", "м0т", "н0с"}));
    }
    office->CloseAll();
  }
}

// An office built without its interface ends when a document's view would
// show a comment: the comments are refused with the reason, and the office
// and its document live on.
TEST_F(LibreOfficeTest, AnOfficeThatCannotShowCommentsKeepsRunning) {
  if (test::TestOffice::ShowsComments()) GTEST_SKIP() << "this office shows comments (a full build): nothing to refuse";
  try {
    // No comment of the user's: such an office could not even show it.
    const auto doc = office->Load(
        test::MakeDocx(test::DocxDocumentXml("<w:p><w:r><w:t>Гл0ва</w:t></w:r></w:p>")), "shown.docx", false);
    LibreOffice word(Options());
    ASSERT_TRUE(word.Connect().ok());
    ASSERT_TRUE(word.BindActiveDocument().ok());
    int added = -1;
    const std::vector<LineFinding> findings = {At(1, 1, 5)};
    const Status s = AnnotateOpenDocument(word, findings, &added);
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.message(), msg::kOfficeCannotShowComments.str());
    EXPECT_EQ(added, 0);
    std::this_thread::sleep_for(std::chrono::seconds(2));  // an abort would come from the office's own loop
    EXPECT_TRUE(Comments(doc).empty());
    int count = 0;
    ASSERT_TRUE(word.BindActiveDocument().ok());
    ASSERT_TRUE(word.ParagraphCount(&count).ok());
    EXPECT_GT(count, 0);
  } catch (const css::uno::Exception& e) {
    FAIL() << "office: " << Utf8(e.Message);
  }
}

// How long the comments of 2,000 findings take beside the run that found
// them (printed; the aim is at most three times the run): one finding in
// each paragraph of a document, and four in each of a quarter as many.
TEST_F(LibreOfficeTest, AnnotatingTwoThousandFindingsBesideTheRun) {
  struct Case {
    int paragraphs;
    const char* text;
  };
  for (const Case& c : {Case{2000, "Обычный текст документа, в котором встречается повтор в в одном месте."},
                        Case{500, "Гл0ва, перв0я, втор0я и трет0я строка текста"}}) {
    SCOPED_TRACE(c.text);
    std::string body;
    for (int i = 0; i < c.paragraphs; ++i) body += std::string("<w:p><w:r><w:t>") + c.text + "</w:t></w:r></w:p>";
    ViewlessOffice word(
        office->LoadWithoutView(test::MakeDocx(test::DocxDocumentXml(body)), "many.docx", "MS Word 2007 XML"),
        office->context());
    LineChecker checker(std::string(LUMEK_TESTDATA) + "/check/dict/");
    test::FakeObserver host;
    FindingCollector collector(host);
    test::MemorySink report;
    CheckRun run(checker, report);
    run.SetOfficeApp(&word);
    RunOptions options;
    options.source_kind = SourceKind::kOpenDocument;
    const auto started = std::chrono::steady_clock::now();
    const RunResult result = run.Run(options, collector);
    const auto ran = std::chrono::steady_clock::now();
    ASSERT_EQ(result.outcome, RunOutcome::kFinished);
    ASSERT_GE(collector.findings().size(), 2000u);
    int added = 0;
    const Status s = AnnotateOpenDocument(word, collector.findings(), &added);
    const auto annotated = std::chrono::steady_clock::now();
    ASSERT_TRUE(s.ok()) << U(s.ToString());
    EXPECT_EQ(added, static_cast<int>(collector.findings().size()));
    EXPECT_TRUE(word.in_office());
    const double run_seconds = std::chrono::duration<double>(ran - started).count();
    const double annotate_seconds = std::chrono::duration<double>(annotated - ran).count();
    std::printf("%zu findings in %d paragraphs: run %.2f s, comments %.2f s (%.1f times)\n",
                collector.findings().size(), c.paragraphs, run_seconds, annotate_seconds,
                annotate_seconds / run_seconds);
    const std::string key = std::to_string(c.paragraphs) + "_paragraphs_";
    RecordProperty(key + "run_seconds", std::to_string(run_seconds));
    RecordProperty(key + "annotate_seconds", std::to_string(annotate_seconds));
  }
}

}  // namespace
}  // namespace lumek
