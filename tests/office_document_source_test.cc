#include "run/office_document_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
