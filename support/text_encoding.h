// Texts in other encodings than Windows-1251: which encoding a text is in,
// and its lines made into the Windows-1251 bytes the engine works on.
//
// Detection: a UTF-8 BOM, a UTF-16 LE or BE BOM; otherwise a text whose
// non-ASCII bytes all form valid UTF-8 is UTF-8; any other is Windows-1251
// (an ASCII text reads the same either way) unless its letter statistics
// say clearly that it is KOI8-R or CP866 (DetectCyrillicEncoding).
//
// A character Windows-1251 cannot hold becomes one kStandIn byte: 0x98, the
// one code Windows-1251 leaves unassigned. No rule knows it (it is no
// letter, digit, bracket, quote, sentence end or word separator of any
// list, and no shipped dictionary entry holds it), so it counts as one
// character that is not a letter; reports write it as '?'.
#ifndef LUMEK_SUPPORT_TEXT_ENCODING_H_
#define LUMEK_SUPPORT_TEXT_ENCODING_H_

#include <cstddef>
#include <cstdint>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace lumek {

inline constexpr char kStandIn = '\x98';

enum class TextEncoding {
  kAuto,     // detected
  kUtf8,
  kCp1251,   // Windows-1251, the engine's own
  kUtf16,    // UTF-16 by its BOM; little-endian without one
  kUtf16Le,
  kUtf16Be,
  kKoi8r,
  kCp866,    // the DOS code page
};

// "auto", "utf-8", "cp1251", "utf-16", "koi8-r", "cp866" (ASCII case
// ignored; also "utf8", "windows-1251", "utf-16le", "utf-16be", "koi8r",
// "ibm866"). False for any other name.
bool ParseTextEncoding(std::string_view name, TextEncoding* encoding);
// The name ParseTextEncoding takes for it ("utf-8" ...).
std::string_view TextEncodingName(TextEncoding encoding);

// The encoding a BOM at the start of `head` names (kUtf8, kUtf16Le,
// kUtf16Be) and the BOM's length in *bom; kAuto and 0 without one.
TextEncoding EncodingOfBom(std::string_view head, std::size_t* bom);

// Checks UTF-8 fed in pieces: a sequence may be split between pieces.
// Overlong forms, surrogates and code points above U+10FFFF are invalid.
class Utf8Validator {
 public:
  void Feed(std::string_view bytes);
  // The text ended: a sequence still open is invalid.
  void Finish();
  bool valid() const { return !invalid_; }
  // The 0-based byte offset of the first invalid sequence's first byte.
  std::uint64_t first_invalid() const { return first_invalid_; }
  bool saw_non_ascii() const { return non_ascii_; }

 private:
  std::uint64_t offset_ = 0;       // bytes fed so far
  std::uint64_t sequence_start_ = 0;
  int needed_ = 0;                 // continuation bytes still due
  unsigned char lower_ = 0x80, upper_ = 0xBF;  // the range of the next one
  bool invalid_ = false;
  bool non_ascii_ = false;
  std::uint64_t first_invalid_ = 0;
};

// A UTF-8 line (valid; a broken sequence becomes one stand-in) in Unicode
// normalisation form C, in *normalized, and in Windows-1251 in *cp1251:
// one byte per character, the characters Windows-1251 lacks as kStandIn.
// So byte i of *cp1251 is character i of *normalized.
void Utf8LineToCp1251(std::string_view utf8, std::string* cp1251, std::string* normalized);

// Where each character of the line Utf8LineToCp1251 makes of `utf8` begins
// among the code points of `utf8` (0-based), then one more entry: their
// count. Form C may join a letter and the marks after it into one character.
std::vector<std::size_t> CharacterStarts(std::string_view utf8);

// UTF-16 in UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

// The text with every kStandIn as '?', for a report of Windows-1251 text.
std::string StandInsAsQuestionMarks(std::string_view cp1251);

// How many times each byte value occurs in a text, for
// DetectCyrillicEncoding; fed in pieces.
class ByteCounts {
 public:
  void Feed(std::string_view bytes) {
    for (const char c : bytes) ++counts_[static_cast<unsigned char>(c)];
  }
  std::uint64_t count(unsigned char b) const { return counts_[b]; }

 private:
  std::uint64_t counts_[256] = {};
};

// The Cyrillic letters a text must have, read in KOI8-R or CP866, before
// DetectCyrillicEncoding leaves Windows-1251 for that encoding.
inline constexpr std::uint64_t kDetectionLetters = 32;

// The encoding of a text that is neither ASCII nor UTF-8: kCp1251, kKoi8r
// or kCp866. Each reading of the upper bytes is scored by how likely its
// characters are in Russian text (the frequency of each letter, case
// ignored; typographic marks rare; box drawing and other signs very rare).
// Windows-1251 is left only for a reading with kDetectionLetters letters
// or more whose score is higher by 0.3 nats a letter: short texts, and
// texts whose readings score alike (a few capitals, runs of few letters),
// stay Windows-1251.
TextEncoding DetectCyrillicEncoding(const ByteCounts& counts);

// The text in an 8-bit encoding (kCp1251, kKoi8r, kCp866) as UTF-8;
// Windows-1251's unassigned 0x98 becomes U+FFFD.
std::string EightBitToUtf8(std::string_view bytes, TextEncoding encoding);

// A whole text (a small file's bytes) detected as a text file is (a BOM,
// else valid UTF-8, else DetectCyrillicEncoding): its encoding in
// *encoding, and in *text the text without its BOM, in UTF-8 or, when
// *encoding is kCp1251, its own Windows-1251 bytes. False when a UTF-8 BOM
// stands before bytes that are not UTF-8, with the offset of the first
// invalid byte in *invalid_at.
bool DecodeWholeText(std::string_view bytes, TextEncoding* encoding, std::string* text, std::uint64_t* invalid_at);

// UTF-8 in an 8-bit encoding (kKoi8r, kCp866, kCp1251); a character the
// encoding lacks becomes '?'.
std::string Utf8ToEightBit(std::string_view utf8, TextEncoding encoding);

// A stream buffer that reads UTF-16 (LE or BE), KOI8-R or CP866 from another
// and gives it as UTF-8; an unpaired surrogate becomes U+FFFD, an odd last
// byte is dropped.
class DecodingBuffer : public std::streambuf {
 public:
  // `raw` outlives the buffer; `encoding` is kUtf16Le, kUtf16Be, kKoi8r or
  // kCp866.
  DecodingBuffer(std::streambuf& raw, TextEncoding encoding);

 protected:
  int_type underflow() override;

 private:
  void Put(char32_t u);

  std::streambuf& raw_;
  TextEncoding encoding_;
  std::vector<char> in_;
  std::size_t carry_ = 0;  // bytes of in_ kept from the last read
  std::string out_;
  char16_t high_ = 0;      // a high surrogate waiting for its pair
};

}  // namespace lumek

#endif  // LUMEK_SUPPORT_TEXT_ENCODING_H_
