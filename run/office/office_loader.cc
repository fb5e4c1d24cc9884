#include "run/office/office_loader.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <utility>

#include "install_dirs.h"
#include "run/office/office_module.h"
#include "support/cp1251.h"
#include "support/folders.h"
#include "support/messages.h"

namespace lumek {

LoadableOffice::LoadableOffice(LibreOfficeOptions options, std::string program_folder)
    : options_(std::move(options)),
      program_folder_(program_folder.empty() ? ProgramFolder() : std::move(program_folder)) {}

LoadableOffice::~LoadableOffice() = default;

Status LoadableOffice::Load() {
  if (office_) return Status::Ok();
  if (!load_status_.ok()) return load_status_;
#if !LUMEK_WITH_OFFICE
  static_cast<void>(options_);
  static_cast<void>(program_folder_);
  load_status_ = Status::Error(msg::kOfficeUnavailable.str());
#else
  // Beside the program (the build tree), then where an installed tree keeps it.
  const std::string candidates[] = {program_folder_ + kOfficeModuleFile,
                                    program_folder_ + kModuleFromBin + kOfficeModuleFile};
  const std::string* found = nullptr;
  for (const std::string& path : candidates) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      found = &path;
      break;
    }
  }
  if (found == nullptr) {
    load_status_ = Status::Error(std::string(msg::kOfficeModuleMissing) + "\"" + Utf8ToCp1251(candidates[1]) + "\"");
    return load_status_;
  }
  // Never closed: the office's libraries do not expect to be unloaded.
  void* module = dlopen(found->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    load_status_ = Status::Error(msg::kOfficeLibrariesMissing.str(), Utf8ToCp1251(dlerror()));
    return load_status_;
  }
  const auto create = reinterpret_cast<LumekOfficeFactory>(dlsym(module, kOfficeFactorySymbol));
  OfficeApp* office = create != nullptr ? create(&options_) : nullptr;
  if (office == nullptr) {
    load_status_ = Status::Error(std::string(msg::kOfficeModuleMissing) + "\"" + Utf8ToCp1251(*found) + "\"",
                                 create == nullptr ? Utf8ToCp1251(dlerror()) : std::string());
    return load_status_;
  }
  office_.reset(office);
#endif
  return load_status_;
}

Status LoadableOffice::Connect() {
  if (Status s = Load(); !s.ok()) return s;
  return office_->Connect();
}

Status LoadableOffice::BindActiveDocument() {
  if (Status s = Load(); !s.ok()) return s;
  return office_->BindActiveDocument();
}

Status LoadableOffice::ListDocuments(std::vector<OfficeDocument>* documents) {
  documents->clear();
  if (Status s = Load(); !s.ok()) return s;
  return office_->ListDocuments(documents);
}

Status LoadableOffice::BindDocument(std::size_t index) {
  if (Status s = Load(); !s.ok()) return s;
  return office_->BindDocument(index);
}

Status LoadableOffice::ParagraphCount(int* count) {
  *count = 0;
  if (Status s = Load(); !s.ok()) return s;
  return office_->ParagraphCount(count);
}

Status LoadableOffice::Notes(std::vector<OfficeNote>* notes) {
  notes->clear();
  if (Status s = Load(); !s.ok()) return s;
  return office_->Notes(notes);
}

Status LoadableOffice::ParagraphText(int index, std::u16string* text) {
  if (Status s = Load(); !s.ok()) return s;
  return office_->ParagraphText(index, text);
}

Status LoadableOffice::AddAnnotations(const std::vector<OfficeAnnotation>& annotations, int* added) {
  *added = 0;
  if (Status s = Load(); !s.ok()) return s;
  return office_->AddAnnotations(annotations, added);
}

Status LoadableOffice::RemoveOwnAnnotations(int* removed) {
  *removed = 0;
  if (Status s = Load(); !s.ok()) return s;
  return office_->RemoveOwnAnnotations(removed);
}

Status LoadableOffice::SelectText(int paragraph, int begin, int length) {
  if (Status s = Load(); !s.ok()) return s;
  return office_->SelectText(paragraph, begin, length);
}

Status LoadableOffice::ReplaceText(int paragraph, int begin, int length, const std::u16string& text) {
  if (Status s = Load(); !s.ok()) return s;
  return office_->ReplaceText(paragraph, begin, length, text);
}

}  // namespace lumek
