// The readers of .docx, .odt and .fodt documents. The first byte chooses
// what the rest is: a whole .docx or .odt package, a flat .fodt document,
// or the main XML part of a .docx or .odt, which is then packed (so that the
// fuzzer reaches the XML walkers without having to mend ZIP checksums).
// A document either gives paragraphs or an error, never both.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_util.h"
#include "run/document_file.h"
#include "tests/document_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumek;
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  DocumentFormat format = DocumentFormat::kFlatOdt;
  std::string bytes;
  switch (data[0] % 5) {
    case 0:
      format = DocumentFormat::kDocx;
      bytes = rest;
      break;
    case 1:
      format = DocumentFormat::kOdt;
      bytes = rest;
      break;
    case 2:
      bytes = rest;
      break;
    case 3:
      format = DocumentFormat::kDocx;
      bytes = test::MakeDocx(rest);
      break;
    default:
      format = DocumentFormat::kOdt;
      bytes = test::MakeOdt(rest);
      break;
  }
  const DocumentParagraphs got = ReadDocumentBytes(bytes, format, "fuzz");
  fuzz::Require(got.ok() || got.paragraphs.empty(), "a damaged document gives no paragraphs");
  return 0;
}
