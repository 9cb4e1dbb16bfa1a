// Small list rules of the features: the windows preview mode opens and its three glossary packs, the pages'
// listeners of the "my-line" event, the next
// glossary file of a folder listing, the built-in glossary packs kept beside the user's, the terms of a
// glossary, the next uninstall folder and the preview's slide lines. None keeps state.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/event.h"
#include "translate/glossary/glossary_entry.h"
#include "translate/glossary/glossary_pack.h"

namespace tavro::app::core {

// kPreviewWindowsVariable: the variable that names the windows preview mode opens.
inline constexpr std::string_view kPreviewWindowsVariable = "TAVRO_PREVIEW_WINDOWS";

// preview_window_list: the comma list `value` (trimmed pieces) keeping only "settings", "setup", "start",
// "saved", "ended" and "speak", exactly so written, in order; empty unless preview mode is on and the
// variable is set.
std::vector<std::string> preview_window_list(bool preview, const std::optional<std::string>& value);

// preview_packs: copies of the packs whose id is exactly "business", "idioms" or "ko-slang", in their order.
std::vector<translate::GlossaryPack> preview_packs(std::span<const translate::GlossaryPack> packs);

// PageListener: one listener of a page's event table: its id and what it listens on: any target, one labelled
// target (a window or a web view of `label`), or the application as a whole.
struct PageListener {
  enum class On { Any, Label, Application };
  std::uint32_t id = 0;
  On on = On::Any;
  std::string label;  // for On::Label
};

// room_and_captions_listeners: the ids of `listeners`, in their order, that the "my-line" event reaches: those
// on any target, and those on the label "room" or "captions"; none on the application as a whole.
std::vector<std::uint32_t> room_and_captions_listeners(std::span<const PageListener> listeners);

// glossary_file_next: the path of the next entry of `listing` whose extension is "txt" in any letter case;
// entries that cannot be read are skipped; none at the listing's end.
std::optional<std::filesystem::path> glossary_file_next(std::filesystem::directory_iterator& listing);

// BuiltinPack: a glossary pack the program carries: its name and its text.
struct BuiltinPack {
  std::string_view name;
  std::string_view text;
};

// glossary_pack_header_id: the id of the pack header at the start of `text` (its "#" lines before the first
// entry), or none when that header does not read.
std::optional<std::string> glossary_pack_header_id(std::string_view text);

// builtin_packs_kept: the built-in packs, in order, whose header reads and whose id no pack of the user's
// folder (`user_ids`) has: the user's pack takes the built-in one's place.
std::vector<BuiltinPack> builtin_packs_kept(std::span<const BuiltinPack> builtin,
                                            const std::set<std::string>& user_ids);

// glossary_terms_add: adds each entry's source term, then its other written forms, lower-cased, to `terms`.
void glossary_terms_add(std::span<const translate::GlossaryEntry> entries, std::set<std::string>& terms);

// uninstall_folder_next: from `names` (advanced past what it takes), the first `base / name` that is not,
// component by component, one of `listed`; none when the names run out.
std::optional<std::filesystem::path> uninstall_folder_next(const std::filesystem::path& base,
                                                           std::span<const std::string>& names,
                                                           std::span<const std::filesystem::path> listed);

// preview_slide_lines: each (source, translation) pair as a slide line: on the first pass without the
// translation and not done, on the second (`second_pass`) with it and done.
std::vector<engine::Event::SlideLine> preview_slide_lines(std::span<const std::pair<std::string, std::string>> texts,
                                                          bool second_pass);

}  // namespace tavro::app::core
