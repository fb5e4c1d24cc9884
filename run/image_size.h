// The pixel size of a page image from its file's header, without decoding
// the image: PNG, JPEG, TIFF and JPEG 2000 (a JP2 file or a bare
// codestream), the formats scanned pages come in.
#ifndef LUMEK_RUN_IMAGE_SIZE_H_
#define LUMEK_RUN_IMAGE_SIZE_H_

#include <optional>
#include <string>
#include <string_view>

namespace lumek {

struct PixelSize {
  long width = 0;
  long height = 0;
};

// The width and height in pixels the header of the image `bytes` states;
// none for another format, a header cut short or a size of 0.
std::optional<PixelSize> ImagePixelSizeOf(std::string_view bytes);

// The same of the file `path`, reading only the header's bytes (a TIFF's
// directory where it stands); none when it cannot be read.
std::optional<PixelSize> ImagePixelSize(const std::string& path);

}  // namespace lumek

#endif  // LUMEK_RUN_IMAGE_SIZE_H_
