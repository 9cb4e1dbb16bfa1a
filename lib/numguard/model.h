// The number guard's model: what a reader finds in a text and what the check reports.
//
// A source reader lists the numbers of a source line that a translation must carry (NumberItem) and the
// codes that must reappear letter for letter; a target reader lists every number value of a translation.
// Each language has one of each, as a stateless constant object; numbers_check ("numguard/check.h") compares
// the two sides with any pair of them.
//
//   class MySourceReader final : public tavro::numguard::SourceNumberReader {
//    public:
//     tavro::numguard::NumberReading read_numbers(std::string_view text) const override;
//   };
//
// Readers hold no mutable state: every operation is a pure function of its text, safe on any thread, never
// fails, and gives a (possibly empty) list for any text, valid UTF-8 or not.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::numguard {

// NumberUnit: the unit a number was read with. Values above Century are treated as None.
enum class NumberUnit : std::uint8_t {
  Second = 0,
  Minute = 1,  // a reader adds the value × 60 (seconds) as an alternative
  Hour = 2,    // value × 60 (minutes)
  Year = 3,
  Decade = 4,   // value × 10 (years)
  Century = 5,  // value × 100 (years)
  None = 255,   // no unit was read
};

// NumberItem: one number of a source text.
struct NumberItem {
  std::string text;                  // as written in the source; what a finding shows
  std::vector<double> alternatives;  // other values that count as the same number, in the reader's order
  double value = 0;
  NumberUnit unit = NumberUnit::None;

  friend bool operator==(const NumberItem&, const NumberItem&) = default;
};

// NumberReading: what a source reader found, each list in the reader's order.
struct NumberReading {
  std::vector<NumberItem> numbers;
  std::vector<std::string> codes;  // tokens that must reappear letter for letter (versions, dotted numbers)

  friend bool operator==(const NumberReading&, const NumberReading&) = default;
};

// TypedValue: one number of a translation, with the unit the reader saw (None when it saw none).
struct TypedValue {
  double value = 0;
  NumberUnit unit = NumberUnit::None;

  friend bool operator==(const TypedValue&, const TypedValue&) = default;
};

// SourceNumberReader: reads the numbers a translation must keep.
// Readers are shared constant objects, never owned through this interface (hence the protected destructor).
class SourceNumberReader {
 public:
  // read_numbers: the numbers and codes of `text`. Never fails; an empty reading when there are none.
  virtual NumberReading read_numbers(std::string_view text) const = 0;

 protected:
  constexpr SourceNumberReader() = default;
  ~SourceNumberReader() = default;
};

// TargetNumberReader: reads every number a translation shows. It reads generously: a value read in excess
// does no harm, a value it misses makes a source number look lost.
class TargetNumberReader {
 public:
  // read_values: every number value of `text`, in text order (repeats kept). Never fails.
  virtual std::vector<double> read_values(std::string_view text) const = 0;

  // read_typed_values: the same numbers with their units. This default gives every value of read_values the
  // unit None; a reader that knows unit words overrides it.
  virtual std::vector<TypedValue> read_typed_values(std::string_view text) const;

 protected:
  constexpr TargetNumberReader() = default;
  ~TargetNumberReader() = default;
};

// FindingKind: what a finding says about the translation. Callers treat kinds below AddedTimeOfDay as
// numbers the translation lost.
enum class FindingKind : std::uint8_t {
  MissingCode = 0,     // a code of the source does not occur in the translation
  MissingNumber = 1,   // a number of the source has no matching number in the translation
  AddedTimeOfDay = 2,  // the translation states a morning or afternoon that the source does not back
  AddedCurrency = 3,   // the translation states money in a currency that the source does not mention
};

// NumberFinding: one finding; `text` is the source's number or code, or the translation's mention.
struct NumberFinding {
  std::string text;
  FindingKind kind = FindingKind::MissingNumber;

  friend bool operator==(const NumberFinding&, const NumberFinding&) = default;
};

// NumberReport: missing codes, then missing numbers, then added findings. Empty: nothing was found.
using NumberReport = std::vector<NumberFinding>;

// values_equal: whether `other` equals `reference` within the guard's tolerance:
// |reference − other| < max(|reference|, 1) × 1e-9. The tolerance comes from `reference` alone, so the
// comparison is not symmetric. Values that are not finite never equal anything.
bool values_equal(double reference, double other);

}  // namespace tavro::numguard
