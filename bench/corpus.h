// Deterministic Russian-like text and typo-pattern dictionaries for the
// benchmarks: the same seed gives the same bytes on every machine (own
// generator and arithmetic, no library distributions). All text is
// Windows-1251.
#ifndef LUMEK_BENCH_CORPUS_H_
#define LUMEK_BENCH_CORPUS_H_

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace lumek::bench {

// splitmix64: small, fast and the same everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  // 0 .. n-1 (n > 0).
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
  bool Percent(unsigned p) { return Below(100) < p; }

 private:
  std::uint64_t state_;
};

// The line with a blank at each end, as the line checker's rules see it.
std::string WorkingLine(std::string_view line);

// Sizes of the generated lists; the main list is the big one.
struct DictionarySizes {
  std::size_t case_entries = 300;
  std::size_t fast_entries = 1000;
  std::size_t main_entries = 20000;
  std::size_t adv_entries = 3000;
  std::size_t abbr_entries = 500;
};

struct GeneratedLists {
  std::vector<std::string> case_list, fast_list, main_list, adv_list, abbr_list;
};

class TextModel {
 public:
  explicit TextModel(std::uint64_t seed, const DictionarySizes& sizes = {});

  // The five lists, distinct entries in file order: fragments of damaged
  // words (a doubled letter, a soft or hard sign after a vowel, a hard sign
  // for a letter), some with a blank at an end; the case list holds such
  // fragments capitalised and words with one Latin look-alike letter, the
  // abbreviation list words with a capital after a small letter.
  const GeneratedLists& dictionaries() const { return dictionaries_; }

  // Writes the five files "Lumek*.dic" into `folder` (ending in '/').
  bool WriteDictionaries(const std::string& folder) const;

  // One paragraph of sentences, about `length` characters (cut to exactly
  // `length` when `exact`). About one word in 500 carries a planted pattern,
  // one in 2,000 is written twice, one in 300 is a number.
  std::string Paragraph(Random& random, std::size_t length, bool exact) const;

  // Paragraphs of 50 to 1,500 characters, CR LF line ends, until `bytes`.
  void WriteCorpus(Random& random, std::size_t bytes, std::ostream& out) const;

 private:
  std::string Word(Random& random) const;
  std::string MakeWord(Random& random) const;
  std::string Damage(Random& random, const std::string& word) const;

  std::vector<std::string> vocabulary_;
  GeneratedLists dictionaries_;
};

}  // namespace lumek::bench

#endif  // LUMEK_BENCH_CORPUS_H_
