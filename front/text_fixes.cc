#include "front/text_fixes.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "front/output_file.h"
#include "front/source_digest.h"
#include "run/document_annotate.h"
#include "run/document_xml.h"
#include "run/file_formats.h"
#include "run/ocr_fix.h"
#include "support/cp1251.h"
#include "support/errors.h"
#include "support/messages.h"

namespace lumek::front {

std::u32string Utf8ToCodePoints(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t u = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    if (b >= 0x80 && b < 0xC0) extra = 0, u = 0xFFFD;  // a stray continuation byte
    ++i;
    for (; extra > 0 && i < utf8.size(); --extra, ++i) u = (u << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
    out.push_back(u);
  }
  return out;
}

std::string CodePointsToUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t u : text) {
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (u >> 6)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else if (u < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (u >> 12)));
      out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (u >> 18)));
      out.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
  }
  return out;
}

// --- EditedText ---

bool EditedText::Original(std::int64_t line, std::u32string* text) const {
  std::string utf8;
  if (const auto it = rebased_.find(line); it != rebased_.end()) {
    utf8 = it->second;
  } else if (!line_as_read_(line, &utf8)) {
    return false;
  }
  *text = Utf8ToCodePoints(utf8);
  return true;
}

namespace {

// The line with its edits applied.
std::u32string Apply(const std::u32string& original, const std::vector<TextEdit>& edits) {
  std::u32string out;
  std::size_t at = 0;
  for (const TextEdit& e : edits) {
    const auto start = static_cast<std::size_t>(e.column - 1);
    out.append(original, at, start - at);
    out += Utf8ToCodePoints(e.new_text);
    at = start + static_cast<std::size_t>(e.length);
  }
  out.append(original, at, std::u32string::npos);
  return out;
}

}  // namespace

bool EditedText::Current(std::int64_t line, std::string* text) const {
  std::u32string original;
  if (!Original(line, &original)) return false;
  const auto it = edits_.find(line);
  *text = CodePointsToUtf8(it == edits_.end() ? original : Apply(original, it->second));
  return true;
}

bool EditedText::Replace(std::int64_t line, int column, int length, std::string_view expected, std::string_view text) {
  std::u32string original;
  if (!Original(line, &original) || column < 1 || length < 0) return false;
  const auto found = edits_.find(line);
  const std::vector<TextEdit> before = found == edits_.end() ? std::vector<TextEdit>() : found->second;
  const std::u32string current = Apply(original, before);
  const auto start = static_cast<std::size_t>(column - 1);
  const auto end = start + static_cast<std::size_t>(length);
  if (end > current.size() || current.compare(start, end - start, Utf8ToCodePoints(expected)) != 0) return false;

  // Edits the span touches or overlaps join it; `before_shift` is what the
  // edits wholly before it add to a column, `joined_shift` what the joined
  // ones add inside it.
  std::size_t cur_start = start, cur_end = end;
  long before_shift = 0, joined_shift = 0;
  std::vector<TextEdit> after;
  long shift = 0;
  for (const TextEdit& e : before) {
    const long delta = static_cast<long>(Utf8ToCodePoints(e.new_text).size()) - e.length;
    const auto e_cur = static_cast<std::size_t>(e.column - 1 + shift);
    const std::size_t e_cur_end = static_cast<std::size_t>(static_cast<long>(e_cur) + e.length + delta);
    shift += delta;
    if (e_cur_end < start) {
      before_shift += delta;
      after.push_back(e);
    } else if (e_cur > end) {
      after.push_back(e);
    } else {
      cur_start = std::min(cur_start, e_cur);
      cur_end = std::max(cur_end, e_cur_end);
      joined_shift += delta;
    }
  }
  const auto orig_start = static_cast<std::size_t>(static_cast<long>(cur_start) - before_shift);
  const auto orig_end = static_cast<std::size_t>(static_cast<long>(cur_end) - before_shift - joined_shift);
  TextEdit joined;
  joined.column = static_cast<int>(orig_start) + 1;
  joined.length = static_cast<int>(orig_end - orig_start);
  joined.old_text = CodePointsToUtf8(original.substr(orig_start, orig_end - orig_start));
  std::u32string replaced = current.substr(cur_start, start - cur_start);
  replaced += Utf8ToCodePoints(text);
  replaced += current.substr(end, cur_end - end);
  joined.new_text = CodePointsToUtf8(replaced);
  after.push_back(std::move(joined));
  std::sort(after.begin(), after.end(), [](const TextEdit& a, const TextEdit& b) { return a.column < b.column; });
  // An edit that gives back what stood there is no edit.
  std::erase_if(after, [](const TextEdit& e) { return e.old_text == e.new_text; });

  undo_.push_back({line, before, found != edits_.end()});
  if (after.empty()) {
    edits_.erase(line);
  } else {
    edits_[line] = std::move(after);
  }
  return true;
}

bool EditedText::Undo() {
  if (undo_.empty()) return false;
  UndoStep step = std::move(undo_.back());
  undo_.pop_back();
  if (step.had_line) {
    edits_[step.line] = std::move(step.before);
  } else {
    edits_.erase(step.line);
  }
  return true;
}

void EditedText::Rebase() {
  for (const auto& [line, edits] : edits_) {
    std::string now;
    Current(line, &now);
    rebased_[line] = std::move(now);
  }
  edits_.clear();
  undo_.clear();
}

// --- Writing ---

namespace {

// A decoded character of the file: its code point and its bytes.
struct Unit {
  char32_t code;
  std::size_t begin, end;
};

std::vector<Unit> Decode(std::string_view bytes, std::size_t from, TextEncoding encoding) {
  std::vector<Unit> units;
  units.reserve(bytes.size() - from);
  if (encoding == TextEncoding::kUtf16Le || encoding == TextEncoding::kUtf16Be) {
    const bool le = encoding == TextEncoding::kUtf16Le;
    auto at = [&](std::size_t i) {
      const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
      return static_cast<char32_t>(le ? (a | (b << 8)) : ((a << 8) | b));
    };
    for (std::size_t i = from; i + 1 < bytes.size();) {
      char32_t u = at(i);
      std::size_t n = 2;
      if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
        const char32_t low = at(i + 2);
        if (low >= 0xDC00 && low < 0xE000) u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00), n = 4;
      }
      units.push_back({u, i, i + n});
      i += n;
    }
  } else if (encoding == TextEncoding::kUtf8) {
    for (std::size_t i = from; i < bytes.size();) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      std::size_t n = b < 0x80 ? 1 : b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      n = std::min(n, bytes.size() - i);
      const std::u32string cps = Utf8ToCodePoints(bytes.substr(i, n));
      units.push_back({cps.empty() ? U'\uFFFD' : cps[0], i, i + n});
      i += n;
    }
  } else {
    std::u32string table;
    for (int b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      const std::u32string cps = Utf8ToCodePoints(EightBitToUtf8(std::string_view(&byte, 1), encoding));
      table.push_back(cps.empty() ? U'\uFFFD' : cps[0]);
    }
    for (std::size_t i = from; i < bytes.size(); ++i)
      units.push_back({table[static_cast<unsigned char>(bytes[i])], i, i + 1});
  }
  return units;
}

// `text` (UTF-8) in the file's encoding; false when the encoding cannot
// hold a character of it.
bool Encode(std::string_view text, TextEncoding encoding, std::string* out) {
  out->clear();
  if (encoding == TextEncoding::kUtf8) {
    out->assign(text);
    return true;
  }
  if (encoding == TextEncoding::kUtf16Le || encoding == TextEncoding::kUtf16Be) {
    const bool le = encoding == TextEncoding::kUtf16Le;
    auto put = [&](char32_t unit) {
      const char lo = static_cast<char>(unit & 0xFF), hi = static_cast<char>(unit >> 8);
      out->push_back(le ? lo : hi);
      out->push_back(le ? hi : lo);
    };
    for (const char32_t u : Utf8ToCodePoints(text)) {
      if (u >= 0x10000) {
        put(0xD800 + ((u - 0x10000) >> 10));
        put(0xDC00 + ((u - 0x10000) & 0x3FF));
      } else {
        put(u);
      }
    }
    return true;
  }
  *out = Utf8ToEightBit(text, encoding);
  return EightBitToUtf8(*out, encoding) == text;
}

// Where each line (from 1) of the decoded file begins and ends among the
// units, as the text reader takes lines: LF ends one (CR LF too), or CR in
// a text without LF; a Ctrl-Z at a line's start ends the text.
struct LineSpan {
  std::size_t begin, end;
};

std::vector<LineSpan> Lines(const std::vector<Unit>& units) {
  const bool cr_only = std::none_of(units.begin(), units.end(), [](const Unit& u) { return u.code == U'\n'; });
  std::vector<LineSpan> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= units.size(); ++i) {
    if (i == start && i < units.size() && units[i].code == 0x1A) break;
    if (i == units.size()) {
      if (start < units.size()) lines.push_back({start, i});
      break;
    }
    const char32_t c = units[i].code;
    if (c == U'\n' || (cr_only && c == U'\r')) {
      lines.push_back({start, i});
      if (cr_only && c == U'\r' && i + 1 < units.size() && units[i + 1].code == U'\n') ++i;
      start = i + 1;
    }
  }
  return lines;
}

std::string EncodingText(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kCp1251: return "Windows-1251";
    case TextEncoding::kKoi8r: return "KOI8-R";
    case TextEncoding::kCp866: return "CP866";
    default: return std::string(TextEncodingName(encoding));
  }
}

}  // namespace

Status SaveTextEdits(const std::string& path, const LineEdits& edits, const SaveTextOptions& options,
                     std::string* sha256) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Status::Error(FileErrorText(msg::kCannotOpenFile, path, errno));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Status::Error(FileErrorText(msg::kCannotReadFile, path, errno));
  in.close();
  if (!options.expected_sha256.empty() && Sha256Hex(bytes) != options.expected_sha256)
    return Status::Error(std::string(msg::kFixFileChanged));

  std::size_t bom = 0;
  TextEncoding encoding = EncodingOfBom(bytes, &bom);
  if (encoding == TextEncoding::kAuto) {
    encoding = options.encoding;
    if (encoding == TextEncoding::kAuto) {
      std::string text;
      std::uint64_t invalid_at = 0;
      DecodeWholeText(bytes, &encoding, &text, &invalid_at);
    }
  }
  if (encoding == TextEncoding::kUtf16) encoding = TextEncoding::kUtf16Le;
  if (encoding == TextEncoding::kAuto) encoding = TextEncoding::kCp1251;
  const std::vector<Unit> units = Decode(bytes, bom, encoding);
  const std::vector<LineSpan> lines = Lines(units);

  struct Splice {
    std::size_t begin, end;
    std::string bytes;
  };
  std::vector<Splice> splices;
  for (const auto& [line_no, line_edits] : edits) {
    const auto changed = [&] {
      return Status::Error(std::string(msg::kFixLineChanged) + std::to_string(line_no) +
                           std::string(msg::kFixLineChangedEnd));
    };
    if (line_no < 1 || static_cast<std::size_t>(line_no) > lines.size()) return changed();
    const LineSpan span = lines[static_cast<std::size_t>(line_no - 1)];
    // The line as the reader gives it: every CR dropped.
    std::vector<std::size_t> kept;
    std::u32string raw;
    for (std::size_t i = span.begin; i < span.end; ++i) {
      if (units[i].code == U'\r') continue;
      kept.push_back(i);
      raw.push_back(units[i].code);
    }
    const std::string raw_utf8 = CodePointsToUtf8(raw);
    // Characters of the line as read (form C) and where each begins in `raw`.
    const std::vector<std::size_t> starts = CharacterStarts(raw_utf8);
    std::string cp1251, normalized;
    Utf8LineToCp1251(raw_utf8, &cp1251, &normalized);
    const std::u32string as_read = Utf8ToCodePoints(normalized);
    for (const TextEdit& e : line_edits) {
      const auto first = static_cast<std::size_t>(e.column - 1);
      const std::size_t last = first + static_cast<std::size_t>(e.length);
      if (e.column < 1 || last >= starts.size() || last > as_read.size() ||
          as_read.compare(first, last - first, Utf8ToCodePoints(e.old_text)) != 0)
        return changed();
      Splice splice;
      const std::size_t raw_first = starts[first], raw_last = starts[last];
      if (raw_last > raw_first) {
        splice.begin = units[kept[raw_first]].begin;
        splice.end = units[kept[raw_last - 1]].end;
      } else if (raw_first < kept.size()) {  // an insertion before a character
        splice.begin = splice.end = units[kept[raw_first]].begin;
      } else if (!kept.empty()) {  // at the line's end
        splice.begin = splice.end = units[kept.back()].end;
      } else {  // into an empty line
        splice.begin = splice.end = span.begin < units.size() ? units[span.begin].begin : bytes.size();
      }
      if (!Encode(e.new_text, encoding, &splice.bytes)) {
        return Status::Error(std::string(msg::kFixEncodingLacks) + EncodingText(encoding) +
                             std::string(msg::kFixEncodingLacksText) + "\"" + Utf8ToCp1251(e.new_text) + "\"" +
                             std::string(msg::kFixNotWritten));
      }
      splices.push_back(std::move(splice));
    }
  }
  std::sort(splices.begin(), splices.end(), [](const Splice& a, const Splice& b) { return a.begin < b.begin; });
  std::string written;
  written.reserve(bytes.size());
  std::size_t at = 0;
  for (const Splice& s : splices) {
    written.append(bytes, at, s.begin - at);
    written += s.bytes;
    at = s.end;
  }
  written.append(bytes, at, std::string::npos);

  struct stat info {};
  const bool have_mode = stat(path.c_str(), &info) == 0;
  auto write = [](const std::string& to, const std::string& content) {
    OutputFile out(to, nullptr);
    if (Status s = out.Create(); !s.ok()) return s;
    out.stream().write(content.data(), static_cast<std::streamsize>(content.size()));
    return out.Commit();
  };
  if (options.keep_backup) {
    if (Status s = write(path + "~", bytes); !s.ok()) return s;
  }
  if (Status s = write(path, written); !s.ok()) return s;
  if (have_mode) chmod(path.c_str(), info.st_mode & 07777);
  if (sha256 != nullptr) *sha256 = Sha256Hex(written);
  return Status::Ok();
}

Status SaveDocumentCopy(const std::string& path, const std::string& copy_path, const LineEdits& edits,
                        const std::string& expected_sha256) {
  if (copy_path == path) return Status::Error(msg::kAnnotateSameFile.str() + "\"" + Utf8ToCp1251(path) + "\"");
  std::string bytes;
  if (Status s = document_xml::ReadDocumentBytesOf(path, &bytes); !s.ok()) return s;
  if (!expected_sha256.empty() && Sha256Hex(bytes) != expected_sha256)
    return Status::Error(std::string(msg::kFixFileChanged));
  std::vector<DocumentFix> fixes;
  for (const auto& [line, line_edits] : edits)
    for (const TextEdit& e : line_edits) fixes.push_back({line, e.column, e.length, e.old_text, e.new_text});
  std::string copy;
  if (Status s = CorrectDocumentBytes(bytes, DocumentFormatOf(path), path, fixes, &copy); !s.ok()) return s;
  OutputFile out(copy_path, nullptr);
  if (Status s = out.Create(); !s.ok()) return s;
  out.stream().write(copy.data(), static_cast<std::streamsize>(copy.size()));
  return out.Commit();
}

namespace {

// The corrected copy's bytes of the page file `path` with `edits`, refused
// as SavePageCopy refuses them.
Status CorrectedPageCopy(const std::string& path, const LineEdits& edits, const std::string& expected_sha256,
                         std::string* corrected) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in || in.bad()) return Status::Error(msg::kCannotReadFile.str() + Utf8ToCp1251(path));
  if (!expected_sha256.empty() && Sha256Hex(bytes) != expected_sha256)
    return Status::Error(std::string(msg::kFixFileChanged));
  std::vector<OcrFix> fixes;
  for (const auto& [line, line_edits] : edits)
    for (const TextEdit& e : line_edits) fixes.push_back({line, e.column, e.length, e.new_text});
  return CorrectedPageBytes(bytes, path, fixes, corrected);
}

Status WritePageCopy(const std::string& path, const std::string& corrected, std::string* copy) {
  const std::string copy_path = lumek::CorrectedCopyPath(path);
  OutputFile out(copy_path, nullptr);
  if (Status s = out.Create(); !s.ok()) return s;
  out.stream().write(corrected.data(), static_cast<std::streamsize>(corrected.size()));
  if (Status s = out.Commit(); !s.ok()) return s;
  *copy = copy_path;
  return Status::Ok();
}

}  // namespace

Status SavePageCopy(const std::string& path, const LineEdits& edits, const std::string& expected_sha256,
                    std::string* copy) {
  std::string corrected;
  if (Status s = CorrectedPageCopy(path, edits, expected_sha256, &corrected); !s.ok()) return s;
  return WritePageCopy(path, corrected, copy);
}

Status SaveBookCopies(const std::vector<std::string>& files, const std::vector<std::string>& sha256s,
                      const std::vector<BookLine>& where, const LineEdits& edits, std::vector<std::string>* copies) {
  copies->clear();
  std::map<std::size_t, LineEdits> by_file;
  for (const auto& [line, line_edits] : edits) {
    if (line < 1 || line > static_cast<std::int64_t>(where.size()) ||
        where[static_cast<std::size_t>(line - 1)].file >= files.size())
      return Status::Error(std::string(msg::kFixLineChanged) + std::to_string(line) +
                           std::string(msg::kFixLineChangedEnd));
    const BookLine& at = where[static_cast<std::size_t>(line - 1)];
    std::vector<TextEdit>& into = by_file[at.file][at.line];
    into.insert(into.end(), line_edits.begin(), line_edits.end());
  }
  std::vector<std::pair<std::size_t, std::string>> made;
  for (const auto& [file, file_edits] : by_file) {
    std::string corrected;
    const std::string expected = file < sha256s.size() ? sha256s[file] : std::string();
    if (Status s = CorrectedPageCopy(files[file], file_edits, expected, &corrected); !s.ok()) {
      std::string message = Utf8ToCp1251(files[file]);
      message += ": ";
      message += s.message();
      return Status::Error(std::move(message));
    }
    made.emplace_back(file, std::move(corrected));
  }
  for (const auto& [file, corrected] : made) {
    std::string copy;
    if (Status s = WritePageCopy(files[file], corrected, &copy); !s.ok()) return s;
    copies->push_back(std::move(copy));
  }
  return Status::Ok();
}

std::string CorrectedCopyPath(const std::string& path) {
  std::string ending;
  if (const FileFormat* format = FileFormatOf(path)) {
    for (const std::string_view e : format->endings)
      if (!e.empty() && HasEnding(path, e) && e.size() > ending.size()) ending = std::string(e);
  }
  if (ending.empty()) {
    const std::size_t dot = path.rfind('.');
    if (dot != std::string::npos && path.find('/', dot) == std::string::npos) ending = path.substr(dot);
  }
  return path.substr(0, path.size() - ending.size()) + "-исправлено" + ending;
}

namespace {

struct TextFileForm {
  TextEncoding encoding = TextEncoding::kCp1251;
  std::string bom;
  std::string line_end = "\r\n";
};

// The file's bytes (empty when it is missing) and their form.
Status ReadForm(const std::string& path, std::string* bytes, TextFileForm* form) {
  bytes->clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (errno == ENOENT) return Status::Ok();
    return Status::Error(FileErrorText(msg::kCannotOpenFile, path, errno));
  }
  bytes->assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Status::Error(FileErrorText(msg::kCannotReadFile, path, errno));
  if (bytes->empty()) return Status::Ok();
  std::size_t bom = 0;
  TextEncoding encoding = EncodingOfBom(*bytes, &bom);
  form->bom = bytes->substr(0, bom);
  if (encoding == TextEncoding::kAuto) {
    std::string text;
    std::uint64_t invalid_at = 0;
    DecodeWholeText(*bytes, &encoding, &text, &invalid_at);
  }
  form->encoding = encoding == TextEncoding::kUtf16 ? TextEncoding::kUtf16Le : encoding;
  const std::vector<Unit> units = Decode(*bytes, bom, form->encoding);
  bool lf = false, cr = false, crlf = false;
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (units[i].code == U'\n') {
      lf = true;
      if (i > 0 && units[i - 1].code == U'\r') crlf = true;
    } else if (units[i].code == U'\r') {
      cr = true;
    }
  }
  form->line_end = crlf || (!lf && !cr) ? "\r\n" : lf ? "\n" : "\r";
  return Status::Ok();
}

}  // namespace

Status ReadAcceptLines(const std::string& path, std::vector<std::string>* lines) {
  lines->clear();
  std::string bytes;
  TextFileForm form;
  if (Status s = ReadForm(path, &bytes, &form); !s.ok()) return s;
  std::u32string line;
  const std::vector<Unit> units = Decode(bytes, form.bom.size(), form.encoding);
  for (const LineSpan& span : Lines(units)) {
    line.clear();
    for (std::size_t i = span.begin; i < span.end; ++i)
      if (units[i].code != U'\r') line.push_back(units[i].code);
    lines->push_back(CodePointsToUtf8(line));
  }
  return Status::Ok();
}

Status WriteAcceptLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string bytes;
  TextFileForm form;
  if (Status s = ReadForm(path, &bytes, &form); !s.ok()) return s;
  std::string written = form.bom, encoded, line_end;
  Encode(form.line_end, form.encoding, &line_end);
  for (const std::string& line : lines) {
    if (!Encode(line, form.encoding, &encoded)) {
      return Status::Error(std::string(msg::kFixEncodingLacks) + EncodingText(form.encoding) +
                           std::string(msg::kFixEncodingLacksText) + "\"" + Utf8ToCp1251(line) + "\"");
    }
    written += encoded;
    written += line_end;
  }
  OutputFile out(path, nullptr);
  if (Status s = out.Create(); !s.ok()) return s;
  out.stream().write(written.data(), static_cast<std::streamsize>(written.size()));
  return out.Commit();
}

}  // namespace lumek::front
