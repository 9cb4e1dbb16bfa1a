// The GPU device a user names for the llama.cpp server: the server's own device list ("--list-devices") and
// the match of the configured name against it.
//
//   auto device = device_lookup(config, stop);   // runs "llama-server --list-devices"
//   if (!device) return std::unexpected(device.error());   // e.g. no device named "RTX"; found: none
//   args = {"--device", device->name, ...};
//
// The parsers are pure; device_lookup runs the server program once and blocks until it ends.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/stop_flag.h"
#include "translate/config/engine_config.h"
#include "translate/translation_error.h"

namespace tavro::translate {

// ServerDevice: one device the server lists.
struct ServerDevice {
  std::string name;         // the identifier the server prints, given back in "--device", e.g. "Vulkan0"
  std::string description;  // the human-readable name, e.g. "NVIDIA GeForce RTX 4070"

  friend bool operator==(const ServerDevice&, const ServerDevice&) = default;
};

// device_line_parse: a device line "  Vulkan0: NVIDIA GeForce RTX 4070 (12282 MiB, 11000 MiB free)": the
// trimmed line split at its first ": "; the part before is the name, which must be non-empty without white
// space (else nullopt); the description is the rest, up to its last " (" when the line ends with ")",
// trimmed.
std::optional<ServerDevice> device_line_parse(std::string_view line);

// device_list_parse: the devices of a "--list-devices" output: every line that device_line_parse accepts
// after the first line whose trimmed text begins with "Available devices:", in order; other lines are
// skipped. None without that line.
std::vector<ServerDevice> device_list_parse(std::string_view output);

// device_labels: "description (name)" of each device joined with ", "; "none" when there are none.
std::string device_labels(std::span<const ServerDevice> devices);

// device_choose: the device `wanted` names, after trimming it: the first whose name equals it ignoring case
// (full Unicode lower-casing), else the first whose description contains it ignoring case. Fails with Server
// `no device named "{wanted}"; found: {device_labels}`.
[[nodiscard]] std::expected<ServerDevice, TranslationError> device_choose(std::span<const ServerDevice> devices,
                                                                          std::string_view wanted);

// server_device_list: runs `server_path` with "--list-devices" (input from /dev/null, GGML_VK_VISIBLE_DEVICES
// removed from its environment) and parses its standard output, then its standard error, each on its own
// with device_list_parse (so that log lines on one stream never count as devices of the other's list); the
// exit code is not looked at. Fails with Server "cannot start {server_path}:
// {reason}" when it cannot be started (also when the path is not absolute, which would search PATH), Server
// "{server_path} --list-devices did not end within {n} s" when it runs past `limit` (it is killed), and Stopped when
// `stop` turns non-zero first.
[[nodiscard]] std::expected<std::vector<ServerDevice>, TranslationError> server_device_list(
    const std::filesystem::path& server_path, std::chrono::nanoseconds limit, const base::StopFlag& stop);

// device_lookup: the device config.device_name names among server_device_list(config.server_path,
// config.start_timeout, stop); fails as those two do. Requires config.device_name.
[[nodiscard]] std::expected<ServerDevice, TranslationError> device_lookup(const EngineConfig& config,
                                                                          const base::StopFlag& stop);

}  // namespace tavro::translate
