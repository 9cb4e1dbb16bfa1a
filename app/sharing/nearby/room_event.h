// RoomEvent: the members of one engine event payload that the nearby rooms read, each at its default when the
// payload lacks it or holds another JSON type: a text member reads as "", "id" and "masked" as 0, "untranslated"
// as false. Any payload reads without failing; a payload that is not an object reads as an event of no kind.
//
//   RoomEvent event = room_event_read(payload);
//   if (event.kind == "line" && !event.refines()) ...
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace tavro::app::sharing {

struct RoomEvent {
  std::string kind;
  std::string state;        // kind "state": the engine's state word
  std::uint64_t id = 0;     // the caption line the event belongs to
  std::string source;       // the words heard
  std::string target;       // the translation (kind "draft": the draft translation)
  std::string source_lang;  // "lang"."source"
  std::string target_lang;  // "lang"."target"
  std::string lang;         // "lang" as a plain code (kind "also")
  std::string text;         // kind "also": the extra translation
  std::string via;
  std::uint64_t masked = 0;   // kind "draft": the unsettled trailing units
  bool masked_chars = false;  // "masked_unit" is "chars"; words otherwise
  bool untranslated = false;

  // refines: "via" is "refined" or "retranslated": the event replaces the translation of a kept line.
  bool refines() const { return via == "refined" || via == "retranslated"; }
  // closes: a "state" event of "failed" or "stopped", which closes confirmation cards.
  bool closes() const { return kind == "state" && (state == "failed" || state == "stopped"); }
};

RoomEvent room_event_read(const nlohmann::json& payload);

}  // namespace tavro::app::sharing
