#include "support/text_encoding.h"

#include <utf8proc.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "support/cp1251.h"
#include "support/form_c.h"

namespace lumek {
namespace {

struct EncodingName {
  std::string_view name;
  TextEncoding encoding;
};
constexpr std::array<EncodingName, 13> kEncodingNames = {{
    {"auto", TextEncoding::kAuto},
    {"utf-8", TextEncoding::kUtf8},
    {"cp1251", TextEncoding::kCp1251},
    {"utf-16", TextEncoding::kUtf16},
    {"koi8-r", TextEncoding::kKoi8r},
    {"cp866", TextEncoding::kCp866},
    {"utf8", TextEncoding::kUtf8},
    {"windows-1251", TextEncoding::kCp1251},
    {"utf-16le", TextEncoding::kUtf16Le},
    {"utf-16be", TextEncoding::kUtf16Be},
    {"koi8r", TextEncoding::kKoi8r},
    {"utf16", TextEncoding::kUtf16},
    {"ibm866", TextEncoding::kCp866},
}};

// KOI8-R's upper half (0x80..0xFF) in Unicode.
constexpr std::array<char16_t, 128> kKoi8rHigh = {
    0x2500, 0x2502, 0x250C, 0x2510, 0x2514, 0x2518, 0x251C, 0x2524,
    0x252C, 0x2534, 0x253C, 0x2580, 0x2584, 0x2588, 0x258C, 0x2590,
    0x2591, 0x2592, 0x2593, 0x2320, 0x25A0, 0x2219, 0x221A, 0x2248,
    0x2264, 0x2265, 0x00A0, 0x2321, 0x00B0, 0x00B2, 0x00B7, 0x00F7,
    0x2550, 0x2551, 0x2552, 0x0451, 0x2553, 0x2554, 0x2555, 0x2556,
    0x2557, 0x2558, 0x2559, 0x255A, 0x255B, 0x255C, 0x255D, 0x255E,
    0x255F, 0x2560, 0x2561, 0x0401, 0x2562, 0x2563, 0x2564, 0x2565,
    0x2566, 0x2567, 0x2568, 0x2569, 0x256A, 0x256B, 0x256C, 0x00A9,
    0x044E, 0x0430, 0x0431, 0x0446, 0x0434, 0x0435, 0x0444, 0x0433,
    0x0445, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E,
    0x043F, 0x044F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0436, 0x0432,
    0x044C, 0x044B, 0x0437, 0x0448, 0x044D, 0x0449, 0x0447, 0x044A,
    0x042E, 0x0410, 0x0411, 0x0426, 0x0414, 0x0415, 0x0424, 0x0413,
    0x0425, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E,
    0x041F, 0x042F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0416, 0x0412,
    0x042C, 0x042B, 0x0417, 0x0428, 0x042D, 0x0429, 0x0427, 0x042A,
};

// CP866's upper half (0x80..0xFF) in Unicode.
constexpr std::array<char16_t, 128> kCp866High = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

// The code point of byte `b` in an 8-bit encoding; U+FFFD for
// Windows-1251's unassigned 0x98.
char32_t EightBitToUnicode(unsigned char b, TextEncoding encoding) {
  if (b < 0x80) return b;
  if (encoding == TextEncoding::kKoi8r) return kKoi8rHigh[b - 0x80];
  if (encoding == TextEncoding::kCp866) return kCp866High[b - 0x80];
  const char32_t u = Cp1251ToUnicode(b);
  return u == 0 ? 0xFFFD : u;
}

// The relative frequency (in hundredths of a per cent) of each small letter
// а..я in Russian text, and of ё.
constexpr std::array<int, 32> kLetterFrequency = {
    801, 159, 454, 170, 298, 845, 94, 165, 735, 121, 349, 440, 321, 670, 1097, 281,
    473, 547, 626, 262, 26, 97, 48, 144, 73, 36, 4, 190, 174, 32, 64, 201};
constexpr int kYoFrequency = 4;
// Ukrainian and Belarusian letters (і ї є ґ ў), so that such a text keeps
// its Windows-1251 reading.
constexpr int kOtherLetterFrequency = 30;

// Whether a code point is a Cyrillic letter the detection knows, with its
// frequency in *frequency.
bool LetterFrequency(char32_t u, int* frequency) {
  if (u >= 0x0410 && u <= 0x044F) {
    *frequency = kLetterFrequency[(u - 0x0410) % 32];
    return true;
  }
  switch (u) {
    case 0x0401: case 0x0451:
      *frequency = kYoFrequency;
      return true;
    case 0x0406: case 0x0456: case 0x0407: case 0x0457: case 0x0404: case 0x0454:
    case 0x0490: case 0x0491: case 0x040E: case 0x045E:
      *frequency = kOtherLetterFrequency;
      return true;
    default:
      return false;
  }
}

// Marks that typography puts in Russian text: no-break space, dashes,
// quotation marks, ellipsis, numero, bullets, degree, section.
bool TypographicMark(char32_t u) {
  switch (u) {
    case 0x00A0: case 0x2013: case 0x2014: case 0x00AB: case 0x00BB: case 0x201E: case 0x201C:
    case 0x201D: case 0x2018: case 0x2019: case 0x2026: case 0x2116: case 0x2022: case 0x00B7:
    case 0x00B0: case 0x00A7:
      return true;
    default:
      return false;
  }
}

// Windows-1251 of every code point below U+2200 (-1: none), so a line costs
// one look-up per character.
const std::array<std::int16_t, 0x2200>& Cp1251Of() {
  static const auto table = [] {
    auto t = std::make_unique<std::array<std::int16_t, 0x2200>>();
    for (char32_t u = 0; u < t->size(); ++u) (*t)[u] = static_cast<std::int16_t>(internal::UnicodeToCp1251(u));
    return t;
  }();
  return *table;
}

char ToCp1251OrStandIn(char32_t u) {
  if (u < 0x2200) {
    const int code = Cp1251Of()[u];
    return code < 0 ? kStandIn : static_cast<char>(code);
  }
  const int code = internal::UnicodeToCp1251(u);
  return code < 0 ? kStandIn : static_cast<char>(code);
}

// Whether form C can differ from the text for this code point: only marks,
// and letters or symbols with a canonical decomposition, change; the ranges
// below hold neither (Basic Latin to Latin Extended-B and IPA, Cyrillic
// without its combining marks, General Punctuation).
bool NormalizationStable(char32_t u) {
  return u < 0x300 || (u >= 0x400 && u < 0x483) || (u >= 0x48A && u < 0x530) || (u >= 0x2000 && u < 0x2070);
}

// Decodes one code point at utf8[*i] and moves past it; a broken sequence
// is U+FFFD and moves one byte.
char32_t NextCodePoint(std::string_view utf8, std::size_t* i) {
  utf8proc_int32_t u = 0;
  const auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data() + *i),
                                  static_cast<utf8proc_ssize_t>(utf8.size() - *i), &u);
  if (n <= 0) {
    ++*i;
    return 0xFFFD;
  }
  *i += static_cast<std::size_t>(n);
  return static_cast<char32_t>(u);
}

void AppendUtf8(char32_t u, std::string* out) {
  if (u < 0x80) {
    out->push_back(static_cast<char>(u));
  } else if (u < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (u >> 6)));
    out->push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else if (u < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (u >> 12)));
    out->push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (u >> 18)));
    out->push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (u & 0x3F)));
  }
}

}  // namespace

bool ParseTextEncoding(std::string_view name, TextEncoding* encoding) {
  for (const EncodingName& e : kEncodingNames) {
    if (EqualIgnoringAsciiCase(e.name, name)) {
      *encoding = e.encoding;
      return true;
    }
  }
  return false;
}

std::string_view TextEncodingName(TextEncoding encoding) {
  for (const EncodingName& e : kEncodingNames)
    if (e.encoding == encoding) return e.name;
  return "auto";
}

TextEncoding EncodingOfBom(std::string_view head, std::size_t* bom) {
  *bom = 0;
  if (head.starts_with("\xEF\xBB\xBF")) {
    *bom = 3;
    return TextEncoding::kUtf8;
  }
  if (head.starts_with("\xFF\xFE")) {
    *bom = 2;
    return TextEncoding::kUtf16Le;
  }
  if (head.starts_with("\xFE\xFF")) {
    *bom = 2;
    return TextEncoding::kUtf16Be;
  }
  return TextEncoding::kAuto;
}

void Utf8Validator::Feed(std::string_view bytes) {
  if (invalid_) return;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    if (needed_ == 0) {
      // ASCII runs, eight bytes at a time where they are aligned in length.
      while (i + 8 <= n) {
        std::uint64_t word;
        __builtin_memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ull) break;
        i += 8;
      }
      if (i >= n) break;
      const unsigned char b = p[i];
      if (b < 0x80) {
        ++i;
        continue;
      }
      non_ascii_ = true;
      sequence_start_ = offset_ + i;
      lower_ = 0x80;
      upper_ = 0xBF;
      if (b >= 0xC2 && b <= 0xDF) {
        needed_ = 1;
      } else if (b >= 0xE0 && b <= 0xEF) {
        needed_ = 2;
        if (b == 0xE0) lower_ = 0xA0;  // no overlong form
        if (b == 0xED) upper_ = 0x9F;  // no surrogate
      } else if (b >= 0xF0 && b <= 0xF4) {
        needed_ = 3;
        if (b == 0xF0) lower_ = 0x90;
        if (b == 0xF4) upper_ = 0x8F;  // nothing above U+10FFFF
      } else {
        invalid_ = true;
        first_invalid_ = offset_ + i;
        return;
      }
      ++i;
      continue;
    }
    const unsigned char b = p[i];
    if (b < lower_ || b > upper_) {
      invalid_ = true;
      first_invalid_ = sequence_start_;
      return;
    }
    lower_ = 0x80;
    upper_ = 0xBF;
    --needed_;
    ++i;
  }
  offset_ += n;
}

void Utf8Validator::Finish() {
  if (!invalid_ && needed_ > 0) {
    invalid_ = true;
    first_invalid_ = sequence_start_;
  }
}

void Utf8LineToCp1251(std::string_view utf8, std::string* cp1251, std::string* normalized) {
  cp1251->clear();
  normalized->clear();
  bool stable = true;
  for (std::size_t i = 0; i < utf8.size() && stable;) stable = NormalizationStable(NextCodePoint(utf8, &i));
  // Broken UTF-8 is left as it is, read below as U+FFFD.
  if (stable || !ToFormC(utf8, normalized)) normalized->assign(utf8);
  const std::string_view text = *normalized;
  cp1251->reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      cp1251->push_back(text[i++]);
      continue;
    }
    cp1251->push_back(ToCp1251OrStandIn(NextCodePoint(text, &i)));
  }
}

namespace {

// Whether every sequence of `utf8` is valid, as ToFormC takes it.
bool ValidForFormC(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    utf8proc_int32_t u = 0;
    const auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data() + i),
                                    static_cast<utf8proc_ssize_t>(utf8.size() - i), &u);
    if (n <= 0) return false;
    i += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::vector<std::size_t> CharacterStarts(std::string_view utf8) {
  std::vector<std::size_t> starts;
  if (!ValidForFormC(utf8)) {
    // Utf8LineToCp1251 leaves such a line as it is: a character per code
    // point (a byte of a broken sequence counting as one).
    std::size_t count = 0;
    for (std::size_t i = 0; i < utf8.size(); ++count) {
      starts.push_back(count);
      NextCodePoint(utf8, &i);
    }
    starts.push_back(count);
    return starts;
  }
  // A code point that form C leaves alone never joins the one before it, so
  // the text splits before each into pieces normalised alone (even a piece
  // of one code point: form C splits a few in two).
  std::size_t piece_begin = 0;  // byte
  std::size_t piece_first = 0;  // code point
  std::size_t count = 0;
  std::string composed;
  const auto close_piece = [&](std::size_t piece_end) {
    const std::size_t m = count - piece_first;
    if (m == 0) return;
    std::size_t k = m;
    if (ToFormC(utf8.substr(piece_begin, piece_end - piece_begin), &composed)) {
      k = 0;
      for (std::size_t i = 0; i < composed.size(); ++k) NextCodePoint(composed, &i);
    }
    // Joined characters take the piece's first code points together.
    for (std::size_t j = 0; j < k; ++j) {
      const std::size_t from_end = k - j;
      starts.push_back(j == 0 ? piece_first : from_end <= m ? count - from_end : piece_first);
    }
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t at = i;
    const char32_t u = NextCodePoint(utf8, &i);
    if (NormalizationStable(u)) {
      close_piece(at);
      piece_begin = at;
      piece_first = count;
    }
    ++count;
  }
  close_piece(utf8.size());
  starts.push_back(count);
  return starts;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size() * 2);
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t u = utf16[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
      AppendUtf8(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00), &out);
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(0xFFFD, &out);
    } else {
      AppendUtf8(u, &out);
    }
  }
  return out;
}

std::string StandInsAsQuestionMarks(std::string_view cp1251) {
  std::string out(cp1251);
  for (char& c : out)
    if (c == kStandIn) c = '?';
  return out;
}

TextEncoding DetectCyrillicEncoding(const ByteCounts& counts) {
  // Of a text's upper characters 97 % letters, 3 % typographic marks, and
  // any other sign one in ten thousand.
  constexpr double kLetterShare = 0.97;
  constexpr double kMarkShare = 0.03 / 16;
  constexpr double kOtherShare = 1e-4;
  constexpr double kMargin = 0.3;  // nats a letter
  int frequency_sum = kYoFrequency;
  for (const int f : kLetterFrequency) frequency_sum += f;
  struct Reading {
    TextEncoding encoding;
    double score = 0;
    std::uint64_t letters = 0;
  };
  Reading readings[] = {{TextEncoding::kCp1251}, {TextEncoding::kKoi8r}, {TextEncoding::kCp866}};
  for (Reading& r : readings) {
    for (int b = 0x80; b <= 0xFF; ++b) {
      const std::uint64_t n = counts.count(static_cast<unsigned char>(b));
      if (n == 0) continue;
      const char32_t u = EightBitToUnicode(static_cast<unsigned char>(b), r.encoding);
      int frequency = 0;
      double p = kOtherShare;
      if (LetterFrequency(u, &frequency)) {
        p = kLetterShare * frequency / frequency_sum;
        r.letters += n;
      } else if (TypographicMark(u)) {
        p = kMarkShare;
      }
      r.score += static_cast<double>(n) * std::log(p);
    }
  }
  const Reading* best = &readings[0];
  for (const Reading& r : readings)
    if (r.score > best->score) best = &r;
  if (best == &readings[0] || best->letters < kDetectionLetters) return TextEncoding::kCp1251;
  if (best->score - readings[0].score < kMargin * static_cast<double>(best->letters)) return TextEncoding::kCp1251;
  return best->encoding;
}

std::string EightBitToUtf8(std::string_view bytes, TextEncoding encoding) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) AppendUtf8(EightBitToUnicode(static_cast<unsigned char>(c), encoding), &out);
  return out;
}

bool DecodeWholeText(std::string_view bytes, TextEncoding* encoding, std::string* text, std::uint64_t* invalid_at) {
  std::size_t bom = 0;
  *encoding = EncodingOfBom(bytes, &bom);
  bytes.remove_prefix(bom);
  text->clear();
  if (*encoding == TextEncoding::kUtf16Le || *encoding == TextEncoding::kUtf16Be) {
    const bool le = *encoding == TextEncoding::kUtf16Le;
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 2 <= bytes.size(); i += 2) {
      const auto lo = static_cast<unsigned char>(bytes[i + (le ? 0 : 1)]);
      const auto hi = static_cast<unsigned char>(bytes[i + (le ? 1 : 0)]);
      units.push_back(static_cast<char16_t>(lo | (hi << 8)));
    }
    *text = Utf16ToUtf8(units);
    return true;
  }
  Utf8Validator validator;
  validator.Feed(bytes);
  validator.Finish();
  if (*encoding == TextEncoding::kUtf8) {
    if (!validator.valid()) {
      *invalid_at = validator.first_invalid() + bom;
      return false;
    }
    text->assign(bytes);
    return true;
  }
  if (validator.valid() && validator.saw_non_ascii()) {
    *encoding = TextEncoding::kUtf8;
    text->assign(bytes);
    return true;
  }
  ByteCounts counts;
  counts.Feed(bytes);
  *encoding = validator.saw_non_ascii() ? DetectCyrillicEncoding(counts) : TextEncoding::kCp1251;
  if (*encoding == TextEncoding::kCp1251) {
    text->assign(bytes);
  } else {
    *text = EightBitToUtf8(bytes, *encoding);
  }
  return true;
}

std::string Utf8ToEightBit(std::string_view utf8, TextEncoding encoding) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t u = NextCodePoint(utf8, &i);
    char byte = '?';
    for (int b = 0; b < 256; ++b) {
      if (EightBitToUnicode(static_cast<unsigned char>(b), encoding) == u && u != 0xFFFD) {
        byte = static_cast<char>(b);
        break;
      }
    }
    out.push_back(byte);
  }
  return out;
}

DecodingBuffer::DecodingBuffer(std::streambuf& raw, TextEncoding encoding)
    : raw_(raw), encoding_(encoding), in_(64 * 1024) {}

void DecodingBuffer::Put(char32_t u) { AppendUtf8(u, &out_); }

DecodingBuffer::int_type DecodingBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  out_.clear();
  while (out_.empty()) {
    const std::streamsize got = raw_.sgetn(in_.data() + carry_, static_cast<std::streamsize>(in_.size() - carry_));
    const std::size_t have = carry_ + static_cast<std::size_t>(got > 0 ? got : 0);
    if (have == carry_) {
      // The end: a high surrogate without its pair stands alone.
      if (high_ != 0) {
        Put(0xFFFD);
        high_ = 0;
      }
      carry_ = 0;
      if (out_.empty()) return traits_type::eof();
      break;
    }
    std::size_t i = 0;
    if (encoding_ == TextEncoding::kKoi8r || encoding_ == TextEncoding::kCp866) {
      for (; i < have; ++i) Put(EightBitToUnicode(static_cast<unsigned char>(in_[i]), encoding_));
    } else {
      const bool le = encoding_ == TextEncoding::kUtf16Le;
      for (; i + 2 <= have; i += 2) {
        const auto lo = static_cast<unsigned char>(in_[i + (le ? 0 : 1)]);
        const auto hi = static_cast<unsigned char>(in_[i + (le ? 1 : 0)]);
        const char16_t unit = static_cast<char16_t>(lo | (hi << 8));
        if (high_ != 0) {
          if (unit >= 0xDC00 && unit <= 0xDFFF) {
            Put(0x10000 + ((static_cast<char32_t>(high_) - 0xD800) << 10) + (unit - 0xDC00));
            high_ = 0;
            continue;
          }
          Put(0xFFFD);
          high_ = 0;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
          high_ = unit;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
          Put(0xFFFD);
        } else {
          Put(unit);
        }
      }
    }
    carry_ = have - i;
    for (std::size_t k = 0; k < carry_; ++k) in_[k] = in_[i + k];
  }
  setg(out_.data(), out_.data(), out_.data() + out_.size());
  return traits_type::to_int_type(*gptr());
}

}  // namespace lumek
