#include <algorithm>
#include <limits>

#include "base/json.h"
#include "base/unicode.h"
#include "sharing/phones/room/phones_room.h"

namespace tavro::app::sharing {
namespace {

using nlohmann::json;

// The payload's members as the room reads them: a member of another JSON type counts as missing.
std::string_view text_member(const json& object, std::string_view key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return {};
  return found->get_ref<const std::string&>();
}

std::string trimmed_member(const json& object, std::string_view key) {
  return std::string(base::trim_white_space(text_member(object, key)));
}

std::uint64_t id_member(const json& object) {
  const auto found = object.find("id");
  return found == object.end() ? 0 : base::json_unsigned(*found).value_or(0);
}

std::optional<std::uint32_t> speaker_member(const json& object) {
  const auto found = object.find("speaker");
  if (found == object.end()) return std::nullopt;
  const auto value = base::json_unsigned(*found);
  if (!value || *value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

// The line's pair of languages: the "source" and "target" texts of the "lang" object.
std::pair<std::string, std::string> pair_member(const json& object) {
  const auto found = object.find("lang");
  if (found == object.end() || !found->is_object()) return {};
  return {std::string(text_member(*found, "source")), std::string(text_member(*found, "target"))};
}

PhonesRoomLine* line_with_id(PhonesRoom& room, std::uint64_t id) {
  const auto found = std::ranges::find(room.lines.rbegin(), room.lines.rend(), id, &PhonesRoomLine::id);
  return found == room.lines.rend() ? nullptr : &*found;
}

void apply_partial(PhonesRoom& room, const json& payload) {
  const std::uint64_t id = id_member(payload);
  if (!room.lines.empty() && room.lines.back().id >= id) return;  // late: its line is already shown
  std::string text = trimmed_member(payload, "source");
  if (text.empty()) return;
  room.partial = PhonesPartial{.speaker = speaker_member(payload), .id = id, .text = std::move(text)};
  ++room.lines_revision;
}

void apply_line(PhonesRoom& room, const json& payload) {
  std::string source = trimmed_member(payload, "source");
  std::string target = trimmed_member(payload, "target");
  if (source.empty() && target.empty()) return;
  auto [source_lang, target_lang] = pair_member(payload);
  if (target.empty()) {
    target = source;
    target_lang = source_lang;
  }
  const std::uint64_t id = id_member(payload);
  const std::string_view via = text_member(payload, "via");
  if (via == "refined" || via == "retranslated") {
    PhonesRoomLine* line = line_with_id(room, id);
    if (line == nullptr) return;
    line->target = std::move(target);
    line->target_lang = std::move(target_lang);
    ++room.lines_revision;
    return;
  }
  room.lines.push_back({.source = std::move(source),
                        .source_lang = std::move(source_lang),
                        .target = std::move(target),
                        .target_lang = std::move(target_lang),
                        .speaker = speaker_member(payload),
                        .id = id});
  while (room.lines.size() > kRoomLinesKept) room.lines.pop_front();
  if (room.partial && room.partial->id <= id) room.partial.reset();
  ++room.lines_revision;
}

void apply_also(PhonesRoom& room, const json& payload) {
  PhonesRoomLine* line = line_with_id(room, id_member(payload));
  std::string lang = trimmed_member(payload, "lang");
  std::string text = trimmed_member(payload, "text");
  if (line == nullptr || lang.empty() || text.empty()) return;
  std::erase_if(line->also, [&](const auto& entry) { return entry.first == lang; });
  line->also.emplace_back(std::move(lang), std::move(text));
  ++room.lines_revision;
}

json line_for(const PhonesRoom& room, const PhonesRoomLine& line, std::uint32_t viewer, std::string_view viewer_lang,
              std::string_view label_template) {
  std::string_view text = line.source;
  std::string_view lang = line.source_lang;
  bool wait = false;
  if (line.target_lang == viewer_lang) {
    text = line.target;
    lang = line.target_lang;
  } else if (line.source_lang != viewer_lang) {
    const auto also = std::ranges::find(line.also, viewer_lang, &std::pair<std::string, std::string>::first);
    if (also != line.also.end()) {
      text = also->second;
      lang = also->first;
    } else {
      wait = true;
    }
  }
  std::optional<std::string> who;
  if (line.speaker) who = phone_label(room, *line.speaker, label_template);
  return {{"id", line.id},
          {"text", text},
          {"lang", lang},
          {"wait", wait},
          {"who", who.value_or("")},
          {"mine", line.speaker == viewer}};
}

}  // namespace

void room_apply(PhonesRoom& room, const json& payload) {
  if (!payload.is_object()) return;
  const std::string_view kind = text_member(payload, "kind");
  if (kind == "partial") {
    apply_partial(room, payload);
  } else if (kind == "discard") {
    if (!room.partial || room.partial->id != id_member(payload)) return;
    room.partial.reset();
    ++room.lines_revision;
  } else if (kind == "state") {
    if (!room.partial) return;
    room.partial.reset();
    ++room.lines_revision;
  } else if (kind == "line") {
    apply_line(room, payload);
  } else if (kind == "also") {
    apply_also(room, payload);
  }
}

json room_captions(const PhonesRoom& room, std::uint32_t viewer, std::string_view viewer_lang,
                   std::optional<std::uint64_t> known_revision, std::string_view label_template) {
  if (known_revision == room.lines_revision) return {{"rev", room.lines_revision}};
  json lines = json::array();
  for (const PhonesRoomLine& line : room.lines)
    lines.push_back(line_for(room, line, viewer, viewer_lang, label_template));
  json partial = nullptr;
  if (room.partial && room.partial->speaker == viewer)
    partial = {{"id", room.partial->id}, {"text", room.partial->text}};
  return {{"rev", room.lines_revision}, {"lines", std::move(lines)}, {"partial", std::move(partial)}};
}

}  // namespace tavro::app::sharing
