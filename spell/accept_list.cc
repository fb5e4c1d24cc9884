#include "spell/accept_list.h"

#include <fstream>

#include "spell/lexicon.h"
#include "support/cp1251.h"

namespace lumek {

std::string AcceptKey(std::string_view word) {
  std::string key = LowerCase(word);
  for (char& c : key)
    if (Byte(c) == kSmallYo) c = static_cast<char>(0xE5);  // е
  return key;
}

bool AcceptList::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string_view word = TrimControl(line);
    if (word.empty() || word.front() == '#') continue;
    Add(word);
  }
  return true;
}

void AcceptList::Add(std::string_view word) {
  words_.insert(AcceptKey(word));
  answers_.clear();
}

bool AcceptList::Accepts(std::string_view word, Lexicon* lexicon) {
  if (words_.empty()) return false;
  std::string key = AcceptKey(word);
  if (const auto it = answers_.find(key); it != answers_.end()) return it->second;
  bool accepted = words_.contains(key);
  if (!accepted && lexicon != nullptr) {
    for (const std::string& stem : lexicon->Stems(word))
      if (words_.contains(AcceptKey(stem))) accepted = true;
  }
  answers_.emplace(std::move(key), accepted);
  return accepted;
}

bool AcceptList::AppendToFile(const std::string& path, std::string_view word) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << word << "\r\n";
  return static_cast<bool>(out.flush());
}

}  // namespace lumek
