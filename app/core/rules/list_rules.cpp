#include "core/rules/list_rules.h"

#include <algorithm>

#include "base/text.h"
#include "base/unicode.h"
#include "settings/record.h"
#include "translate/glossary/glossary_pack.h"

namespace tavro::app::core {

std::vector<std::string> preview_window_list(bool preview, const std::optional<std::string>& value) {
  static constexpr std::string_view kKnown[] = {"settings", "setup", "start", "saved", "ended", "speak"};
  std::vector<std::string> windows;
  if (!preview || !value || !base::is_valid_utf8(*value)) return windows;
  for (std::string& piece : settings::comma_list(*value)) {
    if (std::ranges::find(kKnown, piece) != std::end(kKnown)) windows.push_back(std::move(piece));
  }
  return windows;
}

std::vector<translate::GlossaryPack> preview_packs(std::span<const translate::GlossaryPack> packs) {
  static constexpr std::string_view kShown[] = {"business", "idioms", "ko-slang"};
  std::vector<translate::GlossaryPack> shown;
  for (const translate::GlossaryPack& pack : packs) {
    if (std::ranges::find(kShown, pack.id) != std::end(kShown)) shown.push_back(pack);
  }
  return shown;
}

std::vector<std::uint32_t> room_and_captions_listeners(std::span<const PageListener> listeners) {
  std::vector<std::uint32_t> ids;
  for (const PageListener& listener : listeners) {
    const bool reached =
        listener.on == PageListener::On::Any ||
        (listener.on == PageListener::On::Label && (listener.label == "room" || listener.label == "captions"));
    if (reached) ids.push_back(listener.id);
  }
  return ids;
}

std::optional<std::filesystem::path> glossary_file_next(std::filesystem::directory_iterator& listing) {
  for (std::error_code error; listing != std::filesystem::directory_iterator(); listing.increment(error)) {
    if (error) return std::nullopt;
    const std::filesystem::path path = listing->path();
    if (base::iequals_ascii(path.extension().string(), ".txt")) {
      listing.increment(error);
      if (error) listing = std::filesystem::directory_iterator();
      return path;
    }
  }
  return std::nullopt;
}

std::optional<std::string> glossary_pack_header_id(std::string_view text) {
  // The header is every line before the first one that is neither blank nor a "#" line.
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t line_end = std::min(text.find('\n', end), text.size());
    const std::string_view line = base::trim(text.substr(end, line_end - end));
    if (!line.empty() && !line.starts_with('#') && !line.starts_with("\xEF\xBB\xBF#")) break;
    end = line_end + 1;
  }
  auto header = translate::glossary_pack_parse(text.substr(0, std::min(end, text.size())));
  if (!header) return std::nullopt;
  return std::move(header->id);
}

std::vector<BuiltinPack> builtin_packs_kept(std::span<const BuiltinPack> builtin,
                                            const std::set<std::string>& user_ids) {
  std::vector<BuiltinPack> kept;
  for (const BuiltinPack& pack : builtin) {
    const std::optional<std::string> id = glossary_pack_header_id(pack.text);
    if (id && !user_ids.contains(*id)) kept.push_back(pack);
  }
  return kept;
}

void glossary_terms_add(std::span<const translate::GlossaryEntry> entries, std::set<std::string>& terms) {
  for (const translate::GlossaryEntry& entry : entries) {
    if (!entry.source.empty()) terms.insert(base::to_lower(entry.source));
    for (const std::string& variant : entry.variants) terms.insert(base::to_lower(variant));
  }
}

std::optional<std::filesystem::path> uninstall_folder_next(const std::filesystem::path& base,
                                                           std::span<const std::string>& names,
                                                           std::span<const std::filesystem::path> listed) {
  while (!names.empty()) {
    const std::filesystem::path candidate = base / names.front();
    names = names.subspan(1);
    if (std::ranges::none_of(listed, [&](const std::filesystem::path& seen) { return seen == candidate; })) {
      return candidate;
    }
  }
  return std::nullopt;
}

std::vector<engine::Event::SlideLine> preview_slide_lines(std::span<const std::pair<std::string, std::string>> texts,
                                                          bool second_pass) {
  std::vector<engine::Event::SlideLine> lines;
  lines.reserve(texts.size());
  for (const auto& [source, translation] : texts) {
    lines.push_back({.text = source,
                     .translation = second_pass ? std::optional<std::string>(translation) : std::nullopt,
                     .done = second_pass});
  }
  return lines;
}

}  // namespace tavro::app::core
