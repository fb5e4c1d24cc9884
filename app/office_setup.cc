#include "app/office_setup.h"

#include <pugixml.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string_view>

#include "support/cp1251.h"
#include "support/folders.h"
#include "support/messages.h"
#include "support/replace_file.h"

namespace lumek::cli {
namespace {

constexpr const char* kLanguageTool = "/org.openoffice.Office.Linguistic/GrammarChecking/LanguageTool";
constexpr const char* kCheckerList = "/org.openoffice.Office.Linguistic/ServiceManager/GrammarCheckerList";
constexpr const char* kChecker = "org.openoffice.lingu.LanguageToolGrammarChecker";

// The settings the set-up owns: an item's path and its property's name.
struct Owned {
  const char* path;
  const char* prop;
};
constexpr Owned kOwned[] = {
    {kLanguageTool, "BaseURL"},
    {kLanguageTool, "IsEnabled"},
    {kCheckerList, "ru-RU"},
};

constexpr const char* kEmptyItems =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n</oor:items>\n";

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::string Folder(const std::string& profile) { return profile.back() == '/' ? profile : profile + "/"; }

Status Fail(std::string_view message, const std::string& path) {
  return Status::Error(std::string(message) + "\"" + Utf8ToCp1251(path) + "\"");
}

// Reads an items file; a missing one is an empty list.
Status Load(const std::string& path, pugi::xml_document* doc) {
  const pugi::xml_parse_result parsed =
      Exists(path) ? doc->load_file(path.c_str(), pugi::parse_default | pugi::parse_declaration)
                   : doc->load_string(kEmptyItems, pugi::parse_default | pugi::parse_declaration);
  if (!parsed || !doc->child("oor:items")) return Fail(msg::kOfficeProfileUnreadable, path);
  return Status::Ok();
}

Status Save(const pugi::xml_document& doc, const std::string& path) {
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw);
  const std::string bytes = out.str();
  const std::string target = FinalTarget(path);
  std::string temporary;
  const int fd = CreateTemporaryBeside(target, &temporary);
  if (fd < 0) return Fail(msg::kOfficeProfileUnwritable, path);
  bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ok = ::close(fd) == 0 && ok;
  ok = ok && std::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return Fail(msg::kOfficeProfileUnwritable, path);
  }
  return Status::Ok();
}

bool IsOwned(const pugi::xml_node& item, const pugi::xml_node& prop) {
  for (const Owned& o : kOwned)
    if (std::string_view(item.attribute("oor:path").value()) == o.path &&
        std::string_view(prop.attribute("oor:name").value()) == o.prop)
      return true;
  return false;
}

// Moves every owned property of `from` (each in an item of its own) to
// `to` when it is given, else drops it; items left empty go.
void TakeOwned(pugi::xml_node from, pugi::xml_node* to) {
  for (pugi::xml_node item = from.child("item"); item;) {
    pugi::xml_node next = item.next_sibling("item");
    for (pugi::xml_node prop = item.child("prop"); prop;) {
      pugi::xml_node next_prop = prop.next_sibling("prop");
      if (IsOwned(item, prop)) {
        if (to != nullptr) {
          pugi::xml_node kept = to->append_child("item");
          kept.append_attribute("oor:path") = item.attribute("oor:path").value();
          kept.append_copy(prop);
        }
        item.remove_child(prop);
      }
      prop = next_prop;
    }
    if (!item.child("prop") && !item.child("node")) from.remove_child(item);
    item = next;
  }
}

void AddProp(pugi::xml_node items, const char* path, const char* name, const char* type, const char* value,
             bool list) {
  pugi::xml_node item = items.append_child("item");
  item.append_attribute("oor:path") = path;
  pugi::xml_node prop = item.append_child("prop");
  prop.append_attribute("oor:name") = name;
  prop.append_attribute("oor:op") = "fuse";
  if (type != nullptr) prop.append_attribute("oor:type") = type;
  pugi::xml_node v = prop.append_child("value");
  if (list) {
    v.append_child("it").text() = value;
  } else {
    v.text() = value;
  }
}

// Refused while the office holds the profile.
Status NotRunning(const std::string& folder) {
  if (Exists(folder + ".lock")) return Fail(msg::kOfficeRunning, folder + ".lock");
  return Status::Ok();
}

}  // namespace

std::string DefaultOfficeProfile() { return XdgBaseFolder("XDG_CONFIG_HOME", "/.config") + "libreoffice/4/"; }

Status SetUpOffice(const std::string& profile, const std::string& base_url) {
  const std::string folder = Folder(profile);
  if (Status s = NotRunning(folder); !s.ok()) return s;
  const std::string settings = folder + "user/registrymodifications.xcu";
  const std::string kept = folder + "user/lumek-office-setup.xcu";
  if (!MakeFolders(folder + "user")) return Fail(msg::kOfficeProfileUnwritable, folder + "user");
  pugi::xml_document doc;
  if (Status s = Load(settings, &doc); !s.ok()) return s;
  pugi::xml_node items = doc.child("oor:items");
  // The first set-up keeps what the profile held; a later one only
  // changes the address.
  const bool first = !Exists(kept);
  pugi::xml_document before;
  if (first) {
    before.load_string(kEmptyItems, pugi::parse_default | pugi::parse_declaration);
    pugi::xml_node before_items = before.child("oor:items");
    TakeOwned(items, &before_items);
  } else {
    TakeOwned(items, nullptr);
  }
  AddProp(items, kLanguageTool, "BaseURL", nullptr, base_url.c_str(), false);
  AddProp(items, kLanguageTool, "IsEnabled", nullptr, "true", false);
  AddProp(items, kCheckerList, "ru-RU", "oor:string-list", kChecker, true);
  if (first) {
    if (Status s = Save(before, kept); !s.ok()) return s;
  }
  return Save(doc, settings);
}

Status UndoOfficeSetUp(const std::string& profile) {
  const std::string folder = Folder(profile);
  if (Status s = NotRunning(folder); !s.ok()) return s;
  const std::string settings = folder + "user/registrymodifications.xcu";
  const std::string kept = folder + "user/lumek-office-setup.xcu";
  if (!Exists(kept)) return Fail(msg::kOfficeNotSetUp, settings);
  pugi::xml_document doc, before;
  if (Status s = Load(settings, &doc); !s.ok()) return s;
  if (Status s = Load(kept, &before); !s.ok()) return s;
  pugi::xml_node items = doc.child("oor:items");
  TakeOwned(items, nullptr);
  for (pugi::xml_node item : before.child("oor:items").children("item")) items.append_copy(item);
  if (Status s = Save(doc, settings); !s.ok()) return s;
  if (::unlink(kept.c_str()) != 0) return Fail(msg::kOfficeProfileUnwritable, kept);
  return Status::Ok();
}

}  // namespace lumek::cli
