// The readers of recognised pages (hOCR, ALTO, PAGE). The first byte
// chooses what the rest is: a whole page file, or the content of an hOCR
// page, an ALTO page or a PAGE page put into that format's frame (so that
// mutations reach the walkers past the root). A file either gives
// paragraphs or an error, never both; every word lies inside its
// paragraph's line as read, and a place anywhere on a paragraph has a box
// or none without failing; a fix anywhere on the first paragraph gives a
// corrected copy that reads again. The bytes are also an image header
// whose pixel size is read (ALTO's boxes in other units are scaled by it).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "run/image_size.h"
#include "run/ocr_file.h"
#include "run/ocr_fix.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumek;
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (const std::optional<PixelSize> pixels = ImagePixelSizeOf(rest))
    fuzz::Require(pixels->width > 0 && pixels->height > 0, "an image of some pixels");
  std::string bytes;
  switch (data[0] % 4) {
    case 0:
      bytes = rest;
      break;
    case 1:
      bytes = "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><div class='ocr_page' title='bbox 0 0 9 9'>" + rest +
              "</div></body></html>";
      break;
    case 2:
      bytes = "<alto xmlns=\"http://www.loc.gov/standards/alto/ns-v4#\"><Layout><Page><PrintSpace>" + rest +
              "</PrintSpace></Page></Layout></alto>";
      break;
    default:
      bytes = "<PcGts xmlns=\"http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15\"><Page>" + rest +
              "</Page></PcGts>";
      break;
  }
  std::vector<OcrParagraph> paragraphs;
  const Status status = ReadOcrBytes(bytes, "fuzz", &paragraphs);
  fuzz::Require(status.ok() || paragraphs.empty(), "a damaged page file gives no paragraphs");
  for (const OcrParagraph& p : paragraphs) {
    std::size_t chars = 0;
    for (const char c : p.as_read) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    for (const PageWord& w : p.origin.words) fuzz::Require(w.start + w.length <= chars, "a word inside its line");
    for (int column = 0; column <= static_cast<int>(chars) + 1; column += 7) (void)PagePlaceOf(p.origin, column, 3);
  }
  if (status.ok() && !paragraphs.empty()) {
    const int column = 1 + static_cast<int>(data[0] / 4) % 16;
    const std::vector<OcrFix> fixes = {{1, column, static_cast<int>(size % 5), "и-л и"}, {1, column + 3, 2, ""}};
    std::string copy;
    fuzz::Require(CorrectedPageBytes(bytes, "fuzz", fixes, &copy).ok(), "a file that reads makes its copy");
    std::vector<OcrParagraph> again;
    fuzz::Require(ReadOcrBytes(copy, "fuzz", &again).ok(), "the corrected copy reads");
  }
  return 0;
}
