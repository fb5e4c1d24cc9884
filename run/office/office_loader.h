// The office as the programs see it: the open-document module (office_module.h)
// loaded at the first Connect, from beside the program or from its installed
// folder (lib/.../lumek/). Until the module is loaded, and when it cannot be,
// every call says why in Russian: the module is missing, or LibreOffice's
// libraries are.
#ifndef LUMEK_RUN_OFFICE_OFFICE_LOADER_H_
#define LUMEK_RUN_OFFICE_OFFICE_LOADER_H_

#include <memory>
#include <string>

#include "run/office/libreoffice.h"
#include "run/office_app.h"

namespace lumek {

class LoadableOffice : public OfficeApp {
 public:
  // `program_folder` (ending in '/') is where the module is looked for
  // first; empty: the running executable's folder.
  explicit LoadableOffice(LibreOfficeOptions options = {}, std::string program_folder = {});
  ~LoadableOffice() override;

  // Forward to the module's office; keep in step with OfficeApp.
  Status Connect() override;
  Status BindActiveDocument() override;
  Status ListDocuments(std::vector<OfficeDocument>* documents) override;
  Status BindDocument(std::size_t index) override;
  Status ParagraphCount(int* count) override;
  Status Notes(std::vector<OfficeNote>* notes) override;
  Status ParagraphText(int index, std::u16string* text) override;
  Status AddAnnotations(const std::vector<OfficeAnnotation>& annotations, int* added) override;
  Status RemoveOwnAnnotations(int* removed) override;
  Status SelectText(int paragraph, int begin, int length) override;
  Status ReplaceText(int paragraph, int begin, int length, const std::u16string& text) override;

 private:
  Status Load();

  LibreOfficeOptions options_;
  std::string program_folder_;
  std::unique_ptr<OfficeApp> office_;
  Status load_status_;
};

}  // namespace lumek

#endif  // LUMEK_RUN_OFFICE_OFFICE_LOADER_H_
