// Pointing a LibreOffice profile at the check server, and back: the
// grammar checking's LanguageTool settings (BaseURL, IsEnabled) and
// Russian's grammar checker in the profile's registrymodifications.xcu.
// What those items held before is kept beside the file
// (lumek-office-setup.xcu) until the set-up is undone.
#ifndef LUMEK_APP_OFFICE_SETUP_H_
#define LUMEK_APP_OFFICE_SETUP_H_

#include <string>

#include "support/status.h"

namespace lumek::cli {

// The profile LibreOffice uses by default: $XDG_CONFIG_HOME/libreoffice/4
// (or ~/.config/libreoffice/4); it holds user/registrymodifications.xcu.
std::string DefaultOfficeProfile();

// Sets the profile `profile` to check through the server at `base_url`
// (".../v2"). Refused while the office runs on it (its .lock file); a set-up
// done again changes the address and keeps what was there first.
Status SetUpOffice(const std::string& profile, const std::string& base_url);

// Puts back what the profile held before the first SetUpOffice and removes
// the kept copy; refused while the office runs or when there is nothing to undo.
Status UndoOfficeSetUp(const std::string& profile);

}  // namespace lumek::cli

#endif  // LUMEK_APP_OFFICE_SETUP_H_
