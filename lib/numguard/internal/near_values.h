// Tolerance look-ups without a nested scan: values sorted once, then each query looks only at the few
// values close enough to pass values_equal either way round.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace tavro::numguard::internal {

template <class Tag>
class NearValues {
 public:
  // add: remembers `value` with `tag`; values that are not finite are never equal to anything and are left out.
  void add(double value, Tag tag) {
    if (std::isfinite(value)) entries_.push_back({value, tag});
  }

  // sort: must run after the last add and before the first query.
  void sort() {
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.value < b.value; });
  }

  // for_each_near: calls `f(value, tag)` for every value that might equal `center` under a tolerance taken
  // from either side (a superset: the caller applies the exact test). Stops when `f` returns true.
  template <class F>
  void for_each_near(double center, F&& f) const {
    if (!std::isfinite(center)) return;
    const double reach = std::max(std::fabs(center), 1.0) * 4e-9;
    auto it = std::lower_bound(entries_.begin(), entries_.end(), center - reach,
                               [](const Entry& e, double v) { return e.value < v; });
    for (; it != entries_.end() && it->value <= center + reach; ++it) {
      if (f(it->value, it->tag)) return;
    }
  }

  bool empty() const { return entries_.empty(); }

 private:
  struct Entry {
    double value;
    Tag tag;
  };
  std::vector<Entry> entries_;
};

}  // namespace tavro::numguard::internal
