// The text file source and the line reader under it: the count Open gives
// is the number of lines Next delivers, Skip passes over exactly the lines
// Next delivers, and no line holds an LF or a CR. With the encoding
// detected, a text that cannot be decoded fails with a message, and one
// that opens delivers the lines it counted.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz/fuzz_util.h"
#include "run/source.h"
#include "support/status.h"
#include "support/text_encoding.h"
#include "support/text_lines.h"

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

  std::istringstream a(bytes), b(bytes);
  TextLineReader next(a), skip(b);
  std::int64_t skipped = 0;
  while (skip.Skip()) ++skipped;
  std::int64_t read = 0;
  while (next.Next(&line)) ++read;
  fuzz::Require(skipped == read && read == count, "Skip, Next and the source agree");
  return 0;
}
