#include "run/office_document_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/messages.h"
#include "tests/fake_office_app.h"
#include "tests/scripted_retry.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::FakeOfficeApp;
using test::ScriptedRetry;
using test::U;
using test::W;

std::vector<std::string> ReadAll(OfficeDocumentSource& source) {
  std::vector<std::string> lines;
  std::string line;
  while (source.Next(&line)) lines.push_back(U(line));
  return lines;
}

TEST(OfficeDocumentSourceTest, DeliversEachParagraphWithoutItsFinalCr) {
  FakeOfficeApp word;
  word.paragraphs = {u"Первый абзац\r", u"\r", u"строка\vи ещё\tодна\r", u"без CR",
                     u"CR внутри\rостаётся", u"два CR\r\r", u"✓ € 😀\r", u""};
  ScriptedRetry host;
  OfficeDocumentSource source(word, std::ref(host));
  std::int64_t count = -1;
  ASSERT_TRUE(source.Open(&count).ok());
  EXPECT_EQ(count, 8);
  EXPECT_EQ(ReadAll(source), (std::vector<std::string>{"Первый абзац", "", "строка\vи ещё\tодна", "без CR",
                                                        "CR внутри\rостаётся", "два CR\r", "\uFFFD € \uFFFD", ""}));  // U+FFFD: the stand-in shown
  EXPECT_TRUE(host.questions.empty());
  // Each paragraph asked for once, by number, after the count taken at open.
  EXPECT_EQ(word.calls, (std::vector<std::string>{"connect", "bind", "count", "text 1", "text 2", "text 3",
                                                  "text 4", "text 5", "text 6", "text 7", "text 8"}));
}

// Each paragraph is the body's, numbered as read.
TEST(OfficeDocumentSourceTest, EachParagraphIsTheBodysByItsNumber) {
  FakeOfficeApp word;
  word.paragraphs = {u"один\r", u"два\r", u"три\r"};
  ScriptedRetry host;
  OfficeDocumentSource source(word, std::ref(host));
  std::int64_t count = -1;
  ASSERT_TRUE(source.Open(&count).ok());
  std::string line;
  for (std::int64_t n = 1; source.Next(&line); ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(source.Origin().division, "body");
    EXPECT_EQ(source.Origin().paragraph, n);
  }
}

// The document a run checks: the first open one that is not the program's
// own (its report, the copies handed to the desktop, its data folder).
TEST(OfficeDocumentSourceTest, PassesOverTheProgramsOwnFiles) {
  const std::string data = test::MakeTempFolder() + "LUMEK/";
  const std::string user = test::MakeTempFolder();
  std::string ignored;
  ASSERT_EQ(test::RunCommand("mkdir -p '" + data + "shown' && ln -s '" + data + "Report.doc' '" + user +
                                 "link.doc'",
                             &ignored),
            0);
  test::WriteFile(data + "Report.doc", "report");
  const OwnFiles own{data + "Report.doc", data};
  const OwnFiles elsewhere{user + "r.doc", data};  // --report in the user's folder
  struct Row {
    const char* name;
    OwnFiles own;
    std::vector<OfficeDocument> documents;
    std::string bound;  // the call made, or empty when none
    std::string named;  // Name(), or the failure
  } rows[] = {
      {"the report's copy in front", own,
       {{data + "shown/Report-3.txt", "Report-3.txt"}, {user + "book.docx", "book.docx"}}, "bind 1", user + "book.docx"},
      {"the report itself in front", own, {{data + "Report.doc", "Report.doc"}, {"", "Безымянный 1"}}, "bind 1",
       "Безымянный 1"},
      {"the report by another name", own, {{user + "link.doc", "link.doc"}, {user + "b.odt", "b.odt"}}, "bind 1",
       user + "b.odt"},
      {"a copy of an earlier version beside the report", elsewhere,
       {{user + "r.txt", "r.txt"}, {user + "r.utf-8.txt", "r.utf-8.txt"}, {user + "notes.txt", "notes.txt"}},
       "bind 2", user + "notes.txt"},
      {"the user's document in front", own, {{user + "a.docx", "a.docx"}, {data + "Report.txt", "Report.txt"}},
       "bind 0", user + "a.docx"},
      {"only the program's files", own, {{data + "shown/Report-1.txt", "Report-1.txt"}, {data + "Report.txt", "Report.txt"}},
       "", U(msg::kOnlyOwnFilesOpen.str())},
      {"an office that names no document", own, {}, "bind", "-"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeOfficeApp word;
    word.paragraphs = {u"текст\r"};
    word.documents = row.documents;
    OfficeDocumentSource source(word, nullptr, row.own);
    std::int64_t count = -1;
    const Status s = source.Open(&count);
    if (row.bound.empty()) {
      EXPECT_FALSE(s.ok());
      EXPECT_EQ(U(s.message()), row.named);
      EXPECT_EQ(std::count_if(word.calls.begin(), word.calls.end(),
                              [](const std::string& c) { return c.rfind("bind", 0) == 0; }),
                0);
      continue;
    }
    ASSERT_TRUE(s.ok()) << U(s.message());
    EXPECT_EQ(word.calls, (std::vector<std::string>{"connect", row.bound, "count"}));
    EXPECT_EQ(source.Name(), row.named);
  }
}

TEST(OfficeDocumentSourceTest, TheCountTakenAtOpenBoundsTheRun) {
  FakeOfficeApp word;
  word.paragraphs = {u"a\r", u"b\r"};
  ScriptedRetry host;
  OfficeDocumentSource source(word, std::ref(host));
  std::int64_t count = -1;
  ASSERT_TRUE(source.Open(&count).ok());
  word.paragraphs.push_back(u"added later\r");
  EXPECT_EQ(ReadAll(source), (std::vector<std::string>{"a", "b"}));

  word.paragraphs.clear();
  ASSERT_TRUE(source.Open(&count).ok());
  EXPECT_EQ(count, 0);
  std::string line;
  EXPECT_FALSE(source.Next(&line));
  EXPECT_EQ(word.calls.back(), "count");
}

TEST(OfficeDocumentSourceTest, OpenReportsTheFirstFailingCall) {
  struct Row {
    const char* name;
    std::string connect_error, bind_error;
    std::vector<std::string> calls;
  } rows[] = {
      {"cannot connect", "no office", "", {"connect"}},
      {"no document", "", W("Нет открытого документа"), {"connect", "bind"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    FakeOfficeApp word;
    word.paragraphs = {u"a\r"};
    word.connect_error = r.connect_error;
    word.bind_error = r.bind_error;
    ScriptedRetry host;
    OfficeDocumentSource source(word, std::ref(host));
    std::int64_t count = -1;
    const Status opened = source.Open(&count);
    EXPECT_FALSE(opened.ok());
    EXPECT_EQ(opened.message(), r.connect_error + r.bind_error);
    EXPECT_EQ(word.calls, r.calls);
    std::string line;
    EXPECT_FALSE(source.Next(&line));
    EXPECT_EQ(word.calls.size(), r.calls.size());
  }
}

TEST(OfficeDocumentSourceTest, FailedReadAsksPauseAndOkRetriesTheSameParagraph) {
  FakeOfficeApp word;
  word.paragraphs = {u"один\r", u"два\r", u"три\r"};
  ScriptedRetry host;
  OfficeDocumentSource source(word, std::ref(host));
  std::int64_t count = 0;
  ASSERT_TRUE(source.Open(&count).ok());
  std::string line;
  ASSERT_TRUE(source.Next(&line));
  word.failing_reads = 2;
  host.answers = {true, true};
  ASSERT_TRUE(source.Next(&line));
  EXPECT_EQ(U(line), "два");
  ASSERT_TRUE(source.Next(&line));
  EXPECT_EQ(U(line), "три");
  EXPECT_FALSE(source.Next(&line));
  EXPECT_EQ(word.calls, (std::vector<std::string>{"connect", "bind", "count", "text 1", "text 2", "text 2",
                                                  "text 2", "text 3"}));
  const std::string expected_question =
      "Пауза|Не удалось получить строку текста из Word'а.\r\r"
      "Возможно, открыто окно диалога или изменился текущий документ.\r\r"
      "Во время проверки работать в Word'е нежелательно.\r\r"
      "Нажмите OK, чтобы попробовать получить строку еще раз.\r"
      "Нажмите Отмена, чтобы остановить проверку.";
  ASSERT_EQ(host.questions.size(), 2u);
  EXPECT_EQ(host.questions[0], W(expected_question));
  EXPECT_EQ(host.questions[1], W(expected_question));
}

TEST(OfficeDocumentSourceTest, CancelEndsTheSourceForGood) {
  FakeOfficeApp word;
  word.paragraphs = {u"один\r", u"два\r", u"три\r"};
  ScriptedRetry host;
  OfficeDocumentSource source(word, std::ref(host));
  std::int64_t count = 0;
  ASSERT_TRUE(source.Open(&count).ok());
  std::string line;
  ASSERT_TRUE(source.Next(&line));
  word.failing_reads = 5;
  host.answers = {true, false};
  EXPECT_FALSE(source.Next(&line));
  EXPECT_EQ(host.questions.size(), 2u);
  const std::size_t calls = word.calls.size();
  EXPECT_FALSE(source.Next(&line));
  EXPECT_EQ(word.calls.size(), calls);
  EXPECT_EQ(host.questions.size(), 2u);
}

}  // namespace
}  // namespace lumek
