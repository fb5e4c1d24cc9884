// The text file source and the line reader under it: the count Open gives
// is the number of lines Next delivers, Skip passes over exactly the lines
// Next delivers, and no line holds an LF or a CR. With the encoding
// detected, a text that cannot be decoded fails with a message, and one
// that opens delivers the lines it counted.
//
// Then the same bytes as one line read as UTF-8 (broken UTF-8 counting a
// code point a byte): ToFormC equals the form C of utf8proc_map (the
// reference, whose reordering costs the square of a run of marks: fine on
// inputs of a few kilobytes) and is its own fixed point; the Windows-1251
// line has one byte per character of the normalised one; CharacterStarts
// gives one start per byte of it, never falling, then the line's code
// point count.
#include <utf8proc.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "run/source.h"
#include "support/form_c.h"
#include "support/status.h"
#include "support/text_encoding.h"
#include "support/text_lines.h"

namespace {

bool ReferenceFormC(std::string_view utf8, std::string* out) {
  utf8proc_uint8_t* composed = nullptr;
  const utf8proc_ssize_t n =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()), static_cast<utf8proc_ssize_t>(utf8.size()),
                   &composed, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  if (n >= 0) out->assign(reinterpret_cast<const char*>(composed), static_cast<std::size_t>(n));
  std::free(composed);
  return n >= 0;
}

// Code points as the engine counts them: a broken sequence is one per byte.
std::size_t CodePoints(std::string_view utf8) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < utf8.size(); ++n) {
    utf8proc_int32_t u = 0;
    const auto k = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data() + i),
                                    static_cast<utf8proc_ssize_t>(utf8.size() - i), &u);
    i += k > 0 ? static_cast<std::size_t>(k) : 1;
  }
  return n;
}

// The form C properties of `line` (above).
void CheckFormC(std::string_view line) {
  using namespace lumek;
  std::string expected, got = "unchanged";
  const bool valid = ReferenceFormC(line, &expected);
  fuzz::Require(ToFormC(line, &got) == valid, "ToFormC fails exactly on invalid UTF-8");
  if (valid) {
    fuzz::Require(got == expected, "ToFormC gives the reference's form C");
    std::string again;
    fuzz::Require(ToFormC(got, &again) && again == got, "form C of form C is itself");
  } else {
    fuzz::Require(got == "unchanged", "a failed ToFormC leaves its output alone");
  }

  std::string cp1251, normalized;
  Utf8LineToCp1251(line, &cp1251, &normalized);
  if (valid) fuzz::Require(normalized == expected, "the line is normalised to form C");
  fuzz::Require(cp1251.size() == CodePoints(normalized), "one Windows-1251 byte per character");

  const std::vector<std::size_t> starts = CharacterStarts(line);
  fuzz::Require(starts.size() == cp1251.size() + 1, "one start per character, then the count");
  fuzz::Require(starts.back() == CodePoints(line), "the last entry is the line's code point count");
  for (std::size_t i = 1; i < starts.size(); ++i)
    fuzz::Require(starts[i - 1] <= starts[i], "the starts never fall");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumek;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = fuzz::ScratchFolder() + "text.txt";
  fuzz::WriteFile(path, bytes);

  {
    TextFileSource detected(path);
    std::int64_t counted = -1;
    if (const Status opened = detected.Open(&counted); !opened.ok()) {
      fuzz::Require(!opened.message().empty(), "a text that cannot be decoded says why");
    } else {
      std::int64_t lines = 0;
      std::string text;
      while (detected.Next(&text)) ++lines;
      fuzz::Require(!detected.status().ok() || lines == counted, "a decoded text delivers the lines it counted");
    }
    detected.Close();
  }

  TextFileSource source(path, TextEncoding::kCp1251);
  std::int64_t count = -1;
  fuzz::Require(source.Open(&count).ok(), "a regular file opens");
  std::int64_t delivered = 0;
  std::string line;
  while (source.Next(&line)) {
    ++delivered;
    fuzz::Require(line.find_first_of("\r\n") == std::string::npos, "a line holds no line end");
  }
  fuzz::Require(source.status().ok(), "a regular file reads to its end");
  fuzz::Require(delivered == count, "Open counts the lines Next delivers");
  source.Close();

  // The line ends as the source decides them: at CR for a text that a
  // first reading shows to have CRs and no LF.
  std::istringstream probe(bytes);
  TextLineReader lf_reader(probe);
  while (lf_reader.Skip()) {
  }
  const LineEnds ends = lf_reader.CrOnly() ? LineEnds::kCr : LineEnds::kLf;
  std::istringstream a(bytes), b(bytes);
  TextLineReader next(a, ends), skip(b, ends);
  std::int64_t skipped = 0;
  while (skip.Skip()) ++skipped;
  std::int64_t read = 0;
  while (next.Next(&line)) ++read;
  fuzz::Require(skipped == read && read == count, "Skip, Next and the source agree");

  CheckFormC(bytes);
  return 0;
}
