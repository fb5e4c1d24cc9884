#include "front/output_file.h"

#include <string_view>
#include <utility>

namespace lumek::front {

OutputFile::Buffer::int_type OutputFile::Buffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

std::streamsize OutputFile::Buffer::xsputn(const char* s, std::streamsize n) {
  if (!status_.ok()) return 0;
  status_ = sink_.Write(std::string_view(s, static_cast<std::size_t>(n)));
  return status_.ok() ? n : 0;
}

OutputFile::OutputFile(std::string path, TemporaryFileRegistry* registry)
    : sink_(std::move(path)), buffer_(sink_), stream_(&buffer_) {
  sink_.SetTemporaryRegistry(registry);
}

OutputFile::~OutputFile() { Discard(); }

Status OutputFile::Create() {
  Status s = sink_.Create();
  open_ = s.ok();
  return s;
}

Status OutputFile::Commit() {
  if (!open_) return Status::Ok();
  open_ = false;
  if (!buffer_.status().ok()) {
    sink_.Discard();
    return buffer_.status();
  }
  return sink_.Close();
}

void OutputFile::Discard() {
  if (open_) sink_.Discard();
  open_ = false;
}

}  // namespace lumek::front
