/*
 * Turns a number token into Spanish words in two stages: the run is cut into integer and fraction
 * digits, then each part is worded. spanish_number drives both, with number_parts deciding what
 * the separators mean and spanish_cardinal wording the integer by recursion on quotient and
 * remainder. apocope is used twice, before a scale word inside the recursion and before "dólares"
 * at the end. The functions share only constant tables, so one call does not affect another.
 */
#include "speech/g2p/es/numbers.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/text.h"
#include "base/unicode.h"
#include "speech/g2p/number_token.h"

namespace tavro::speech {
namespace {

// Values below 30 index this table directly, and entries 0 to 9 also name the units after "y" and
// the digits after the decimal point.
constexpr std::array<std::string_view, 30> kSpanishUnits{
    "cero",         "uno",         "dos",        "tres",        "cuatro",     "cinco",       "seis",      "siete",
    "ocho",         "nueve",       "diez",       "once",        "doce",       "trece",       "catorce",   "quince",
    "dieciséis",    "diecisiete",  "dieciocho",  "diecinueve",  "veinte",     "veintiuno",   "veintidós", "veintitrés",
    "veinticuatro", "veinticinco", "veintiséis", "veintisiete", "veintiocho", "veintinueve",
};
// Indexed by the tens digit; entries 0 to 2 are not read, because values below 30 take
// kSpanishUnits first.
constexpr std::array<std::string_view, 10> kSpanishTens{
    "", "", "", "treinta", "cuarenta", "cincuenta", "sesenta", "setenta", "ochenta", "noventa",
};
constexpr std::array<std::string_view, 10> kHundreds{
    "",           "ciento",      "doscientos",  "trescientos", "cuatrocientos",
    "quinientos", "seiscientos", "setecientos", "ochocientos", "novecientos",
};

struct Ending {
  std::string_view written;
  std::string_view shortened;
};
// Tried in order: "veintiuno" also ends in "uno".
constexpr std::array<Ending, 2> kApocopes{{{"veintiuno", "veintiún"}, {"uno", "un"}}};

constexpr std::uint64_t kThousand = 1'000;
constexpr std::uint64_t kMillion = 1'000'000;

bool is_separator(char c) { return c == '.' || c == ','; }

// NumberParts: a run cut into its integer digits and the digits after its decimal point.
struct NumberParts {
  std::string integer;
  std::string_view fraction;
};

std::string without_separators(std::string_view run) {
  std::string digits(run);
  std::erase_if(digits, is_separator);
  return digits;
}

// mixed_decimal: the parts of a run that writes both separators, thousands grouped by the kind that comes
// first up to its last separator, which is of the other kind: "1.000,50" and "2,500.75".
std::optional<NumberParts> mixed_decimal(std::string_view run) {
  const std::size_t first = run.find_first_of(".,");
  const std::size_t last = run.find_last_of(".,");
  if (first == std::string_view::npos || run[first] == run[last]) return std::nullopt;
  const char grouping = run[first];
  const std::string_view integer = run.substr(0, last);
  // In "1.000,000,5" the part before the last comma still holds a comma, so the run is refused
  // here and number_parts cuts it at its first separator instead.
  if (integer.find(run[last]) != std::string_view::npos || !thousands_grouped(integer, grouping)) {
    return std::nullopt;
  }
  return NumberParts{without_separators(integer), run.substr(last + 1)};
}

NumberParts number_parts(std::string_view run) {
  // The mixed form must be tried first: thousands_grouped looks at one separator alone, so it
  // accepts the comma of "12.345,678", and the run would read as 12345678.
  if (auto mixed = mixed_decimal(run)) return std::move(*mixed);
  if (thousands_grouped(run, '.') || thousands_grouped(run, ',')) return {without_separators(run), {}};
  const std::size_t point = run.find_first_of(".,");
  if (point == std::string_view::npos) return {std::string(run), {}};
  return {std::string(run.substr(0, point)), run.substr(point + 1)};
}

}  // namespace

bool thousands_grouped(std::string_view run, char separator) {
  std::size_t at = run.find(separator);
  if (at == std::string_view::npos) return false;
  // Each pass measures the piece from one separator to the next or to the end: "1.000.00" passes
  // on "000" and fails on "00".
  while (at != std::string_view::npos) {
    const std::size_t next = run.find(separator, at + 1);
    const std::size_t end = next == std::string_view::npos ? run.size() : next;
    if (end - at - 1 != 3) return false;
    at = next;
  }
  return true;
}

std::string spanish_cardinal(std::uint64_t value) {
  if (value < 30) return std::string(kSpanishUnits[value]);
  if (value < 100) {
    std::string words(kSpanishTens[value / 10]);
    if (value % 10 != 0) (words += " y ") += kSpanishUnits[value % 10];
    return words;
  }
  if (value == 100) return "cien";
  if (value < kThousand) {
    std::string words(kHundreds[value / 100]);
    if (value % 100 != 0) words += " " + spanish_cardinal(value % 100);
    return words;
  }
  const bool millions = value >= kMillion;
  const std::uint64_t scale = millions ? kMillion : kThousand;
  // Count and remainder are both smaller than value, so the recursion ends. 21000 gives count 21,
  // whose "veintiuno" is shortened to "veintiún" before " mil".
  const std::uint64_t count = value / scale;
  std::string words;
  if (count == 1) {
    words = millions ? "un millón" : "mil";
  } else {
    words = apocope(spanish_cardinal(count)) + (millions ? " millones" : " mil");
  }
  if (value % scale != 0) words += " " + spanish_cardinal(value % scale);
  return words;
}

std::string apocope(std::string_view words) {
  for (const Ending& ending : kApocopes) {
    if (words.ends_with(ending.written)) {
      return std::string(words.substr(0, words.size() - ending.written.size())) + std::string(ending.shortened);
    }
  }
  return std::string(words);
}

std::string spanish_number(std::string_view token) {
  const auto [dollar, percent, run, suffix] = number_token(token);
  const NumberParts parts = number_parts(run);
  const std::optional<std::uint64_t> value = base::decimal_value(parts.integer);
  // An integer beyond 64 bits has no value and leaves the words empty; what is appended next then
  // starts with a space, which the final trim removes.
  std::string words = value ? spanish_cardinal(*value) : "";
  if (!parts.fraction.empty()) {
    words += " punto";
    for (const char c : parts.fraction) {
      if (base::is_ascii_digit(c)) words += " " + std::string(kSpanishUnits[static_cast<std::size_t>(c - '0')]);
    }
  }
  if (percent) words += " por ciento";
  // apocope sees the end of the whole phrase, so "$21" gives "veintiún dólares", while "$1.50"
  // ends in "cero" and keeps its "uno".
  if (dollar) words = parts.integer == "1" && parts.fraction.empty() ? "un dólar" : apocope(words) + " dólares";
  if (!suffix.empty()) (words += ' ') += suffix;
  return std::string(base::trim_white_space(words));
}

}  // namespace tavro::speech
