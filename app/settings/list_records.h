// The list records of the settings' side: the meeting pairs of the settings reply and a window's place as the
// settings file stores it. The pair rows are nlohmann objects (keys in ascending byte order); a `Geometry`
// keeps its declared order x, y, width, height, which only an ordered JSON value holds.
//
//   meeting_pair_rows()[1];   // {"experimental":true,"id":"en-ja","identifies":false,"source":"en","target":"ja"}
//   geometry_value({-8, 20, 620, 520}).dump();   // {"x":-8,"y":20,"width":620,"height":520}
//
// Pure functions; any thread.
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

#include "settings/record.h"

namespace tavro::app::settings {

// meeting_pair_rows: {"id", "source", "target", "experimental", "identifies"} for each of kMeetingPairs, in
// its order; "identifies" is whether the source language is Chinese, Japanese or Korean.
nlohmann::json meeting_pair_rows();

// geometry_value: {"x", "y", "width", "height"} in this order (with an ordered `Json`; a sorted one sorts).
template <class Json = nlohmann::ordered_json>
Json geometry_value(const Geometry& g) {
  Json out = Json::object();
  out["x"] = static_cast<std::int64_t>(g.x);
  out["y"] = static_cast<std::int64_t>(g.y);
  out["width"] = static_cast<std::uint64_t>(g.width);
  out["height"] = static_cast<std::uint64_t>(g.height);
  return out;
}

}  // namespace tavro::app::settings
