#include "app/terminal_question.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/messages.h"

namespace lumek::cli {
namespace {

TEST(TerminalQuestionTest, OkAnswersRetryAnythingElseCancels) {
  struct Row {
    const char* input;
    bool ok;
  } rows[] = {
      {"ok\n", true},  {"OK\n", true},    {" Ok \r\n", true}, {"y\n", true},     {"yes", true},
      {"да\n", true},  {"Д\n", true},     {"\n", false},      {"", false},       {"o\n", false},
      {"no\n", false}, {"отмена\n", false}, {"okay\n", false}, {"ok ok\n", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.input);
    std::istringstream in(r.input);
    std::ostringstream out;
    EXPECT_EQ(AskOnTerminal(in, out, msg::kPauseCaption, msg::kPauseText), r.ok);
  }
}

TEST(TerminalQuestionTest, ShowsTheCaptionAndEverySentenceOnItsOwnLine) {
  std::istringstream in("\n");
  std::ostringstream out;
  AskOnTerminal(in, out, msg::kPauseCaption, msg::kPauseText);
  EXPECT_EQ(out.str(),
            "Пауза: Не удалось получить строку текста из Word'а.\n\n"
            "Возможно, открыто окно диалога или изменился текущий документ.\n\n"
            "Во время проверки работать в Word'е нежелательно.\n\n"
            "Нажмите OK, чтобы попробовать получить строку еще раз.\n"
            "Нажмите Отмена, чтобы остановить проверку.\n"
            "OK или Отмена? [ok/Enter = Отмена] ");
}

}  // namespace
}  // namespace lumek::cli
