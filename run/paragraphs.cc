#include "run/paragraphs.h"

#include <algorithm>

#include "support/cp1251.h"

namespace lumek {
namespace {

bool IsLetter(char c) { return IsCyrillic(c) || IsLatin(c); }
bool IsSmallLetter(char c) { return IsCyrillicSmall(c) || (c >= 'a' && c <= 'z'); }
bool IsBlank(char c) { return Byte(c) <= 32; }
bool IsHyphen(char c) { return c == '-' || Byte(c) == 0xAD; }

// Whether the text ends in a hyphen (or a soft hyphen) after a letter.
bool EndsInHyphen(std::string_view t) { return t.size() >= 2 && IsHyphen(t.back()) && IsLetter(t[t.size() - 2]); }

std::size_t CodePointCount(std::string_view utf8) {
  std::size_t n = 0;
  for (const char c : utf8) n += (Byte(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

bool IsWordPart(char c) { return IsLetter(c) || c == '-'; }

// A line of a paragraph: the code points [start, start + chars) of its line
// as read, with the blanks at its ends counted.
JoinedLine LineAt(std::int64_t line_no, std::size_t start, std::string_view as_read, std::size_t chars) {
  JoinedLine j{line_no, start, chars, 0, 0};
  while (j.lead < as_read.size() && IsBlank(as_read[j.lead])) ++j.lead;
  if (j.lead == as_read.size()) return j;
  while (j.trail < as_read.size() && IsBlank(as_read[as_read.size() - 1 - j.trail])) ++j.trail;
  return j;
}

}  // namespace

bool LooksHardWrapped(std::span<const std::string_view> lines) {
  std::vector<std::size_t> continued;  // the lengths of the lines a line follows
  std::size_t goes_on = 0;
  std::size_t filled = 0;
  std::size_t blocks = 0;
  bool in_block = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view t = TrimControl(lines[i]);
    if (t.empty()) {
      in_block = false;
      continue;
    }
    ++filled;
    if (!in_block) ++blocks;
    in_block = true;
    if (i + 1 == lines.size()) continue;
    const std::string_view next = TrimControl(lines[i + 1]);
    if (next.empty()) continue;
    continued.push_back(t.size());
    if (EndsInHyphen(t) || IsSmallLetter(next.front())) ++goes_on;
  }
  if (continued.size() < 5) return false;
  std::vector<std::size_t> sorted = continued;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t width = sorted[(sorted.size() - 1) * 9 / 10];
  if (width < 30 || width > 120) return false;
  const auto full = static_cast<std::size_t>(
      std::count_if(continued.begin(), continued.end(), [&](std::size_t n) { return n * 10 >= width * 7; }));
  if (full * 4 < continued.size() * 3) return false;
  if (goes_on * 2 < continued.size()) return false;
  return filled <= blocks * 60;
}

ParagraphJoiner::ParagraphJoiner(ParagraphMode mode, KnowsWord knows) : mode_(mode), knows_(std::move(knows)) {}

void ParagraphJoiner::Add(std::string_view text, const std::string* as_read, const OffsetMap* columns) {
  std::string converted;
  if (as_read == nullptr) converted = Cp1251ToUtf8(text);
  const std::string_view read = as_read != nullptr ? std::string_view(*as_read) : std::string_view(converted);
  if (mode_ != ParagraphMode::kAuto) {
    Place(text, read, columns);
    return;
  }
  HeldLine held{std::string(text), std::string(read), std::nullopt};
  if (columns != nullptr) held.columns = *columns;
  held_bytes_ += text.size();
  held_.push_back(std::move(held));
  if (held_.size() >= kWrapSampleLines || held_bytes_ >= kWrapSampleBytes) Decide();
}

void ParagraphJoiner::End() {
  if (mode_ == ParagraphMode::kAuto) Decide();
  if (building_) Finish();
}

bool ParagraphJoiner::Take(Paragraph* out) {
  if (ready_.empty()) return false;
  *out = std::move(ready_.front());
  ready_.pop_front();
  return true;
}

void ParagraphJoiner::Decide() {
  std::vector<std::string_view> texts;
  texts.reserve(held_.size());
  for (const HeldLine& h : held_) texts.push_back(h.text);
  mode_ = LooksHardWrapped(texts) ? ParagraphMode::kBlank : ParagraphMode::kLines;
  std::vector<HeldLine> held = std::move(held_);
  held_.clear();
  held_bytes_ = 0;
  for (const HeldLine& h : held) Place(h.text, h.as_read, h.columns ? &*h.columns : nullptr);
}

void ParagraphJoiner::Place(std::string_view text, std::string_view as_read, const OffsetMap* columns) {
  ++line_no_;
  if (mode_ == ParagraphMode::kLines || TrimControl(text).empty()) {
    // A blank line ends the paragraph before it and stands alone.
    if (building_) Finish();
    Start(text, as_read, columns);
    Finish();
    return;
  }
  if (building_ && (building_->lines.size() >= kMaxParagraphLines ||
                    building_->text.size() + 1 + text.size() > kMaxParagraphBytes)) {
    Finish();
  }
  if (building_) {
    Join(text, as_read, columns);
  } else {
    Start(text, as_read, columns);
  }
}

void ParagraphJoiner::Start(std::string_view text, std::string_view as_read, const OffsetMap* columns) {
  Paragraph& p = building_.emplace();
  p.text.assign(text);
  p.as_read.assign(as_read);
  p.as_read_chars = CodePointCount(as_read);
  if (columns != nullptr) p.columns = *columns;
  p.lines.push_back(LineAt(line_no_, 0, as_read, p.as_read_chars));
}

void ParagraphJoiner::Join(std::string_view text, std::string_view as_read, const OffsetMap* columns) {
  Paragraph& p = *building_;
  std::size_t end = p.text.size();
  while (end > 0 && IsBlank(p.text[end - 1])) --end;
  std::size_t begin = 0;
  while (begin < text.size() && IsBlank(text[begin])) ++begin;
  const std::string_view left = std::string_view(p.text).substr(0, end);
  const std::string_view right = text.substr(begin);
  const bool hyphen = EndsInHyphen(left) && !right.empty() && IsSmallLetter(right.front());
  const bool keep = hyphen && left.back() == '-' && KeepsHyphen(left, right);
  const std::size_t cut = hyphen && !keep ? end - 1 : end;
  p.text.resize(cut);
  p.columns.Truncate(cut);
  if (hyphen) {
    ++hyphen_joins_;
  } else {
    // The line end becomes one blank, which stands for the one added
    // between the lines as read.
    p.columns.Note(p.text.size(), p.as_read_chars);
    p.text += ' ';
    p.as_read += ' ';
    ++p.as_read_chars;
  }
  const std::size_t start = p.as_read_chars;
  for (std::size_t b = begin; b < text.size(); ++b) {
    p.columns.Note(p.text.size() + (b - begin), start + (columns != nullptr ? columns->Source(b) : b));
    if (columns == nullptr) break;  // one to one from here
  }
  p.text.append(right);
  p.as_read.append(as_read);
  const std::size_t chars = CodePointCount(as_read);
  p.lines.push_back(LineAt(line_no_, start, as_read, chars));
  p.as_read_chars += chars;
}

void ParagraphJoiner::Finish() {
  ready_.push_back(std::move(*building_));
  building_.reset();
}

bool ParagraphJoiner::KeepsHyphen(std::string_view left, std::string_view right) const {
  if (!knows_) return false;
  std::size_t from = left.size() - 1;  // the hyphen
  while (from > 0 && IsWordPart(left[from - 1])) --from;
  std::size_t to = 0;
  while (to < right.size() && IsWordPart(right[to])) ++to;
  const std::string_view before = left.substr(from, left.size() - 1 - from);
  const std::string_view after = right.substr(0, to);
  const std::string with = std::string(before) + "-" + std::string(after);
  return knows_(with) && !knows_(std::string(before) + std::string(after));
}

ParagraphSource::ParagraphSource(std::unique_ptr<LineSource> lines, ParagraphMode mode, KnowsWord knows)
    : lines_(std::move(lines)), joiner_(mode, std::move(knows)) {}

bool ParagraphSource::Next(std::string* line) {
  while (!joiner_.Take(&paragraph_)) {
    if (ended_) return false;
    if (!lines_->Next(&line_)) {
      ended_ = true;
      status_ = lines_->status();
      // A line that could not be read is no line: what it would end is dropped.
      if (!status_.ok()) return false;
      joiner_.End();
      continue;
    }
    joiner_.Add(line_, lines_->LineAsReadUtf8(), lines_->ColumnsAsRead());
  }
  *line = std::move(paragraph_.text);
  lines_read_ = paragraph_.lines.back().line_no;
  return true;
}

LineOrigin ParagraphSource::Origin() const {
  LineOrigin origin = lines_->Origin();
  origin.line_no = paragraph_.lines.front().line_no;
  if (paragraph_.lines.size() > 1) origin.joined = paragraph_.lines;
  return origin;
}

std::unique_ptr<LineSource> WithParagraphs(std::unique_ptr<LineSource> source, ParagraphMode mode,
                                           KnowsWord knows) {
  if (mode == ParagraphMode::kLines || dynamic_cast<TextFileSource*>(source.get()) == nullptr) return source;
  return std::make_unique<ParagraphSource>(std::move(source), mode, std::move(knows));
}

std::vector<LinePiece> PiecesOf(const LineOrigin& origin, int column, int length) {
  if (origin.joined.empty() || column <= 0) return {{origin.line_no, column, length}};
  const std::size_t from = static_cast<std::size_t>(column - 1);
  const std::size_t to = from + static_cast<std::size_t>(std::max(length, 0));
  std::vector<LinePiece> pieces;
  const JoinedLine* at = &origin.joined.front();  // the last line that begins at or before the place
  for (const JoinedLine& j : origin.joined) {
    if (j.start <= from) at = &j;
    const std::size_t a = std::max(from, j.start + j.lead);
    const std::size_t b = std::min(to, j.start + j.length - j.trail);
    if (a < b) pieces.push_back({j.line_no, static_cast<int>(a - j.start) + 1, static_cast<int>(b - a)});
  }
  if (pieces.empty()) {
    // An empty place, or one on a line end alone: where it begins.
    const std::size_t c = std::min(from - at->start, at->length);
    pieces.push_back({at->line_no, static_cast<int>(c) + 1, 0});
  }
  return pieces;
}

}  // namespace lumek
