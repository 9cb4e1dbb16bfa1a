// The callback through which the speakers thread reports that telling speakers apart is unavailable.
#pragma once

#include <functional>
#include <string_view>

#include "base/channel.h"
#include "engine/event.h"

namespace tavro::engine {

// notice_speakers_unavailable: a callback holding `events` that sends the notice "speakers-unavailable" with
// the reason it is given; a send after the application is gone is dropped.
std::function<void(std::string_view reason)> notice_speakers_unavailable(base::Sender<Event> events);

}  // namespace tavro::engine
