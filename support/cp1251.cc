#include "support/cp1251.h"

namespace lumek {

std::string LowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ToLower(c);
  return out;
}

std::string CharSet::Members() const {
  std::string out;
  for (unsigned c = 0; c < 256; ++c)
    if (bits_.test(c)) out.push_back(static_cast<char>(c));
  return out;
}

std::string_view TrimControl(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && Byte(s[b]) <= 32) ++b;
  while (e > b && Byte(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

std::string RightStr(std::string_view s, std::size_t n) {
  return std::string(s.size() <= n ? s : s.substr(s.size() - n));
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  while (true) {
    const std::size_t hit = s.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(s, pos, hit - pos);
    out.append(to);
    pos = hit + from.size();
  }
  out.append(s, pos, std::string_view::npos);
  return out;
}

char32_t Cp1251ToUnicode(unsigned char b) {
  if (b < 0x80) return b;
  if (b >= 0xC0) return 0x0410 + (b - 0xC0);
  return internal::kHighHalf80[b - 0x80];
}

std::string Cp1251ToUtf8(std::string_view cp1251) {
  std::string out;
  out.reserve(cp1251.size() * 2);
  for (char c : cp1251) {
    char32_t u = Cp1251ToUnicode(Byte(c));
    if (u == 0 && c != '\0') u = 0xFFFD;  // 0x98, the unassigned code
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (u >> 6)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (u >> 12)));
      out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
  }
  return out;
}

std::string Utf8ToCp1251(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char b = Byte(utf8[i]);
    char32_t u = 0;
    int extra = 0;
    if (b < 0x80) { u = b; }
    else if ((b & 0xE0) == 0xC0) { u = b & 0x1F; extra = 1; }
    else if ((b & 0xF0) == 0xE0) { u = b & 0x0F; extra = 2; }
    else if ((b & 0xF8) == 0xF0) { u = b & 0x07; extra = 3; }
    else { out.push_back('?'); ++i; continue; }  // stray continuation byte
    // A sequence cut short (by the end or by a byte that does not continue
    // it) becomes one '?'; the byte that cut it is read again.
    int k = 1;
    for (; k <= extra && i + k < utf8.size(); ++k) {
      const unsigned char cb = Byte(utf8[i + k]);
      if ((cb & 0xC0) != 0x80) break;
      u = (u << 6) | (cb & 0x3F);
    }
    if (k <= extra) {
      out.push_back('?');
      i += static_cast<std::size_t>(k);
      continue;
    }
    i += 1 + extra;
    const int code = internal::UnicodeToCp1251(u);
    out.push_back(code < 0 ? '?' : static_cast<char>(code));
  }
  return out;
}

std::string Utf16ToCp1251(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t u = utf16[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      ++i;  // a pair is one character, never in Windows-1251
      out.push_back('?');
      continue;
    }
    const int code = internal::UnicodeToCp1251(u);
    out.push_back(code < 0 ? '?' : static_cast<char>(code));
  }
  return out;
}

}  // namespace lumek
