#include "context/terms/recent_saved_notes.h"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <utility>

#include "base/text.h"

namespace tavro::app::context::terms {
namespace {

constexpr std::string_view kPrefix = "tavro-notes-";
constexpr std::string_view kSuffix = ".json";

}  // namespace

std::optional<std::uint64_t> notes_file_number(std::string_view name) {
  if (!base::is_valid_utf8(name) || !name.ends_with(kSuffix)) return std::nullopt;
  std::string_view digits = name.substr(0, name.size() - kSuffix.size());
  if (!digits.starts_with(kPrefix)) return std::nullopt;
  digits.remove_prefix(kPrefix.size());
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (!base::is_all_ascii_digits(digits)) return std::nullopt;
  std::uint64_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return number;
}

std::vector<NotesFileStamp> recent_saved_notes(const std::filesystem::path& folder) {
  std::vector<std::pair<std::uint64_t, NotesFileStamp>> found;
  std::error_code error;
  std::filesystem::directory_iterator listing(folder, error);
  if (error) return {};
  for (; listing != std::filesystem::directory_iterator(); listing.increment(error)) {
    const std::filesystem::directory_entry& entry = *listing;
    const std::string name = entry.path().filename().string();
    const std::optional<std::uint64_t> number = notes_file_number(name);
    if (!number) continue;
    std::error_code size_error;
    const std::uintmax_t size = entry.file_size(size_error);
    if (size_error || size > kRecentNoteBytesMax) continue;
    std::error_code time_error;
    const std::filesystem::file_time_type modified = entry.last_write_time(time_error);
    NotesFileStamp stamp{name.substr(0, name.size() - kSuffix.size()), size, std::nullopt};
    if (!time_error) stamp.modified = modified;
    found.emplace_back(*number, std::move(stamp));
  }
  // A listing that fails part-way keeps what it gave (error is set and the iterator has ended).
  std::ranges::stable_sort(found, [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<NotesFileStamp> stamps;
  for (auto& [number, stamp] : found) {
    if (stamps.size() == kRecentNotesMax) break;
    stamps.push_back(std::move(stamp));
  }
  return stamps;
}

}  // namespace tavro::app::context::terms
