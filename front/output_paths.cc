#include "front/output_paths.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "spell/dictionaries.h"
#include "spell/lexicon.h"
#include "support/cp1251.h"
#include "support/folders.h"
#include "support/messages.h"
#include "support/replace_file.h"

namespace lumek::front {
namespace {

std::string Described(const RunPath& p) {
  std::string text = "\"" + Utf8ToCp1251(p.path) + "\" (";
  text += p.role;
  text += ')';
  return text;
}

}  // namespace

std::vector<RunPath> FilesTheRunReads(const std::string& settings_file, const std::string& dictionary_folder,
                                      const std::string& accept_file, const std::vector<std::string>& inputs) {
  std::vector<RunPath> reads;
  for (const std::string& input : inputs) reads.push_back({input, msg::kRoleText.view()});
  if (!accept_file.empty()) reads.push_back({accept_file, msg::kRoleAccept.view()});
  const std::string& dictionaries = dictionary_folder;
  for (const char* name : {kCaseFile, kFastFile, kMainFile, kAdvFile, kAbbrFile})
    reads.push_back({dictionaries + name, msg::kRoleDictionary.view()});
  reads.push_back({dictionaries + std::string(kTermsFileName), msg::kRoleDictionary.view()});
  for (const char* ending : {".aff", ".dic"})
    reads.push_back({std::string(kDefaultLexicon) + ending, msg::kRoleLexicon.view()});
  if (!settings_file.empty()) reads.push_back({settings_file, msg::kRoleSettings.view()});
  reads.push_back({DataFolder(ProgramFolder()) + "lumek.ini", msg::kRoleSettings.view()});
  return reads;
}

std::string FileIdentity(const std::string& path) {
  if (path.empty() || path == "-") return {};
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return {};
    return "file:" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  }
  // Not there yet: the file the writer would make (FinalTarget, as the
  // report does), spelt one way.
  std::error_code error;
  std::filesystem::path target = std::filesystem::absolute(FinalTarget(path), error);
  if (error) return "path:" + path;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(target, error);
  return "path:" + (error ? target.lexically_normal() : canonical).string();
}

Status CheckOutputPaths(const std::vector<RunPath>& reads, const std::vector<RunPath>& writes) {
  // By identity, so that a folder of many inputs and reports is checked in
  // one pass each.
  std::unordered_map<std::string, std::size_t> read_of;
  for (std::size_t k = 0; k < reads.size(); ++k) {
    if (std::string id = FileIdentity(reads[k].path); !id.empty()) read_of.emplace(std::move(id), k);
  }
  std::unordered_map<std::string, std::size_t> write_of;
  for (std::size_t i = 0; i < writes.size(); ++i) {
    std::string id = FileIdentity(writes[i].path);
    if (id.empty()) continue;
    if (const auto read = read_of.find(id); read != read_of.end()) {
      return Status::Error(msg::kWriteInto.str() + Described(writes[i]) + msg::kWouldReplaceRead.str() +
                           Described(reads[read->second]) + ".");
    }
    if (const auto [earlier, added] = write_of.emplace(std::move(id), i); !added) {
      return Status::Error(msg::kTwoOutputsOneFile.str() + Described(writes[earlier->second]) + msg::kAnd.str() +
                           Described(writes[i]) + ".");
    }
  }
  return Status::Ok();
}

}  // namespace lumek::front
