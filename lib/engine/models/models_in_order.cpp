#include "engine/models/models_in_order.h"

#include <cxxabi.h>

#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "base/channel.h"
#include "base/log.h"
#include "engine/models/kept_record.h"
#include "engine/models/live_warm_share.h"
#include "engine/services/loading_status.h"
#include "engine/services/warm_share.h"
#include "engine/threads/thread_names.h"

namespace tavro::engine {
namespace {

using Placed = Result<PlannedRecognizers>;

// RecognizersJob: what "tavro-recognizers" places; whoever takes it out of its slot first runs it.
struct RecognizersJob {
  SessionConfig config;
  base::Sender<Event> events;
  PlanServices plan;
  SharedFlag stop;  // keeps plan.stop alive
  std::shared_ptr<WarmShare> share;
  std::uint64_t generation = 0;  // the share's when the job was made
};

struct JobSlot {
  std::mutex mutex;
  std::optional<RecognizersJob> job;

  std::optional<RecognizersJob> take() {
    std::lock_guard lock(mutex);
    return std::exchange(job, std::nullopt);
  }
};

// return_to_share: a set the session no longer takes goes to the warm-up share while its generation stands.
void return_to_share(const std::shared_ptr<WarmShare>& share, std::uint64_t generation, const SessionConfig& config,
                     Placed placed) {
  if (!share || !placed) return;
  const SessionConfig& as_placed = placed->replacement ? *placed->replacement : config;
  if (auto kept = models_kept_record(std::move(placed->set)))
    share->warm_return_for(as_placed, std::move(*kept), generation);
}

// make_job: the job of `config`. A job that runs beside the session on its own thread with a warm-up share
// loads to the end even when the session stops meanwhile, so that the share can keep what it loaded; every
// other job ends its loads on the session's stop flag.
RecognizersJob make_job(const SessionConfig& config, RecognitionLinks& links, const PlanServices& plan, bool beside) {
  RecognizersJob job{.config = session_config_clone(config),
                     .events = links.events,
                     .plan = plan,
                     .stop = links.stop,
                     .share = config.warm_share,
                     .generation = config.warm_share ? config.warm_share->warm_generation() : 0};
  job.plan.stop = beside && job.share ? nullptr : job.stop.get();
  return job;
}

// place: the placement under recognizer_load_lock on the calling thread; load_stopped() when the stop flag rose
// while the lock was waited for.
[[nodiscard]] Placed place(RecognizersJob& job) {
  auto lock = lock_unless_stopped(job.plan.stop);
  if (!lock) return std::unexpected(load_stopped());
  return recognizers_fit_gpu(job.config, job.events, job.plan);
}

// recognizers_thread_body: places the job and hands the result over while it still holds the lock, so that
// no other placement starts meanwhile. A result nobody receives goes to the warm-up share.
void recognizers_thread_body(const std::shared_ptr<JobSlot>& slot, base::Sender<Placed>& results) {
  std::optional<RecognizersJob> job = slot->take();
  if (!job) return;
  std::lock_guard lock(recognizer_load_lock());
  Placed placed = recognizers_fit_gpu(job->config, job->events, job->plan);
  auto sent = results.send(std::move(placed));
  if (!sent) return_to_share(job->share, job->generation, job->config, std::move(sent.error()));
}

// finish: the session's set, or load_stopped() with what loaded given back to the warm-up share.
Result<RecognizerSet> finish(SessionConfig& config, RecognitionLinks& links, std::uint64_t generation, Placed placed) {
  if (flag_is_set(links.stop)) {
    return_to_share(config.warm_share, generation, config, std::move(placed));
    return std::unexpected(load_stopped());
  }
  if (!placed) return std::unexpected(std::move(placed.error()));
  if (placed->replacement) config = std::move(*placed->replacement);
  return std::move(placed->set);
}

void announce(RecognitionLinks& links, std::string_view what) {
  if (links.loading) loading_status_once(*links.loading, links.events, what);
}

[[nodiscard]] Result<RecognizerSet> one_after_the_other(SessionConfig& config, RecognitionLinks& links,
                                                        const ModelsLoadServices& services, const PlanServices& plan,
                                                        bool translates) {
  if (translates) {
    const runtime::Accelerator accelerator = config.accelerator.value_or(runtime::Accelerator{runtime::DirectMl{}});
    if (std::holds_alternative<runtime::DirectMl>(accelerator) && config.translation.gpu_layers > 0) {
      const std::optional<std::uint64_t> free = question_free_memory(plan.memory, accelerator);
      const std::uint64_t need = both_models_need(config, plan);
      if (free && *free < need) {
        base::log_line("tavro-engine",
                       "translation loads before recognition on DirectML: " + std::to_string(megabytes(*free)) +
                           " MB free, " + std::to_string(megabytes(need)) + " MB needed for both");
      }
    }
    announce(links, kLoadingTranslation);
    const bool go_on = TAVRO_TRY(translation_handover(config, links, services.translation));
    if (!go_on) return std::unexpected(load_stopped());
  }
  announce(links, kLoadingRecognition);
  RecognizersJob job = make_job(config, links, plan, false);
  Placed placed = place(job);
  return finish(config, links, job.generation, std::move(placed));
}

[[nodiscard]] Result<RecognizerSet> side_by_side(SessionConfig& config, RecognitionLinks& links,
                                                 const ModelsLoadServices& services, const PlanServices& plan) {
  announce(links, kLoadingTranslation);
  announce(links, kLoadingRecognition);
  auto slot = std::make_shared<JobSlot>();
  slot->job = make_job(config, links, plan, true);
  const std::uint64_t generation = slot->job->generation;  // the job itself leaves with the thread
  auto [results_tx, results_rx] = base::bounded_channel<Placed>(0);
  ThreadStarter& threads = services.threads ? *services.threads : *system_thread_starter();
  auto started = start_thread_let_run(threads, kRecognizersThread, [slot, results = std::move(results_tx)]() mutable {
    try {
      recognizers_thread_body(slot, results);
    } catch (abi::__forced_unwind&) {
      throw;
    } catch (...) {
      // The result channel closes without a result: the session reports kRecognitionPanicked.
    }
  });
  std::optional<Placed> here;
  if (!started) {
    if (std::optional<RecognizersJob> job = slot->take()) {
      job->plan.stop = job->stop.get();  // this thread must end on the stop
      here = place(*job);
    }
  }

  auto go_on = translation_handover(config, links, services.translation);
  if (!go_on || !*go_on) {
    // The thread's send then finds no receiver and hands its set on itself; one loaded here goes now.
    if (here) return_to_share(config.warm_share, generation, config, std::move(*here));
    if (!go_on) return std::unexpected(std::move(go_on.error()));
    return std::unexpected(load_stopped());
  }

  if (here) return finish(config, links, generation, std::move(*here));
  for (;;) {
    if (flag_is_set(links.stop)) return std::unexpected(load_stopped());
    auto received = results_rx.recv_for(kRecognizersPoll);
    if (received) return finish(config, links, generation, std::move(*received));
    if (received.error() == base::RecvError::Closed) {
      if (flag_is_set(links.stop)) return std::unexpected(load_stopped());
      return fail(ErrorKind::Internal, std::string(kRecognitionPanicked));
    }
  }
}

}  // namespace

RecognizersLoader session_models_loader(ModelsLoadServices services) {
  return [services](SessionConfig& config, RecognitionLinks& links) -> Result<RecognizerSet> {
    PlanServices plan = services.plan;
    plan.stop = links.stop.get();
    const WhisperClaim claim = whisper_claim_of(config);  // cleared when this load ends or gives up
    plan.own_whisper_claim = claim.id();
    const bool translates = !config.translation_off && services.translation.translation != nullptr;
    if (translates && config.warm_share) {
      config.warm_share->warm_drop_engine_unless(config.translation);
      if (!config.warm_share->warm_engine_matches(config.translation) && plan.kept) plan.kept->kept_drop_gpu();
    }
    if (translates && recognition_translation_fit(config, plan)) return side_by_side(config, links, services, plan);
    return one_after_the_other(config, links, services, plan, translates);
  };
}

}  // namespace tavro::engine
