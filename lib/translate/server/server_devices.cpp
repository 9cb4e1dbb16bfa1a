/*
 * Finds the device a configured name means by running the server program and reading the list it
 * prints. device_lookup drives it: server_device_list starts the process, drains both output
 * streams on reader threads, polls for the exit and parses each stream, and device_choose then
 * matches the name against the result. The parsing and matching functions work on text alone and
 * keep no state. Nothing is cached, so every lookup runs the program again.
 */
#include "translate/server/server_devices.h"

#include <utility>

#include "base/child.h"
#include "base/stderr_tail.h"
#include "base/stop_flag.h"
#include "base/text.h"
#include "base/unicode.h"

namespace tavro::translate {

namespace {

// How long one wait for the exit lasts, and so about how late a stop request or the time limit is
// noticed.
constexpr auto kExitCheck = std::chrono::milliseconds(50);

// Steps by code point rather than by byte, so white space outside ASCII, which takes several bytes
// in UTF-8, is found too.
bool has_white_space(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint cp = base::next_code_point(text, at);
    if (base::is_white_space(cp.value)) return true;
    at += cp.size;
  }
  return false;
}

// A device list is a few short lines; the bounds keep a program that babbles from taking the memory.
[[nodiscard]] Result<base::StderrTail> read_stream(base::UniqueFd fd, const char* thread_name) {
  base::StderrTailOptions options;
  options.thread_name = thread_name;
  // With the line limit below, at most about 256 KiB of text is kept per stream.
  options.max_lines = 256;
  options.max_line_bytes = 1024;
  return base::start_stderr_tail(std::move(fd), std::move(options));
}

// Puts the lines back into one text, the form device_list_parse takes. Blank lines at the start
// vanish, which is harmless as they can name no device.
std::string joined(const base::StderrTail& tail) {
  std::string text;
  for (const std::string& line : tail.lines()) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

// Returns the bare unexpected, which converts to any std::expected with this error type, so
// functions with different value types share it.
[[nodiscard]] std::unexpected<TranslationError> server_error(std::string text) {
  return std::unexpected(TranslationError::server(std::move(text)));
}

}  // namespace

std::optional<ServerDevice> device_line_parse(std::string_view line) {
  const std::string_view trimmed = base::trim(line);
  // The space after the colon is required. "Vulkan0:" with nothing behind it loses its trailing
  // blanks in the trim, has no match and is rejected.
  const std::size_t colon = trimmed.find(": ");
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view name = trimmed.substr(0, colon);
  if (name.empty() || has_white_space(name)) return std::nullopt;
  std::string_view rest = trimmed.substr(colon + 2);
  if (trimmed.ends_with(")")) {
    // The last " (" is taken so that brackets within the description survive: "CUDA0: Card (Ti)
    // (8192 MiB, 8000 MiB free)" gives "Card (Ti)". With no " (" in the rest, the description
    // stays whole.
    if (const std::size_t open = rest.rfind(" ("); open != std::string_view::npos) rest = rest.substr(0, open);
  }
  return ServerDevice{std::string(name), std::string(base::trim(rest))};
}

std::vector<ServerDevice> device_list_parse(std::string_view output) {
  std::vector<ServerDevice> devices;
  bool listing = false;
  while (!output.empty()) {
    const std::size_t end = output.find('\n');
    const std::string_view line = output.substr(0, end);
    // Consumes the line before it is looked at, so the continue below cannot loop forever. A last
    // line without a newline leaves an empty view, which ends the loop.
    output = end == std::string_view::npos ? std::string_view() : output.substr(end + 1);
    if (!listing) {
      // The heading only switches the listing on and is not parsed itself. Lines before it are
      // dropped even when they have the shape of a device line.
      listing = base::trim(line).starts_with("Available devices:");
      continue;
    }
    if (auto device = device_line_parse(line)) devices.push_back(std::move(*device));
  }
  return devices;
}

std::string device_labels(std::span<const ServerDevice> devices) {
  if (devices.empty()) return "none";
  std::string labels;
  for (const ServerDevice& device : devices) {
    if (!labels.empty()) labels += ", ";
    labels += device.description + " (" + device.name + ")";
  }
  return labels;
}

std::expected<ServerDevice, TranslationError> device_choose(std::span<const ServerDevice> devices,
                                                            std::string_view wanted) {
  const std::string_view trimmed = base::trim(wanted);
  const std::string key = base::to_lower(trimmed);
  // Names get a full pass of their own first, so an exact name wins over a description that
  // contains the same text earlier in the list.
  for (const ServerDevice& device : devices) {
    if (base::to_lower(device.name) == key) return device;
  }
  for (const ServerDevice& device : devices) {
    // The first hit in list order wins: "4070" picks "RTX 4070 Ti" when that is listed before "RTX
    // 4070".
    if (base::to_lower(device.description).find(key) != std::string::npos) return device;
  }
  return server_error("no device named \"" + std::string(trimmed) + "\"; found: " + device_labels(devices));
}

std::expected<std::vector<ServerDevice>, TranslationError> server_device_list(const std::filesystem::path& server_path,
                                                                              std::chrono::nanoseconds limit,
                                                                              const base::StopFlag& stop) {
  // A bare name would be looked up on PATH: only the configured file may answer.
  if (!server_path.is_absolute()) {
    return server_error("cannot start " + server_path.string() + ": the program path must be absolute");
  }
  base::ChildOptions options;
  options.program = server_path.string();
  options.args = {"--list-devices"};
  // server_command removes the same variable, so the names listed here are made under the same
  // condition as those the server later receives in "--device".
  options.env = {{"GGML_VK_VISIBLE_DEVICES", std::nullopt}};
  options.stdin_mode = base::Stdio::Null;
  options.stdout_mode = base::Stdio::Pipe;
  options.stderr_mode = base::Stdio::Pipe;
  auto child = base::start_child(options);
  if (!child) return server_error("cannot start " + server_path.string() + ": " + child.error().message);
  // Both readers start before the wait below; a child that filled an unread pipe would block and
  // never exit.
  auto out = read_stream(child->take_stdout(), "tavro-llama-devices-out");
  auto err = read_stream(child->take_stderr(), "tavro-llama-devices-err");
  if (!out || !err) {
    // Reports the stream whose reader failed, standard output if both did.
    return server_error("cannot start " + server_path.string() + ": " + (out ? err : out).error().message);
  }

  // Real time: this waits for a process, not for a timer rule.
  const auto deadline = base::deadline_after(std::chrono::steady_clock::now(), limit);
  for (;;) {
    // Checked before the deadline, so a stop request wins when both hold.
    if (stop.load()) return std::unexpected(TranslationError::stopped());
    if (std::chrono::steady_clock::now() >= deadline) {
      const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
      return server_error(server_path.string() + " --list-devices did not end within " + std::to_string(seconds) +
                          " s");  // dropping the Child kills it
    }
    auto status = child->wait_for(kExitCheck);
    if (!status) return server_error("cannot start " + server_path.string() + ": " + status.error().message);
    // An empty value means the process still runs after this wait, and the loop goes round again.
    if (status->has_value()) break;
  }
  // The process may have ended with output still in the pipes. Each wait is bounded and its result
  // ignored, so a pipe that something else holds open costs at most a second, and the lines read
  // so far are parsed.
  out->wait_eof(std::chrono::seconds(1));
  err->wait_eof(std::chrono::seconds(1));
  // Each stream is read on its own: ggml's log lines on standard error ("load_backend: loaded CUDA backend
  // from ...") look like device lines and must not be taken for the list that standard output printed.
  std::vector<ServerDevice> devices = device_list_parse(joined(*out));
  // Devices from standard error go behind those from standard output, so device_choose meets the
  // latter first.
  for (ServerDevice& device : device_list_parse(joined(*err))) devices.push_back(std::move(device));
  return devices;
}

std::expected<ServerDevice, TranslationError> device_lookup(const EngineConfig& config, const base::StopFlag& stop) {
  // On failure this returns the listing's error unchanged, and no name is matched.
  auto devices = TAVRO_TRY(server_device_list(config.server_path, config.start_timeout, stop));
  return device_choose(devices, config.device_name.value_or(""));
}

}  // namespace tavro::translate
