// The stand-in for a build without LibreOffice's SDK: every call says that
// the open document cannot be checked with this build.
#include "run/office/libreoffice.h"

#include "support/messages.h"

namespace lumek {

struct LibreOffice::State {};

LibreOffice::LibreOffice(LibreOfficeOptions) : state_(std::make_unique<State>()) {}
LibreOffice::~LibreOffice() = default;

pid_t LibreOffice::started_process() const { return 0; }

Status LibreOffice::Connect() { return Status::Error(msg::kOfficeUnavailable.str()); }
Status LibreOffice::BindActiveDocument() { return Status::Error(msg::kOfficeUnavailable.str()); }
Status LibreOffice::ListDocuments(std::vector<OfficeDocument>* documents) {
  documents->clear();
  return Status::Error(msg::kOfficeUnavailable.str());
}
Status LibreOffice::BindDocument(std::size_t) { return Status::Error(msg::kOfficeUnavailable.str()); }
Status LibreOffice::ParagraphCount(int* count) {
  *count = 0;
  return Status::Error(msg::kOfficeUnavailable.str());
}
Status LibreOffice::Notes(std::vector<OfficeNote>* notes) {
  notes->clear();
  return Status::Error(msg::kOfficeUnavailable.str());
}
Status LibreOffice::ParagraphText(int, std::u16string*) {
  return Status::Error(msg::kOfficeUnavailable.str());
}

Status LibreOffice::AddAnnotations(const std::vector<OfficeAnnotation>&, int* added) {
  *added = 0;
  return Status::Error(msg::kOfficeUnavailable.str());
}
Status LibreOffice::RemoveOwnAnnotations(int* removed) {
  *removed = 0;
  return Status::Error(msg::kOfficeUnavailable.str());
}

}  // namespace lumek
