// The display adapters a problem report lists, as `lspci -vmm -k` describes them: one line per VGA
// compatible, 3D or display controller, "Intel Corporation UHD Graphics 620, driver i915". Without lspci (the
// package pciutils is optional), or when it fails or hangs, the report lists none.
//
//   std::vector<std::string> gpus = display_adapters({});   // blocks up to kAdapterQueryLimit
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"

namespace tavro::app::os {

// kAdapterQueryLimit: how long the query may run. One wedged query must not hold every later report's task.
inline constexpr std::chrono::seconds kAdapterQueryLimit{10};
// kAdapterOutputLimit: the bytes of the query's output read; a machine has a few dozen PCI records.
inline constexpr std::size_t kAdapterOutputLimit = 256 * 1024;

struct AdapterQuery {
  std::string program = "lspci";  // looked up on PATH
  // env: changes to the query's environment (tests put a fake first on PATH).
  std::map<std::string, std::optional<std::string>> env;
  base::Duration limit = kAdapterQueryLimit;
  base::Clock* clock = nullptr;  // times the limit; base::system_clock() when null
};

// display_adapters: runs the query and answers adapter_lines of its output, whatever its exit status; none
// when it cannot start or does not end within the limit (it is killed then).
std::vector<std::string> display_adapters(const AdapterQuery& query);

// adapter_lines: the output (invalid UTF-8 replaced) as records separated by blank lines of "Key:<tab>value"
// lines (a trailing CR dropped; the first of a key counts). A record whose Class is one of the three display
// classes gives "{Vendor} {Device}, driver {Driver}", the name alone without a Driver; the name trimmed, a
// record without one skipped.
std::vector<std::string> adapter_lines(std::string_view output);

}  // namespace tavro::app::os
