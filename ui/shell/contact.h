// The author's contact settings and the texts made from them: the mail
// link, the web link and the about box. No value is built in; all texts
// are Windows-1251.
#ifndef LUMEK_UI_SHELL_CONTACT_H_
#define LUMEK_UI_SHELL_CONTACT_H_

#include <string>
#include <string_view>

namespace lumek {

// The keys of the settings file's [Contact] section carry these names.
struct ContactSettings {
  std::string ContactMailAddress;
  std::string ContactDisplayName;
  std::string ContactFirstName;
  std::string WebSiteAddress;  // a host name, optionally with a path, no scheme
};

inline constexpr std::string_view kContactSection = "Contact";

// "mailto:Display%20Name%20<address>?subject=...&body=..." for a new mail to
// the author that names the program and its version twice. Only blanks
// ("%20") and line ends ("%0D%0A") are escaped; Cyrillic stays as it is.
std::string BuildMailtoAddress(const ContactSettings& contact, std::string_view mail_caption,
                               std::string_view short_version);

// "http://" + the web label's caption + "/".
std::string BuildWebAddress(std::string_view web_caption);

// The about box's text, lines separated by a single CR: the name, version
// and date, the purpose, and one line for each contact address that is set.
std::string AboutText(std::string_view short_version, std::string_view mail_address,
                      std::string_view web_caption);

}  // namespace lumek

#endif  // LUMEK_UI_SHELL_CONTACT_H_
