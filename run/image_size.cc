#include "run/image_size.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

namespace lumek {
namespace {

// The image's bytes at any offset: of a buffer, or of a file read where
// asked (a TIFF's directory may follow its image data).
class Bytes {
 public:
  explicit Bytes(std::string_view buffer) : buffer_(buffer) {}
  explicit Bytes(std::ifstream* file) : file_(file) {}
  // Up to `n` bytes at `at`; fewer at the end.
  std::string_view At(std::uint64_t at, std::size_t n) {
    if (file_ == nullptr) {
      if (at >= buffer_.size()) return {};
      return buffer_.substr(static_cast<std::size_t>(at), n);
    }
    read_.assign(n, '\0');
    file_->clear();
    file_->seekg(static_cast<std::streamoff>(at));
    if (!*file_) return {};
    file_->read(read_.data(), static_cast<std::streamsize>(n));
    read_.resize(static_cast<std::size_t>(file_->gcount()));
    return read_;
  }

 private:
  std::string_view buffer_;
  std::ifstream* file_ = nullptr;
  std::string read_;
};

std::uint32_t Big(std::string_view b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

std::uint32_t Little(std::string_view b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

std::optional<PixelSize> Sized(std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return std::nullopt;
  return PixelSize{static_cast<long>(width), static_cast<long>(height)};
}

// PNG: the signature, then the IHDR chunk's width and height.
std::optional<PixelSize> Png(Bytes& bytes) {
  const std::string_view b = bytes.At(0, 24);
  if (b.size() < 24 || b.substr(12, 4) != "IHDR") return std::nullopt;
  return Sized(Big(b, 16, 4), Big(b, 20, 4));
}

// JPEG: the segments up to the first start of frame (SOF0..SOF15 but the
// DHT, JPG and DAC markers C4, C8, CC).
std::optional<PixelSize> Jpeg(Bytes& bytes) {
  std::uint64_t at = 2;
  for (int segments = 0; segments < 100000; ++segments) {
    const std::string_view b = bytes.At(at, 9);
    if (b.size() < 2 || static_cast<unsigned char>(b[0]) != 0xFF) return std::nullopt;
    const unsigned marker = static_cast<unsigned char>(b[1]);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA || b.size() < 4) return std::nullopt;  // no frame before the data
    const std::uint32_t length = Big(b, 2, 2);
    if (length < 2) return std::nullopt;
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (b.size() < 9) return std::nullopt;
      return Sized(Big(b, 7, 2), Big(b, 5, 2));  // the height comes first
    }
    at += 2 + length;
  }
  return std::nullopt;
}

// TIFF: the first image file directory's ImageWidth (256) and ImageLength
// (257), SHORT or LONG.
std::optional<PixelSize> Tiff(Bytes& bytes) {
  const std::string_view head = bytes.At(0, 8);
  if (head.size() < 8) return std::nullopt;
  const bool little = head[0] == 'I';
  const auto read = [&](std::string_view b, std::size_t at, int n) { return little ? Little(b, at, n) : Big(b, at, n); };
  const std::uint64_t ifd = read(head, 4, 4);
  const std::string_view count_bytes = bytes.At(ifd, 2);
  if (count_bytes.size() < 2) return std::nullopt;
  const std::size_t count = read(count_bytes, 0, 2);
  const std::string dir(bytes.At(ifd + 2, count * 12));
  std::uint32_t width = 0, height = 0;
  for (std::size_t e = 0; e + 12 <= dir.size(); e += 12) {
    const std::uint32_t tag = read(dir, e, 2), type = read(dir, e + 2, 2);
    if (tag != 256 && tag != 257) continue;
    const std::uint32_t value = type == 3 ? read(dir, e + 8, 2) : type == 4 ? read(dir, e + 8, 4) : 0;
    (tag == 256 ? width : height) = value;
  }
  return Sized(width, height);
}

// A JPEG 2000 codestream's SIZ marker: the grid's size less its offset.
std::optional<PixelSize> Codestream(Bytes& bytes, std::uint64_t at) {
  const std::string_view b = bytes.At(at, 24);
  if (b.size() < 24 || Big(b, 0, 2) != 0xFF4F || Big(b, 2, 2) != 0xFF51) return std::nullopt;
  const std::uint32_t x = Big(b, 8, 4), y = Big(b, 12, 4);
  const std::uint32_t x0 = Big(b, 16, 4), y0 = Big(b, 20, 4);
  if (x0 >= x || y0 >= y) return std::nullopt;
  return Sized(x - x0, y - y0);
}

// A JP2 file: its header box's image header box (its height first), or
// its codestream's size.
std::optional<PixelSize> Jp2(Bytes& bytes) {
  std::uint64_t at = 0, end = UINT64_MAX;
  for (int boxes = 0; boxes < 10000 && at < end; ++boxes) {
    const std::string_view b = bytes.At(at, 16);
    if (b.size() < 8) return std::nullopt;
    std::uint64_t length = Big(b, 0, 4);
    const std::string_view type = b.substr(4, 4);
    std::uint64_t header = 8;
    if (length == 1) {
      if (b.size() < 16) return std::nullopt;
      length = (static_cast<std::uint64_t>(Big(b, 8, 4)) << 32) | Big(b, 12, 4);
      header = 16;
    } else if (length == 0) {
      length = end == UINT64_MAX ? UINT64_MAX / 2 : end - at;  // to the end
    }
    if (length < header) return std::nullopt;
    if (type == "jp2h") {  // a superbox: walk into it
      end = std::min(end, at + length);
      at += header;
      continue;
    }
    if (type == "ihdr") {
      const std::string_view h = bytes.At(at + header, 8);
      if (h.size() < 8) return std::nullopt;
      return Sized(Big(h, 4, 4), Big(h, 0, 4));
    }
    if (type == "jp2c") return Codestream(bytes, at + header);
    if (length > UINT64_MAX / 4) return std::nullopt;
    at += length;
  }
  return std::nullopt;
}

std::optional<PixelSize> SizeOf(Bytes& bytes) {
  const std::string b(bytes.At(0, 12));
  const std::string_view v = b;
  if (v.starts_with("\x89PNG\r\n\x1A\n")) return Png(bytes);
  if (v.starts_with("\xFF\xD8")) return Jpeg(bytes);
  if (v.starts_with(std::string_view("II*\0", 4)) || v.starts_with(std::string_view("MM\0*", 4))) return Tiff(bytes);
  if (v.starts_with(std::string_view("\0\0\0\x0CjP  \r\n\x87\n", 12))) return Jp2(bytes);
  if (v.starts_with("\xFF\x4F\xFF\x51")) return Codestream(bytes, 0);
  return std::nullopt;
}

}  // namespace

std::optional<PixelSize> ImagePixelSizeOf(std::string_view b) {
  Bytes bytes(b);
  return SizeOf(bytes);
}

std::optional<PixelSize> ImagePixelSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Bytes bytes(&in);
  return SizeOf(bytes);
}

}  // namespace lumek
