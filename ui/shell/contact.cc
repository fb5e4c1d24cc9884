#include "ui/shell/contact.h"

#include "support/cp1251.h"
#include "support/messages.h"

namespace lumek {

std::string BuildMailtoAddress(const ContactSettings& contact, std::string_view mail_caption,
                               std::string_view short_version) {
  const std::string_view name = msg::kProgramName;
  std::string a = "mailto:";
  a += ReplaceAll(contact.ContactDisplayName, " ", "%20");
  a += "%20<";
  a += mail_caption;
  a += ">";
  a += W1251("?subject=О%20программе%20").view();
  a += name;
  a += "%20";
  a += short_version;
  a += "&body=";
  a += W1251("Здравствуйте,%20").view();
  a += contact.ContactFirstName;
  a += "!%0D%0A";
  a += W1251("Использую%20вашу%20программу%20").view();
  a += name;
  a += W1251("%20версии%20").view();
  a += short_version;
  a += "%0D%0A%0D%0A";
  return a;
}

std::string BuildWebAddress(std::string_view web_caption) {
  return "http://" + std::string(web_caption) + "/";
}

std::string AboutText(std::string_view short_version, std::string_view mail_address,
                      std::string_view web_caption) {
  std::string t = msg::kProgramName.str() + " " + std::string(short_version) +
                  msg::kAboutDateSeparator.str() + msg::kReleaseDate.str() + "\r";
  t += "\r";
  t += msg::kAboutPurpose.str() + "\r";
  t += msg::kAboutOcr.str() + "\r";
  t += "\r";
  if (!mail_address.empty()) t += msg::kAboutMailLabel.str() + std::string(mail_address) + "\r";
  if (!web_caption.empty()) t += msg::kAboutWebLabel.str() + std::string(web_caption) + "\r";
  while (t.back() == '\r') t.pop_back();  // no line break after the last line
  return t;
}

}  // namespace lumek
