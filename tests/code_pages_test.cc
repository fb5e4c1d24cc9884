// The 8-bit code pages against an independent source: every upper code
// (0x80..0xFF) of each, decoded by our tables and by the C library's iconv
// at test time, and back.
#include <gtest/gtest.h>

#include <iconv.h>

#include <functional>
#include <sstream>
#include <string>

#include "support/cp1251.h"
#include "support/text_encoding.h"

namespace lumek {
namespace {

// `bytes` converted by iconv from `from` to `to`; false when iconv cannot
// convert them (a code the code page leaves unassigned).
bool Iconv(const char* from, const char* to, const std::string& bytes, std::string* out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv cannot convert " << from << " to " << to;
    return false;
  }
  std::string in = bytes;
  char buffer[16];
  char* in_ptr = in.data();
  std::size_t in_left = in.size();
  char* out_ptr = buffer;
  std::size_t out_left = sizeof buffer;
  const std::size_t done = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1) || in_left != 0) return false;
  out->assign(buffer, static_cast<std::size_t>(out_ptr - buffer));
  return true;
}

// The bytes in `encoding` as the text source's decoder gives them, in UTF-8.
std::string Decoded(const std::string& bytes, TextEncoding encoding) {
  std::stringbuf raw(bytes);
  DecodingBuffer decoder(raw, encoding);
  std::istream in(&decoder);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string Hex(int b) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", b);
  return text;
}

TEST(CodePages, EveryUpperCodeIsTheCharacterIconvGivesAndBack) {
  struct Page {
    const char* name;
    const char* iconv_name;
    std::function<std::string(const std::string&)> to_utf8;
    // Null where the program never writes the code page.
    std::function<std::string(const std::string&)> from_utf8;
  };
  const auto line_to_cp1251 = [](const std::string& utf8) {
    std::string cp1251, normalized;
    Utf8LineToCp1251(utf8, &cp1251, &normalized);
    return cp1251;
  };
  const Page pages[] = {
      {"Windows-1251, edge conversion", "CP1251", [](const std::string& b) { return Cp1251ToUtf8(b); },
       [](const std::string& u) { return Utf8ToCp1251(u); }},
      {"Windows-1251, text lines", "CP1251", [](const std::string& b) { return Cp1251ToUtf8(b); }, line_to_cp1251},
      {"KOI8-R", "KOI8-R", [](const std::string& b) { return Decoded(b, TextEncoding::kKoi8r); }, nullptr},
  };
  for (const Page& page : pages) {
    SCOPED_TRACE(page.name);
    int assigned = 0;
    for (int b = 0x80; b <= 0xFF; ++b) {
      SCOPED_TRACE(Hex(b));
      const std::string byte(1, static_cast<char>(b));
      std::string utf8;
      if (!Iconv(page.iconv_name, "UTF-8", byte, &utf8)) {
        // Unassigned (Windows-1251's 0x98): the replacement character in,
        // and nothing of Unicode comes back as this code.
        EXPECT_EQ(page.to_utf8(byte), "\xEF\xBF\xBD");
        EXPECT_EQ(Cp1251ToUnicode(static_cast<unsigned char>(b)), U'\0');
        continue;
      }
      ++assigned;
      EXPECT_EQ(page.to_utf8(byte), utf8);
      if (page.from_utf8) {
        EXPECT_EQ(page.from_utf8(utf8), byte);
      }
      // The reverse of iconv gives the code back, so the page has each
      // character once.
      std::string again;
      EXPECT_TRUE(Iconv("UTF-8", page.iconv_name, utf8, &again) && again == byte);
    }
    EXPECT_GE(assigned, 127);
  }
}

}  // namespace
}  // namespace lumek
