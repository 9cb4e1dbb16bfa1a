#include "numguard/model.h"

#include <algorithm>
#include <cmath>

namespace tavro::numguard {

std::vector<TypedValue> TargetNumberReader::read_typed_values(std::string_view text) const {
  const std::vector<double> values = read_values(text);
  std::vector<TypedValue> typed;
  typed.reserve(values.size());
  for (double v : values) typed.push_back(TypedValue{v, NumberUnit::None});
  return typed;
}

bool values_equal(double reference, double other) {
  if (!std::isfinite(reference) || !std::isfinite(other)) return false;
  return std::fabs(reference - other) < std::max(std::fabs(reference), 1.0) * 1e-9;
}

}  // namespace tavro::numguard
