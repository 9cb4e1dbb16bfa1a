// Helpers for the guard's tests: short item builders and readable failure output.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "numguard/model.h"

namespace tavro::numguard {

inline void PrintTo(const NumberItem& item, std::ostream* os) {
  *os << "{\"" << item.text << "\", " << item.value << ", unit " << static_cast<int>(item.unit) << ", [";
  for (std::size_t i = 0; i < item.alternatives.size(); ++i) *os << (i ? ", " : "") << item.alternatives[i];
  *os << "]}";
}

inline void PrintTo(const NumberFinding& f, std::ostream* os) {
  *os << "{\"" << f.text << "\", kind " << static_cast<int>(f.kind) << "}";
}

namespace testing_support {

// item: a NumberItem in the order tests read best: text, value, unit, alternatives.
inline NumberItem item(std::string text, double value, NumberUnit unit = NumberUnit::None,
                       std::vector<double> alternatives = {}) {
  return NumberItem{std::move(text), std::move(alternatives), value, unit};
}

// ReadCase: a text and the numbers and codes a source reader must find in it.
struct ReadCase {
  std::string text;
  std::vector<NumberItem> numbers;
  std::vector<std::string> codes = {};
};

inline void expect_readings(const SourceNumberReader& reader, const std::vector<ReadCase>& cases) {
  for (const ReadCase& c : cases) {
    const NumberReading reading = reader.read_numbers(c.text);
    EXPECT_EQ(reading.numbers, c.numbers) << c.text;
    EXPECT_EQ(reading.codes, c.codes) << c.text;
  }
}

}  // namespace testing_support
}  // namespace tavro::numguard
