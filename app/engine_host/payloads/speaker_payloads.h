// The payloads of speakers, relabelled lines and called names.
//
//   "speaker-name"  speaker, name, line: a proposal that speaker `speaker` is `name`, heard in line `line`
//   "labelled"      lines [[line id, speaker]], merged [[speaker that goes, speaker that stays]], both in the
//                   event's order, possibly empty
//   "name-called"   line, name, addressed (true: the line speaks to the person; false: it only names them)
//
// Nothing is sorted, merged or checked against the lines: the payload repeats what the engine decided.
// Pure functions; any thread.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/event.h"

namespace tavro::app::engine_host {

nlohmann::json speaker_name_payload(const engine::Event::SpeakerName& proposal);
nlohmann::json labelled_payload(const engine::Event::Labelled& labelled);
nlohmann::json name_called_payload(const engine::Event::NameCalled& called);

}  // namespace tavro::app::engine_host
