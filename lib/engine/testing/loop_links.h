// The listening thread's links for a session loop driven by a test: fresh channels, the flags down, empty slots.
//
//   auto ends = loop_links();
//   loop.live_session_run(models, config, ends.links, std::move(input));
//   const auto event = ends.events.recv_for(std::chrono::seconds(5));
#pragma once

#include <memory>

#include "base/channel.h"
#include "engine/command.h"
#include "engine/event.h"
#include "engine/pack_slot.h"
#include "engine/services/loading_status.h"
#include "engine/services/session_loop.h"
#include "engine/shared_values.h"

namespace tavro::engine::testing {

// LoopLinks: the links the loop holds and the test's ends of their two channels.
struct LoopLinks {
  RecognitionLinks links;
  base::Receiver<Event> events;
  base::Receiver<Command> commands;
};

inline LoopLinks loop_links() {
  auto [events_tx, events_rx] = base::unbounded_channel<Event>();
  auto [commands_tx, commands_rx] = base::unbounded_channel<Command>();
  LoopLinks ends{.links = {}, .events = std::move(events_rx), .commands = std::move(commands_rx)};
  ends.links.events = std::move(events_tx);
  ends.links.commands = std::move(commands_tx);
  ends.links.stop = make_flag(false);
  ends.links.finishing = make_flag(false);
  ends.links.paused = make_flag(false);
  ends.links.pack_slot = std::make_shared<PackSlot>();
  ends.links.speaker_slot = std::make_shared<SpeakerSlot>();
  ends.links.loading = std::make_shared<LoadingStatus>();
  return ends;
}

}  // namespace tavro::engine::testing
