// For tests: what a session builder has written into its ONNX Runtime options.
#pragma once

#include <optional>
#include <string>

#include "runtime/ort_status.h"
#include "runtime/session_builder.h"

namespace tavro::runtime::testing {

// session_config_entry: the value of the builder's session configuration entry `key`, nullopt when it is not set.
inline std::optional<std::string> session_config_entry(const SessionBuilder& builder, const std::string& key) {
  const OrtApi& api = ort_api();
  OrtSessionOptions* options = builder.options();
  int has = 0;
  if (!ort_check(api.HasSessionConfigEntry(options, key.c_str(), &has)) || !has) return std::nullopt;
  std::size_t size = 0;
  if (!ort_check(api.GetSessionConfigEntry(options, key.c_str(), nullptr, &size)) || size == 0) return std::nullopt;
  std::string value(size, '\0');
  if (!ort_check(api.GetSessionConfigEntry(options, key.c_str(), value.data(), &size))) return std::nullopt;
  value.resize(size > 0 ? size - 1 : 0);  // the size counts the terminating NUL
  return value;
}

}  // namespace tavro::runtime::testing
