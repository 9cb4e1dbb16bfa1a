#include "models/gpu_probe.h"

#include <charconv>
#include <limits>
#include <system_error>

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::models {
namespace {

// The first line of `text` that is not blank, without its line feed and the carriage return before it.
std::optional<std::string_view> first_filled_line(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!base::trim_white_space(line).empty()) return line;
  }
  return std::nullopt;
}

// A decimal floating-point number: an optional sign, digits with an optional fraction and exponent, or
// "inf", "infinity", "nan" in any case. Nothing else: no white space, no hexadecimal form.
std::optional<float> parse_capability(std::string_view text) {
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-') || text.starts_with('+')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  float value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// An unsigned 64-bit decimal number: one optional leading "+", then digits only, without overflow.
std::optional<std::uint64_t> parse_memory(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<ProbedGpu> parse_gpu_line(std::string_view line) {
  const std::size_t last = line.rfind(',');
  if (last == std::string_view::npos || last == 0) return std::nullopt;
  const std::size_t before = line.rfind(',', last - 1);
  if (before == std::string_view::npos) return std::nullopt;
  const std::optional<float> capability =
      parse_capability(base::trim_white_space(line.substr(before + 1, last - before - 1)));
  if (!capability) return std::nullopt;
  return ProbedGpu{
      .name = std::string(base::trim_white_space(line.substr(0, before))),
      .compute_capability = *capability,
      .memory_mib = parse_memory(base::trim_white_space(line.substr(last + 1))),
  };
}

}  // namespace

std::string_view gpu_build_for(const std::optional<ProbedGpu>& gpu) {
  if (!gpu) return "cpu";
  return gpu->compute_capability >= 7.5F ? "cuda13" : "cuda12";
}

GpuProbe gpu_probe_from_output(std::string_view output) {
  const std::string text = base::utf8_lossy(output);
  const std::optional<std::string_view> line = first_filled_line(text);
  GpuProbe probe;
  if (line) probe.gpu = parse_gpu_line(*line);
  probe.build = std::string(gpu_build_for(probe.gpu));
  return probe;
}

}  // namespace tavro::models
