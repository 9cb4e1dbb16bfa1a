/*
 * Builds the computer's display name from the environment or the system, cleans it and adds the
 * host it serves on.
 */
#include "sharing/phones/computer_name.h"

#include <unistd.h>

#include <array>

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::app::sharing {
namespace {

bool is_control(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

std::optional<std::string> system_host_name() {
  std::array<char, 256> name{};
  // One byte less than the zeroed array is offered, so the text ends in a zero even when the name
  // is cut.
  if (::gethostname(name.data(), name.size() - 1) != 0) return std::nullopt;
  return std::string(name.data());
}

}  // namespace

std::string printable_prefix(std::string_view text, std::size_t n) {
  std::string kept;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size() && characters < n;) {
    const base::CodePoint cp = base::next_code_point(text, at);
    // Advances before the control check, so a skipped character cannot stall the loop.
    at += cp.size;
    if (is_control(cp.value)) continue;
    base::append_utf8(kept, cp.value);
    ++characters;
  }
  return kept;
}

std::string computer_name(const base::EnvLookup& env, const std::optional<std::string>& system_name,
                          std::string_view address) {
  std::optional<std::string> chosen;
  // A variable set to an empty text still ends the search, and the host then stands alone.
  for (const char* variable : {"COMPUTERNAME", "HOSTNAME"}) {
    std::optional<std::string> value = env ? env(variable) : std::nullopt;
    if (value && base::is_valid_utf8(*value)) {
      chosen = std::move(value);
      break;
    }
  }
  if (!chosen && system_name && base::is_valid_utf8(*system_name)) chosen = system_name;
  // The cut comes before the trim, so leading spaces use up some of the 40 characters.
  const std::string name(base::trim_white_space(printable_prefix(chosen.value_or(""), kComputerNameCharacters)));
  const std::string_view host = address.substr(0, address.find(':'));
  if (name.empty()) return std::string(host);
  return name + " (" + std::string(host) + ")";
}

std::string computer_name(const base::EnvLookup& env, std::string_view address) {
  return computer_name(env, system_host_name(), address);
}

}  // namespace tavro::app::sharing
