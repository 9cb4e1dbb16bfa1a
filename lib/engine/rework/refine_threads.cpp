/*
 * Starts the two background threads that look for a better text for lines already shown, and holds
 * the checks a device refiner's proposal must pass. start_refine_thread packs what the cloud
 * thread needs into a record and leaves the work to refine_thread_body. The device thread runs
 * here: device_thread_body takes requests from a channel, passes them through
 * translation_checks_apply and publishes through retranslate_job. Its counter of requests in
 * flight is shared with the link the caller gets, so each request taken from the channel must
 * lower it exactly once. The refiner comes from one slot per process, read when a thread is
 * started.
 */
#include "engine/rework/refine_threads.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <utility>
#include <variant>

#include "base/clock.h"
#include "base/unicode.h"
#include "cloud/cloud_translators.h"
#include "engine/lines/term_mentions.h"
#include "engine/models/live_warm_share.h"
#include "engine/rework/gemini_cloud_model.h"
#include "engine/rework/retranslation_thread.h"
#include "engine/rework/session_retranslation.h"
#include "engine/session_config.h"
#include "engine/threads/thread_names.h"
#include "translate/checks/gloss.h"
#include "translate/checks/pack_checks.h"

namespace tavro::engine {
namespace {

struct RefinerSlot {
  std::mutex mutex;
  DeviceRefiner refiner;  // guarded by mutex
};

// A function-local static is built on first use, and the language makes that safe when several
// threads call at once.
RefinerSlot& refiner_slot() {
  static RefinerSlot slot;
  return slot;
}

// Null when the translator has no cloud part, when that part is not a ClientTranslator, or when
// its client is another kind. The pointer leads into the translator and is good only as long as
// that cloud part lives.
const cloud::GeminiClient* gemini_of(const translate::Translator& translator) {
  const auto* client = dynamic_cast<const cloud::ClientTranslator*>(translator.backend().cloud.get());
  return client != nullptr ? std::get_if<cloud::GeminiClient>(&client->client()) : nullptr;
}

// Every number finding of `found` is one the line had already.
bool findings_known(const numguard::NumberReport& found, const numguard::NumberReport& known) {
  return std::ranges::all_of(
      found, [&](const numguard::NumberFinding& finding) { return std::ranges::find(known, finding) != known.end(); });
}

// DeviceThreadInputs: what "tavro-refine-device" owns.
struct DeviceThreadInputs {
  DeviceRefineJob job;
  base::Receiver<RefineRequest> requests;
  std::shared_ptr<std::atomic<std::uint32_t>> in_flight;
  RetranslateShared shared;
  base::Sender<Event> events;
};

void done(std::atomic<std::uint32_t>& in_flight, std::uint32_t count) { in_flight.fetch_sub(count); }

// Takes requests until the senders are gone or a publish fails. On every path a request is counted
// down once: when it is pushed out by newer ones, when it has been handled, or when it is left
// over at the end.
void device_thread_body(DeviceThreadInputs& in) {
  bool open = true;
  while (open) {
    std::optional<RefineRequest> first = in.requests.recv();
    if (!first) break;
    std::deque<RefineRequest> kept;
    kept.push_back(std::move(*first));
    // Empties the channel without blocking, so that only the newest requests get the slow refiner.
    // With a limit of two and requests 1 to 5 waiting, 4 and 5 stay and three are counted off.
    while (auto next = in.requests.try_recv()) {
      kept.push_back(std::move(*next));
      if (kept.size() > kRefineKept) {
        kept.pop_front();
        done(*in.in_flight, 1);
      }
    }
    while (!kept.empty()) {
      RefineRequest request = std::move(kept.front());
      kept.pop_front();
      // The speed is asked again for each request, so a device that slows down midway skips the
      // rest of the batch too.
      std::optional<Event::Line> refined = device_too_slow() ? std::nullopt : translation_checks_apply(in.job, request);
      // Counted down before publishing, so the failed publish below cannot leave this request on
      // the count.
      done(*in.in_flight, 1);
      if (refined && !retranslate_job(in.shared, std::move(*refined), in.events)) {
        open = false;
        break;
      }
    }
    // Covers the requests left behind by the break; after a full pass this subtracts 0.
    done(*in.in_flight, static_cast<std::uint32_t>(kept.size()));
  }
  // The application is gone: what still waits is never refined.
  while (auto left = in.requests.try_recv()) done(*in.in_flight, 1);
}

}  // namespace

void device_refiner_install(DeviceRefiner refiner) {
  RefinerSlot& slot = refiner_slot();
  std::lock_guard lock(slot.mutex);
  slot.refiner = std::move(refiner);
}

DeviceRefiner device_refiner_installed() {
  RefinerSlot& slot = refiner_slot();
  std::lock_guard lock(slot.mutex);
  // Returns a copy made under the lock, so the caller can run the refiner without holding the
  // mutex, and a later install does not change it.
  return slot.refiner;
}

std::optional<base::Sender<RefineRequest>> start_refine_thread(const translate::Translator& translator,
                                                               base::Sender<Event> events,
                                                               const RetranslateShared& shared, ThreadStarter& threads,
                                                               base::Clock& clock) {
  const cloud::GeminiClient* client = gemini_of(translator);
  if (client == nullptr || !client->retranslate_model()) return std::nullopt;
  auto [sender, receiver] = base::unbounded_channel<RefineRequest>();
  // Shared so that the body stays copyable; only the thread moves out of it.
  auto record = std::make_shared<RefineRecord>(
      RefineRecord{.pack = translator.pack,
                   .jobs_in = std::move(receiver),
                   .events = events,
                   .jobs = std::make_shared<SessionRetranslation>(shared, events, nullptr),
                   .cloud = std::make_shared<GeminiCloudModel>(*client),
                   .model = *client->retranslate_model(),
                   .clock = &clock});
  auto started = start_thread_let_run(threads, kRefineThread, [record] { refine_thread_body(std::move(*record)); });
  if (!started) return std::nullopt;
  // A structured binding is not moved implicitly on return, so the move is written out.
  return std::move(sender);
}

// The cheap tests come first and the number and negation checks last. The line's own findings set
// the bar: a proposal may keep a flaw the shown text already had but may not add one.
std::optional<Event::Line> translation_checks_apply(const DeviceRefineJob& job, const RefineRequest& request) {
  if (!job.refiner) return std::nullopt;
  const Event::Line& line = request.line;
  const DeviceProposal proposal = job.refiner(request.messages, line.target);
  // Two layers: the outer one is empty on a failure, the inner one when the refiner has nothing to
  // propose.
  if (!proposal || !*proposal) return std::nullopt;
  std::string candidate = translate::gloss_or_keep(line.source, base::trim_white_space(**proposal));
  // Compared after trimming and glossing, so a text that differs from the shown one only by outer
  // spaces counts as unchanged.
  if (candidate.empty() || candidate == line.target || !translate::answer_usable(job.pack, line.source, candidate)) {
    return std::nullopt;
  }
  numguard::NumberReport numbers = translate::pack_numbers_check(job.pack, line.source, candidate);
  // For a source with 3 boxes, a proposal with 4 gives a finding; it is refused unless the line
  // already carried that same finding.
  if (!numbers.empty() && (line.numbers.empty() || !findings_known(numbers, line.numbers))) return std::nullopt;
  const bool flipped = translate::negation_changed(job.pack, line.source, candidate);
  if (flipped && !line.negation_flipped) return std::nullopt;

  Event::Line refined = line;
  refined.numbers = std::move(numbers);
  refined.negation_flipped = flipped;
  // Must run before `candidate` is moved into the target below.
  refined.glossary = match_ignoring_spaces(line.glossary, candidate);
  refined.latency = base::seconds_f32(job.clock->now() - request.requested_at);
  refined.via = LineVia::Refined;
  refined.target = std::move(candidate);
  return refined;
}

std::optional<RefineLink> start_refine_device_thread(bool enabled, const translate::LanguagePack& pack,
                                                     base::Sender<Event> events, const RetranslateShared& shared,
                                                     ThreadStarter& threads, base::Clock& clock) {
  if (!enabled) return std::nullopt;
  // The thread keeps this copy for its whole life; a refiner installed later reaches only threads
  // started after it.
  DeviceRefiner refiner = device_refiner_installed();
  if (!refiner) return std::nullopt;
  auto [sender, receiver] = base::unbounded_channel<RefineRequest>();
  RefineLink link{.sender = std::move(sender)};
  // The counter is shared with `link`, so the caller still sees it fall after it has let the
  // sender go.
  auto inputs = std::make_shared<DeviceThreadInputs>(
      DeviceThreadInputs{.job = {.refiner = std::move(refiner), .pack = pack, .clock = &clock},
                         .requests = std::move(receiver),
                         .in_flight = link.in_flight,
                         .shared = shared,
                         .events = std::move(events)});
  auto started = start_thread_let_run(threads, kRefineDeviceThread, [inputs] {
    // Moved into a local so that the receiver and the event sender are destroyed when the body
    // returns, even if something still holds the callable.
    DeviceThreadInputs owned = std::move(*inputs);
    device_thread_body(owned);
  });
  if (!started) return std::nullopt;
  return link;
}

std::optional<RefineLink> SessionRefinement::start_refine_device_thread(bool on, const SessionConfig& config,
                                                                        base::Sender<Event> events,
                                                                        const RetranslateShared& recent) {
  // The codes are joined into a pack code, "en" and "ko" into "en-ko"; a pair without a pack
  // starts no thread.
  std::optional<translate::LanguagePack> pack = translate::pack_by_code(config.pack.source + "-" + config.pack.target);
  if (!pack) return std::nullopt;
  // The qualification is needed: inside the class the plain name finds this member and hides the
  // free function.
  return engine::start_refine_device_thread(on, *pack, std::move(events), recent, *threads_);
}

}  // namespace tavro::engine
