#include "ui/shell/contact.h"

#include <gtest/gtest.h>

#include "tests/test_util.h"

namespace lumek {
namespace {

using test::U;
using test::W;

TEST(BuildMailtoAddressTest, NamesTheProgramAndVersionInSubjectAndBody) {
  ContactSettings c;
  c.ContactDisplayName = W("Иван Петрович Сидоров");
  c.ContactFirstName = W("Иван");
  c.ContactMailAddress = "ivan@example.org";
  const std::string got = BuildMailtoAddress(c, c.ContactMailAddress, "2.310");
  EXPECT_EQ(U(got),
            "mailto:Иван%20Петрович%20Сидоров%20<ivan@example.org>"
            "?subject=О%20программе%20ЛУМЕК%202.310"
            "&body=Здравствуйте,%20Иван!%0D%0A"
            "Использую%20вашу%20программу%20ЛУМЕК%20версии%202.310%0D%0A%0D%0A");
}

TEST(BuildMailtoAddressTest, EmptySettingsStillGiveAWellFormedAddress) {
  EXPECT_EQ(U(BuildMailtoAddress({}, "", "1.23")),
            "mailto:%20<>?subject=О%20программе%20ЛУМЕК%201.23"
            "&body=Здравствуйте,%20!%0D%0AИспользую%20вашу%20программу%20ЛУМЕК%20версии%201.23"
            "%0D%0A%0D%0A");
}

TEST(BuildWebAddressTest, SchemeAndTrailingSlash) {
  EXPECT_EQ(BuildWebAddress("example.org/lumek"), "http://example.org/lumek/");
}

TEST(AboutTextTest, LinesSeparatedByCarriageReturns) {
  EXPECT_EQ(U(AboutText("2.310", "ivan@example.org", "example.org")),
            "ЛУМЕК 2.310 от 30.04.2009\r\rПроверка текстов на наличие опечаток.\r"
            "Вычитка после OCR.\r\rПочта: ivan@example.org\rСайт: example.org");
  // Without contact settings the text ends with the purpose lines.
  EXPECT_EQ(U(AboutText("0.10", "", "")),
            "ЛУМЕК 0.10 от 30.04.2009\r\rПроверка текстов на наличие опечаток.\rВычитка после OCR.");
  EXPECT_EQ(U(AboutText("0.10", "", "example.org")),
            "ЛУМЕК 0.10 от 30.04.2009\r\rПроверка текстов на наличие опечаток.\rВычитка после OCR."
            "\r\rСайт: example.org");
}

}  // namespace
}  // namespace lumek
