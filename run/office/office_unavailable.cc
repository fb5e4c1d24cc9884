// The stand-in for a build without LibreOffice's SDK: every call says that
// the open document cannot be checked with this build.
#include "run/office/libreoffice.h"

#include "support/messages.h"

namespace lumek {

struct LibreOffice::State {};

LibreOffice::LibreOffice(LibreOfficeOptions) : state_(std::make_unique<State>()) {}
LibreOffice::~LibreOffice() = default;

bool LibreOffice::Available() { return false; }
pid_t LibreOffice::started_process() const { return 0; }

WordStatus LibreOffice::Connect() { return WordStatus::Error(msg::kOfficeUnavailable); }
WordStatus LibreOffice::BindActiveDocument() { return WordStatus::Error(msg::kOfficeUnavailable); }
WordStatus LibreOffice::ParagraphCount(int* count) {
  *count = 0;
  return WordStatus::Error(msg::kOfficeUnavailable);
}
WordStatus LibreOffice::ParagraphText(int, std::u16string*) {
  return WordStatus::Error(msg::kOfficeUnavailable);
}

}  // namespace lumek
