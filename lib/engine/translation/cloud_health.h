// Cloud health: the translation worker's record of how the session's cloud translation fares. After each
// translated line the worker reports the cloud failures that the device answered instead ("cloud-fallback"),
// and tells the user once when the cloud looks unreachable and once when it works again.
//
//   CloudHealth health;                                    // one per session, kept by the worker
//   cloud_fallback_report(health, translator.backend(), events);
//
// The worker's thread only; the backend's failure log has its own lock.
#pragma once

#include <cstdint>

#include "base/channel.h"
#include "engine/event.h"
#include "translate/requests/engine_backend.h"

namespace tavro::engine {

// kCloudHistory: how many of the latest cloud answers the health looks back on.
inline constexpr std::uint32_t kCloudHistory = 10;

struct CloudHealth {
  std::uint32_t fallbacks = 0;  // cloud failures of this meeting
  std::uint32_t history = 0;    // the latest answers, newest in the lowest bit, 1 for a failure
  std::uint32_t counted = 0;    // answers the history holds, at most kCloudHistory
  bool unreachable = false;
};

// cloud_fallback_report: takes the backend's failure log and, oldest first, counts each failure, writes a line
// to the error stream with its word (cloud_failure_word, "cloud/cloud_translators.h") and sends the notice
// "cloud-fallback"; with no failure and the last answer from the
// cloud, counts a good answer. Then, with c the failures in a row: a working cloud with c above 2 or 3 failures
// among the latest answers becomes unreachable ("cloud-unreachable"); an unreachable one with c 0 and at most
// one failure among them works again ("cloud-restored"). Events that cannot be sent are dropped.
void cloud_fallback_report(CloudHealth& health, translate::EngineBackend& backend, base::Sender<Event>& events);

}  // namespace tavro::engine
