#include "support/mapped_file.h"

#include <sys/mman.h>
#include <unistd.h>

namespace lumek {

std::shared_ptr<const MappedFile> MappedFile::Map(int fd, std::size_t size, std::size_t slack) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t file_pages = (size + page - 1) / page * page;
  if (file_pages < size || file_pages + slack < file_pages) return nullptr;
  const std::size_t reserved = file_pages + slack;
  // The reservation: private, read-only zero pages, which take no memory
  // when read (they all map the one zero page) and no swap.
  void* area = mmap(nullptr, reserved == 0 ? page : reserved, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                    -1, 0);
  if (area == MAP_FAILED) return nullptr;
  if (size > 0 && mmap(area, size, PROT_READ, MAP_SHARED | MAP_FIXED, fd, 0) == MAP_FAILED) {
    munmap(area, reserved);
    return nullptr;
  }
  return std::shared_ptr<const MappedFile>(
      new MappedFile(static_cast<const char*>(area), size, reserved == 0 ? page : reserved));
}

MappedFile::~MappedFile() { munmap(const_cast<char*>(data_), reserved_); }

}  // namespace lumek
