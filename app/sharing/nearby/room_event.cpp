#include "sharing/nearby/room_event.h"

namespace tavro::app::sharing {
namespace {

std::string text_of(const nlohmann::json& object, const char* name) {
  const auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::uint64_t number_of(const nlohmann::json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end() || !it->is_number_integer()) return 0;
  // A number built in the program is signed even when it is not negative; a negative one is no line id.
  if (it->is_number_unsigned()) return it->get<std::uint64_t>();
  const std::int64_t value = it->get<std::int64_t>();
  return value < 0 ? 0 : static_cast<std::uint64_t>(value);
}

}  // namespace

RoomEvent room_event_read(const nlohmann::json& payload) {
  RoomEvent event;
  if (!payload.is_object()) return event;
  event.kind = text_of(payload, "kind");
  event.state = text_of(payload, "state");
  event.id = number_of(payload, "id");
  event.source = text_of(payload, "source");
  event.target = text_of(payload, "target");
  if (const auto lang = payload.find("lang"); lang != payload.end()) {
    if (lang->is_object()) {
      event.source_lang = text_of(*lang, "source");
      event.target_lang = text_of(*lang, "target");
    } else if (lang->is_string()) {
      event.lang = lang->get<std::string>();
    }
  }
  event.text = text_of(payload, "text");
  event.via = text_of(payload, "via");
  event.masked = number_of(payload, "masked");
  event.masked_chars = text_of(payload, "masked_unit") == "chars";
  const auto untranslated = payload.find("untranslated");
  event.untranslated = untranslated != payload.end() && untranslated->is_boolean() && untranslated->get<bool>();
  return event;
}

}  // namespace tavro::app::sharing
