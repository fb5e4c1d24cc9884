// The form of a Russian noun after a count.
#include "support/plural.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace lumek {
namespace {

TEST(PluralForm, EachCountTakesItsForm) {
  const struct {
    std::int64_t count;
    const char* text;
  } rows[] = {
      {0, "0 строк"},     {1, "1 строка"},    {2, "2 строки"},     {5, "5 строк"},
      {11, "11 строк"},   {12, "12 строк"},   {14, "14 строк"},    {21, "21 строка"},
      {22, "22 строки"},  {25, "25 строк"},   {101, "101 строка"}, {111, "111 строк"},
      {-21, "-21 строка"}, {1000000004, "1000000004 строки"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.count);
    EXPECT_EQ(CountText(r.count, "строка", "строки", "строк"), r.text);
  }
}

}  // namespace
}  // namespace lumek
