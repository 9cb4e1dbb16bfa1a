#include "meeting/saved_notes/notes_id.h"

#include <algorithm>
#include <charconv>

namespace tavro::app::meeting {
namespace {

constexpr std::string_view kJson = ".json";
constexpr std::size_t kDigitsMax = 20;

bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool saved_notes_id_valid(std::string_view id) {
  if (!id.starts_with(kSavedNotesPrefix)) return false;
  const std::string_view digits = id.substr(kSavedNotesPrefix.size());
  return !digits.empty() && digits.size() <= kDigitsMax && std::ranges::all_of(digits, ascii_digit);
}

std::string saved_notes_id_for(std::uint64_t started_ms) {
  return std::string(kSavedNotesPrefix) + std::to_string(started_ms);
}

std::optional<std::uint64_t> saved_notes_id_digits(std::string_view id) {
  if (!saved_notes_id_valid(id)) return std::nullopt;
  const std::string_view digits = id.substr(kSavedNotesPrefix.size());
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

std::optional<std::string> saved_notes_id_of_file(std::string_view name) {
  if (!name.ends_with(kJson)) return std::nullopt;
  const std::string_view id = name.substr(0, name.size() - kJson.size());
  if (!saved_notes_id_valid(id)) return std::nullopt;
  return std::string(id);
}

std::filesystem::path saved_notes_path(const std::filesystem::path& folder, std::string_view id) {
  return folder / (std::string(id) + std::string(kJson));
}

}  // namespace tavro::app::meeting
