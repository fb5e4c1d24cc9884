// lumek-bench-gen: writes the whole-run benchmark's input, deterministically.
//   lumek-bench-gen OUT_DIR [MEGABYTES [SEED]]
// OUT_DIR/dict/ the five dictionary files, OUT_DIR/patterns.txt every entry
// of the four pattern lists (one a line, for grep -F -f), OUT_DIR/corpus.txt
// about MEGABYTES MB of Windows-1251 paragraphs with CR LF line ends.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/corpus.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: lumek-bench-gen OUT_DIR [MEGABYTES [SEED]]\n");
    return 2;
  }
  const std::string out = std::string(argv[1]) + "/";
  const double megabytes = argc > 2 ? std::atof(argv[2]) : 50.0;
  const std::uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 20240611;
  mkdir(out.c_str(), 0755);
  mkdir((out + "dict").c_str(), 0755);

  const lumek::bench::TextModel model(seed);
  if (!model.WriteDictionaries(out + "dict/")) {
    std::fprintf(stderr, "lumek-bench-gen: cannot write %sdict/\n", out.c_str());
    return 1;
  }
  std::ofstream patterns(out + "patterns.txt", std::ios::binary | std::ios::trunc);
  const auto& d = model.dictionaries();
  for (const auto* list : {&d.case_list, &d.fast_list, &d.main_list, &d.adv_list}) {
    for (const std::string& entry : *list) patterns << entry << '\n';
  }
  std::ofstream corpus(out + "corpus.txt", std::ios::binary | std::ios::trunc);
  lumek::bench::Random random(seed ^ 0x5EEDu);
  model.WriteCorpus(random, static_cast<std::size_t>(megabytes * 1e6), corpus);
  if (!patterns || !corpus) {
    std::fprintf(stderr, "lumek-bench-gen: cannot write into %s\n", out.c_str());
    return 1;
  }
  return 0;
}
