// Windows-1251 text primitives: the case table, the character classes,
// a 256-bit character set, and conversion to and from UTF-8 at the edges.
// All text inside the engine is Windows-1251 bytes in std::string.
#ifndef LUMEK_SUPPORT_CP1251_H_
#define LUMEK_SUPPORT_CP1251_H_

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumek {

inline constexpr unsigned char kCapitalYo = 0xA8;  // Ё
inline constexpr unsigned char kSmallYo = 0xB8;    // ё

inline constexpr unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

inline constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline constexpr bool IsLatin(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// The Latin capitals of Roman numerals: C, D, I, L, M, V, X.
inline constexpr bool IsRomanLetter(char c) {
  return c == 'C' || c == 'D' || c == 'I' || c == 'L' || c == 'M' || c == 'V' || c == 'X';
}
// Ё, ё and А..я.
inline constexpr bool IsCyrillic(char c) {
  const unsigned char b = Byte(c);
  return b == kCapitalYo || b == kSmallYo || b >= 0xC0;
}
inline constexpr bool IsCyrillicCapital(char c) {
  const unsigned char b = Byte(c);
  return b == kCapitalYo || (b >= 0xC0 && b <= 0xDF);
}
inline constexpr bool IsCyrillicSmall(char c) {
  const unsigned char b = Byte(c);
  return b == kSmallYo || b >= 0xE0;
}

// The case table: A..Z/a..z, А..Я/а..я, Ё/ё map onto each other; every
// other character maps onto itself.
inline constexpr char ToLower(char c) {
  const unsigned char b = Byte(c);
  if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF)) return static_cast<char>(b + 0x20);
  if (b == kCapitalYo) return static_cast<char>(kSmallYo);
  return c;
}
inline constexpr char ToUpper(char c) {
  const unsigned char b = Byte(c);
  if ((b >= 'a' && b <= 'z') || b >= 0xE0) return static_cast<char>(b - 0x20);
  if (b == kSmallYo) return static_cast<char>(kCapitalYo);
  return c;
}
std::string LowerCase(std::string_view s);

// Only A..Z folded: for keys and names that are ASCII by nature (ini keys,
// version-block paths), where Cyrillic must not be folded.
inline constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
inline constexpr bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// A set of 8-bit characters.
class CharSet {
 public:
  constexpr CharSet() = default;
  // Every byte of `chars` is a member.
  explicit CharSet(std::string_view chars) { AddAll(chars); }

  static CharSet Range(unsigned char first, unsigned char last) {
    CharSet s;
    for (unsigned c = first; c <= last; ++c) s.bits_.set(c);
    return s;
  }

  bool Contains(char c) const { return bits_.test(Byte(c)); }
  void Add(char c) { bits_.set(Byte(c)); }
  void AddAll(std::string_view chars) {
    for (char c : chars) bits_[Byte(c)] = true;  // a byte is always in range
  }
  void AddSet(const CharSet& other) { bits_ |= other.bits_; }
  // Whether every member of `other` is one of this set's.
  bool ContainsAll(const CharSet& other) const { return (bits_ & other.bits_) == other.bits_; }
  bool Empty() const { return bits_.none(); }
  // The members in ascending code order, one byte each.
  std::string Members() const;

  friend bool operator==(const CharSet&, const CharSet&) = default;

 private:
  std::bitset<256> bits_;
};

// The characters met in many texts, as a CharSet at the end: a byte a
// character, so that adding a long text costs one store per character
// (the set's bits would make each wait for the one before).
class CharTally {
 public:
  void AddAll(std::string_view chars) {
    for (char c : chars) met_[Byte(c)] = 1;
  }
  CharSet ToSet() const {
    CharSet set;
    for (unsigned c = 0; c < met_.size(); ++c)
      if (met_[c] != 0) set.Add(static_cast<char>(c));
    return set;
  }

 private:
  std::array<unsigned char, 256> met_{};
};

// Removes characters of code 32 or less from both ends.
std::string_view TrimControl(std::string_view s);
// The last n characters, or the whole string when it is shorter.
std::string RightStr(std::string_view s, std::size_t n);
// Replaces every occurrence of `from` (non-empty) by `to`, scanning left to right.
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);

// Conversion at the edges. Characters Windows-1251 lacks, and each broken
// UTF-8 sequence, become '?'; the unassigned code 0x98 becomes U+FFFD.
std::string Utf8ToCp1251(std::string_view utf8);
std::string Cp1251ToUtf8(std::string_view cp1251);
// UTF-16 (a word processor's text) to Windows-1251; a character it lacks,
// a surrogate pair or a lone surrogate becomes one '?'.
std::string Utf16ToCp1251(std::u16string_view utf16);

// The Unicode code point of a Windows-1251 byte (0 for the one unassigned code, 0x98).
char32_t Cp1251ToUnicode(unsigned char b);

namespace internal {
inline constexpr std::array<char16_t, 64> kHighHalf80 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

constexpr int UnicodeToCp1251(char32_t u) {
  if (u < 0x80) return static_cast<int>(u);
  if (u >= 0x0410 && u <= 0x044F) return static_cast<int>(u - 0x0410 + 0xC0);
  for (int i = 0; i < 64; ++i)
    if (kHighHalf80[i] != 0 && kHighHalf80[i] == u) return 0x80 + i;
  return -1;
}
}  // namespace internal

// A Windows-1251 string made at compile time from a UTF-8 literal, so that
// the system's Russian texts stay readable in the source.
template <std::size_t N>
struct W1251Literal {
  char data[N] = {};
  std::size_t size = 0;
  constexpr std::string_view view() const { return {data, size}; }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }
};

template <std::size_t N>
consteval W1251Literal<N> W1251(const char (&utf8)[N]) {
  W1251Literal<N> out;
  std::size_t i = 0;
  while (i + 1 < N) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    char32_t u = 0;
    int extra = 0;
    if (b < 0x80) { u = b; }
    else if ((b & 0xE0) == 0xC0) { u = b & 0x1F; extra = 1; }
    else if ((b & 0xF0) == 0xE0) { u = b & 0x0F; extra = 2; }
    else { u = b & 0x07; extra = 3; }
    for (int k = 1; k <= extra; ++k) u = (u << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += 1 + extra;
    const int code = internal::UnicodeToCp1251(u);
    if (code < 0) throw "character outside Windows-1251";  // fails the constant evaluation
    out.data[out.size++] = static_cast<char>(code);
  }
  return out;
}

}  // namespace lumek

#endif  // LUMEK_SUPPORT_CP1251_H_
