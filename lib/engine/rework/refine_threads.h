// The refinement of shown lines in the background: cloud lines again with the cloud's stronger model on
// "tavro-refine" (one thread per translator build), and device lines through a device refiner on
// "tavro-refine-device". The program installs no device refiner: that thread then never starts and its count of
// requests in flight stays 0. Both publish through the recent lines, where a refined line never replaces a
// retranslated one; neither reports a failure.
//
//   auto cloud = start_refine_thread(translator, events, recent, threads);   // none: no stronger model
//   if (cloud) cloud_refine_send(&*cloud, line, translator.messages, now);
//   device_refiner_install(refiner);                                          // tests only
//   SessionRefinement refinement;                                             // the service of the session start
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/channel.h"
#include "base/clock.h"
#include "engine/event.h"
#include "engine/lines/recent_lines.h"
#include "engine/services/refinement.h"
#include "engine/threads/engine_thread.h"
#include "translate/model.h"
#include "translate/packs/language_pack.h"
#include "translate/translator.h"

namespace tavro::engine {

// DeviceProposal: a device refiner's answer: a proposed text, none (nothing to propose), or a failure's text.
using DeviceProposal = std::expected<std::optional<std::string>, std::string>;

// DeviceRefiner: proposes a better text for a line from the chat messages of its translation and its current
// target text. Called on "tavro-refine-device" only.
using DeviceRefiner =
    std::function<DeviceProposal(std::span<const translate::ChatMessage> messages, std::string_view target)>;

// device_refiner_install: fills the process's device refiner slot (an empty function empties it); sessions
// started afterwards refine their device lines with it.
void device_refiner_install(DeviceRefiner refiner);

// device_refiner_installed: a copy of the slot's refiner; empty when none is installed.
DeviceRefiner device_refiner_installed();

// start_refine_thread: for a translator whose cloud part is a Gemini client with a stronger model, a detached
// "tavro-refine" thread that refines the cloud lines sent to it (the newest two waiting, each one request of at
// most 300 tokens) and its sender; dropping every sender ends it. None otherwise, and when the thread cannot
// start. `clock` (which must outlive the thread) measures the refined line's latency.
std::optional<base::Sender<RefineRequest>> start_refine_thread(const translate::Translator& translator,
                                                               base::Sender<Event> events,
                                                               const RetranslateShared& shared, ThreadStarter& threads,
                                                               base::Clock& clock = base::system_clock());

// DeviceRefineJob: what a device refinement needs besides its request.
struct DeviceRefineJob {
  DeviceRefiner refiner;
  translate::LanguagePack pack;
  base::Clock* clock = &base::system_clock();
};

// translation_checks_apply: the refiner's proposal for the request's line, trimmed and glossed; none for a
// failure, no proposal, a blank or unchanged text, a text answer_usable refuses, a number finding the line did
// not have already, or a negation turned that was not turned before. Otherwise the line with the text, its
// findings and negation result, the term mentions still missing from it, its latency since the request and via
// "refined"; its error and untranslated mark are kept.
std::optional<Event::Line> translation_checks_apply(const DeviceRefineJob& job, const RefineRequest& request);

// start_refine_device_thread: with `enabled` and an installed refiner, the detached "tavro-refine-device"
// thread and its link: it takes the newest two waiting requests (the older ones are dropped), drops a request
// while the device is too slow (device_too_slow), refines the rest with translation_checks_apply and publishes
// them; the count of requests in flight comes back to 0 whatever becomes of them. None otherwise.
std::optional<RefineLink> start_refine_device_thread(bool enabled, const translate::LanguagePack& pack,
                                                     base::Sender<Event> events, const RetranslateShared& shared,
                                                     ThreadStarter& threads, base::Clock& clock = base::system_clock());

// SessionRefinement: the Refinement service: start_refine_device_thread with the session's pack.
class SessionRefinement final : public Refinement {
 public:
  explicit SessionRefinement(std::shared_ptr<ThreadStarter> threads = system_thread_starter())
      : threads_(std::move(threads)) {}

  std::optional<RefineLink> start_refine_device_thread(bool on, const SessionConfig& config, base::Sender<Event> events,
                                                       const RetranslateShared& recent) override;

 private:
  std::shared_ptr<ThreadStarter> threads_;
};

}  // namespace tavro::engine
