#include "os/crash/crash_panic.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "base/text.h"
#include "os/crash/crash_records.h"
#include "os/crash/split_keeping_empty.h"

namespace tavro::app::os {
namespace {

constexpr std::size_t kPartMaxBytes = 64;

std::atomic<base::PanicHook> previous_hook{nullptr};

bool user_folder(std::string_view part) {
  const std::string lower = base::ascii_lower(part);
  return lower == "home" || lower == "users" || lower == "documents and settings";
}

bool part_plain(std::string_view part) {
  return part.size() <= kPartMaxBytes && std::ranges::all_of(part, [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
                  c == '-';
         });
}

}  // namespace

std::string location_scrub(std::string_view path, std::uint32_t line, std::uint32_t column) {
  const std::vector<std::string_view> parts = split_keeping_empty(path, "/\\");
  std::optional<std::string_view> user;
  if (const auto found = std::ranges::find_if(parts, user_folder); found != parts.end() && found + 1 != parts.end()) {
    user = *(found + 1);
  }
  std::size_t from = parts.size() - 1;
  for (std::size_t i = parts.size(); i-- > 0;) {
    if (parts[i] == "src") {
      if (i > 0) from = i - 1;
      break;
    }
  }
  std::vector<std::string_view> tail(parts.begin() + static_cast<std::ptrdiff_t>(from), parts.end());
  const auto holds_user = [&] { return user && std::ranges::find(tail, *user) != tail.end(); };
  if (holds_user()) tail = {parts.back()};
  const std::string place = ":" + std::to_string(line) + ":" + std::to_string(column);
  if (!std::ranges::all_of(tail, part_plain) || holds_user()) return "(unknown)" + place;
  std::string joined;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    if (i > 0) joined += '/';
    joined += tail[i];
  }
  return joined + place;
}

void crash_setup(const std::filesystem::path& folder, std::string_view version) {
  if (program_crash_records().configure(folder, version)) {
    previous_hook.store(base::panic_hook_exchange(&crash_panic_hook));
  }
}

void crash_panic_hook(const base::PanicInfo& info) {
  (void)program_crash_records().panic_report(info.location);
  if (const base::PanicHook previous = previous_hook.load()) previous(info);
}

}  // namespace tavro::app::os
