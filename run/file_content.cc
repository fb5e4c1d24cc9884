#include "run/file_content.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "support/cp1251.h"
#include "support/messages.h"

namespace lumek {
namespace {

constexpr std::string_view kOle2Signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
constexpr std::string_view kRtfSignature("{\\rtf");

// The C0 control characters a text may hold any number of.
bool TextControl(unsigned char c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == 0x1A || c == 0x1E || c == 0x1F;
}

}  // namespace

ContentVerdict JudgeContent(std::string_view head, TextEncoding encoding) {
  ContentVerdict verdict;
  if (head.starts_with(kOle2Signature)) {
    verdict.content = FileContent::kOle2;
    return verdict;
  }
  if (head.starts_with(kRtfSignature)) {
    verdict.content = FileContent::kRtf;
    return verdict;
  }
  if (encoding != TextEncoding::kAuto) return verdict;
  std::size_t bom = 0;
  const TextEncoding by_bom = EncodingOfBom(head, &bom);
  if (by_bom == TextEncoding::kUtf16Le || by_bom == TextEncoding::kUtf16Be) return verdict;
  head = head.substr(0, kContentSample);
  std::size_t controls = 0;
  for (std::size_t i = 0; i < head.size(); ++i) {
    const auto c = static_cast<unsigned char>(head[i]);
    if (c == 0) {
      verdict.content = FileContent::kNotText;
      verdict.first_nul = static_cast<std::int64_t>(i);
      return verdict;
    }
    if (c < 0x20 && !TextControl(c)) ++controls;
  }
  // More than 5 %, in whole numbers: controls / size > 1 / 20.
  if (controls * 20 > head.size()) {
    verdict.content = FileContent::kNotText;
    verdict.control_percent = static_cast<int>(controls * 100 / head.size());
  }
  return verdict;
}

std::string ReadFileHead(const std::string& path, std::size_t size) {
  std::string head;
  // Not blocking, as the text source: a FIFO is refused there, not waited on.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return head;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    head.resize(size);
    std::size_t have = 0;
    while (have < head.size()) {
      const ssize_t n = pread(fd, head.data() + have, head.size() - have, static_cast<off_t>(have));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      have += static_cast<std::size_t>(n);
    }
    head.resize(have);
  }
  close(fd);
  return head;
}

Status NotTextError(std::string_view name, const ContentVerdict& verdict) {
  std::string text = msg::kFilePrefix.str();
  text += '"';
  text += name == "-" ? msg::kStandardInput.str() : Utf8ToCp1251(name);
  text += '"';
  text += msg::kNotText.view();
  if (verdict.first_nul >= 0) {
    text += msg::kNotTextNul.view();
    text += std::to_string(verdict.first_nul);
  } else {
    text += msg::kNotTextControls.view();
    text += std::to_string(verdict.control_percent);
    text += msg::kNotTextControlsEnd.view();
  }
  text += msg::kNotTextHint.view();
  return Status::Error(std::move(text));
}

std::string_view OfficeFormatName(FileContent content) {
  return content == FileContent::kRtf ? msg::kFormatRtf.view() : msg::kFormatOle2.view();
}

}  // namespace lumek
