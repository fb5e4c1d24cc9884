#include "run/layout_marks.h"

#include <cstdint>

#include "support/cp1251.h"
#include "support/text_encoding.h"

namespace lumek {
namespace {

constexpr char kSoftHyphen = '\xAD';
constexpr char kLowDoubleQuote = '\x84';

bool MayBeMark(char c) {
  return c == '\t' || c == '\v' || c == '\f' || c == '\x0E' || c == kSoftHyphen || c == kLowDoubleQuote ||
         c == kStandIn;
}

bool IsCombiningMark(std::uint32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0483 && c <= 0x0489) || (c >= 0x1AB0 && c <= 0x1AFF) ||
         (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

// The code points of a UTF-8 text one after another, by index.
class CodePoints {
 public:
  explicit CodePoints(std::string_view utf8) : utf8_(utf8) {}
  // Code point `index`, for indexes that never go down; 0 past the end.
  std::uint32_t At(std::size_t index) {
    while (index_ < index && byte_ < utf8_.size()) {
      byte_ += Length(static_cast<unsigned char>(utf8_[byte_]));
      ++index_;
    }
    if (index_ != index || byte_ >= utf8_.size()) return 0;
    const auto lead = static_cast<unsigned char>(utf8_[byte_]);
    const std::size_t n = Length(lead);
    if (n == 1 || byte_ + n > utf8_.size()) return lead;
    std::uint32_t c = lead & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) c = (c << 6) | (static_cast<unsigned char>(utf8_[byte_ + i]) & 0x3F);
    return c;
  }

 private:
  static std::size_t Length(unsigned char lead) { return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1; }
  std::string_view utf8_;
  std::size_t byte_ = 0;
  std::size_t index_ = 0;
};

}  // namespace

bool RemoveLayoutMarks(std::string_view line, const std::string* as_read, const OffsetMap* columns,
                       std::span<const ByteSpan> note_references, std::string* clean, OffsetMap* to_line) {
  bool marks = !note_references.empty();
  for (std::size_t i = 0; i < line.size() && !marks; ++i) marks = MayBeMark(line[i]);
  if (!marks) return false;

  std::string out;
  out.reserve(line.size());
  OffsetMap map;
  CodePoints read(as_read != nullptr ? std::string_view(*as_read) : std::string_view());
  std::size_t reference = 0;
  bool changed = false;
  bool after_letter = false;  // the last character kept is a letter, marks over it aside
  for (std::size_t i = 0; i < line.size(); ++i) {
    while (reference < note_references.size() && note_references[reference].end <= i) ++reference;
    if (reference < note_references.size() && note_references[reference].first <= i) {
      changed = true;
      continue;
    }
    char c = line[i];
    bool drop = false;
    switch (c) {
      case '\t':
      case '\v':
      case '\f':
      case '\x0E':
        c = ' ';
        break;
      case kSoftHyphen:
        drop = true;
        break;
      case kLowDoubleQuote:
        c = '"';
        break;
      case kStandIn:
        if (as_read != nullptr) {
          const std::uint32_t code = read.At(columns != nullptr ? columns->Source(i) : i);
          if (code == 0x200B) {
            c = ' ';
          } else if (code == 0x200C || code == 0x200D || code == 0x2060 || code == 0xFEFF) {
            drop = true;
          } else if (IsCombiningMark(code) && after_letter) {
            drop = true;
          }
        }
        break;
      default:
        break;
    }
    if (drop) {
      changed = true;
      continue;
    }
    changed |= c != line[i];
    after_letter = IsCyrillic(c) || IsLatin(c);
    map.Note(out.size(), i);
    out.push_back(c);
  }
  if (!changed) return false;
  *clean = std::move(out);
  *to_line = std::move(map);
  return true;
}

}  // namespace lumek
