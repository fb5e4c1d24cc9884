// A file mapped read-only into memory, followed by readable zero pages, so
// that a table read from the file at an unchecked index stays in mapped
// memory as long as the index exceeds the file by no more than the slack.
// Every process that maps the same file shares its pages.
#ifndef LUMEK_SUPPORT_MAPPED_FILE_H_
#define LUMEK_SUPPORT_MAPPED_FILE_H_

#include <cstddef>
#include <memory>

namespace lumek {

class MappedFile {
 public:
  // Maps the first `size` bytes of the open file `fd` (which may be closed
  // afterwards) and `slack` bytes of zero pages after them; nullptr when
  // the system refuses. The file must not shrink while it is mapped: write
  // a new file and rename it over the old one instead.
  static std::shared_ptr<const MappedFile> Map(int fd, std::size_t size, std::size_t slack);

  ~MappedFile();
  MappedFile(const MappedFile&) = delete;  // owns the mapping
  MappedFile& operator=(const MappedFile&) = delete;

  const char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  MappedFile(const char* data, std::size_t size, std::size_t reserved)
      : data_(data), size_(size), reserved_(reserved) {}

  const char* data_;
  std::size_t size_;
  std::size_t reserved_;  // the whole reservation, file and slack
};

}  // namespace lumek

#endif  // LUMEK_SUPPORT_MAPPED_FILE_H_
