// The reference search for repeated words: the walk over the line character
// by character, word by word, as the repeat check is defined. Slow and
// plainly right; the tests compare FindRepeat with it.
#ifndef LUMEK_TESTS_REFERENCE_PLAIN_REPEAT_H_
#define LUMEK_TESTS_REFERENCE_PLAIN_REPEAT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace lumek {

// What FindRepeat(line, begin, end) gives: the repeat in small letters (a
// one-letter word as written) and its 0-based span, or an empty string
// (the span then untouched).
std::string PlainFindRepeat(std::string_view line, std::size_t* begin, std::size_t* end);

}  // namespace lumek

#endif  // LUMEK_TESTS_REFERENCE_PLAIN_REPEAT_H_
