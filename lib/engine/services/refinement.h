// What the session start-up and the workers use of the refinement work: the request that hands a shown line
// to a refinement thread, the device link with its count of requests in flight, and the starter of the
// device-side refinement thread ("tavro-refine-device"), which starts it, detached, when the session asks for it
// and the process allows it. Refinement owns the threads and what they make of a request.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/channel.h"
#include "base/clock.h"
#include "engine/event.h"
#include "engine/services/retranslate_shared.h"
#include "translate/model.h"

namespace tavro::engine {

struct SessionConfig;  // "engine/session_config.h"

// RefineRequest: one shown line handed to a refinement thread.
struct RefineRequest {
  Event::Line line;                              // as it was sent
  std::vector<translate::ChatMessage> messages;  // the chat request that produced its translation
  base::SteadyTime requested_at{};               // the refined line's latency is measured from here

  friend bool operator==(const RefineRequest&, const RefineRequest&) = default;
};

// RefineLink: the device refinement thread's input and the requests it has not finished yet. The sender counts
// one up per request sent; the thread counts one down per request it is done with.
struct RefineLink {
  base::Sender<RefineRequest> sender;
  std::shared_ptr<std::atomic<std::uint32_t>> in_flight = std::make_shared<std::atomic<std::uint32_t>>(0);
};

class Refinement {
 public:
  virtual ~Refinement() = default;

  // start_refine_device_thread: when `on` is set and the process allows it, starts the detached
  // "tavro-refine-device" thread, which publishes what it refines through the session's recent lines, and
  // returns its link; the thread ends when every sender is gone. Otherwise starts nothing and returns none. A
  // refused start is the starter's own affair (none).
  virtual std::optional<RefineLink> start_refine_device_thread(bool on, const SessionConfig& config,
                                                               base::Sender<Event> events,
                                                               const RetranslateShared& recent) = 0;
};

}  // namespace tavro::engine
