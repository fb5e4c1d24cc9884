// Russian nouns after a number: which of their three forms a count takes.
#ifndef LUMEK_SUPPORT_PLURAL_H_
#define LUMEK_SUPPORT_PLURAL_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace lumek {

// The form of a noun after `count`: `one` after 1, 21, 101 ... (not 11,
// 111), `few` after 2-4, 22-24 ... (not 12-14), `many` after the others
// (0, 5-20, 25-30 ...): 1 строка, 2 строки, 5 строк. The sign does not
// count. The forms may be in any encoding; one of them comes back.
constexpr std::string_view PluralForm(std::int64_t count, std::string_view one, std::string_view few,
                                      std::string_view many) {
  const std::uint64_t n = count < 0 ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
  const std::uint64_t last = n % 10;
  const std::uint64_t tens = n % 100;
  if (tens >= 11 && tens <= 14) return many;
  if (last == 1) return one;
  if (last >= 2 && last <= 4) return few;
  return many;
}

// The count in digits, a blank and the noun's form: "5 строк".
inline std::string CountText(std::int64_t count, std::string_view one, std::string_view few, std::string_view many) {
  std::string text = std::to_string(count);
  text += ' ';
  text += PluralForm(count, one, few, many);
  return text;
}

}  // namespace lumek

#endif  // LUMEK_SUPPORT_PLURAL_H_
