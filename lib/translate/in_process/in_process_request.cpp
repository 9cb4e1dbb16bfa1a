#include "translate/in_process/in_process_request.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/channel.h"
#include "base/job_threads.h"
#include "base/thread.h"
#include "translate/config/request_flag.h"

namespace tavro::translate {

namespace {

using namespace std::chrono_literals;
using Kind = InProcessOutcome::Kind;

constexpr auto kGraceMin = 2s;
constexpr auto kGraceMax = 30s;

InProcessOutcome finished(Generated result) { return {Kind::Finished, std::move(result)}; }
InProcessOutcome no_answer() { return finished(std::optional<std::string>()); }
InProcessOutcome timed_out() { return {Kind::TimedOut, std::optional<std::string>()}; }

// What the worker thread holds; its senders go when the worker ends.
struct WorkerCaptures {
  base::Sender<std::string> pieces;
  base::Sender<Generated> result;
  std::vector<ChatMessage> messages;
  std::shared_ptr<InProcessActivity> activity;
  std::shared_ptr<TranslationModel> model;
  std::shared_ptr<std::atomic<bool>> cancel;
  std::shared_ptr<std::atomic<bool>> finished;
  std::int32_t max_tokens = 0;
  std::uint8_t adapter_off = 0;
};

void worker_main(WorkerCaptures& work) {
  // The model reads the adapter-off flag of the thread that runs the generation.
  const std::uint8_t flag_before = thread_request_flag_get();
  if (work.adapter_off != 0) thread_request_flag_set(work.adapter_off);
  // The end of the model call, however it ends (also by an exception, which then goes on to the thread's
  // root and leaves no result): the requester and the abandoned-worker list must see the worker finished.
  bool ended = false;
  auto finish = [&] {
    if (ended) return;
    ended = true;
    work.activity->stamp();
    thread_request_flag_set(flag_before);
    work.finished->store(true);
  };
  struct FinishGuard {
    decltype(finish)& run;
    ~FinishGuard() { run(); }
  } guard{finish};

  const PieceCallback on_piece = [&](std::string_view piece) {
    work.activity->stamp();
    (void)work.pieces.send(std::string(piece));
  };
  const StopTest should_stop = [&] {
    work.activity->stamp();
    return work.cancel->load();
  };
  Generated result = work.model->generate(work.messages, work.max_tokens, on_piece, should_stop);
  finish();
  // Let go of the model before reporting: the requester may drop the last other reference at once.
  work.model.reset();
  (void)work.result.send(std::move(result));
}

// The requester's side of one request.
class Request {
 public:
  Request(InProcessHandle& handle, base::Duration timeout, base::Duration stall, const StopTest& should_cancel,
          const PieceCallback& on_piece)
      : handle_(handle),
        clock_(handle.runtime().clock()),
        activity_(handle.activity()),
        timeout_(timeout),
        stall_(stall),
        should_cancel_(should_cancel),
        on_piece_(on_piece) {}

  InProcessOutcome run(std::shared_ptr<TranslationModel> model, std::span<const ChatMessage> messages,
                       std::int32_t max_tokens) {
    auto [piece_tx, piece_rx] = base::unbounded_channel<std::string>();
    auto [result_tx, result_rx] = base::unbounded_channel<Generated>();
    pieces_ = std::move(piece_rx);
    results_ = std::move(result_rx);
    auto work = std::make_shared<WorkerCaptures>();
    work->pieces = std::move(piece_tx);
    work->result = std::move(result_tx);
    work->messages.assign(messages.begin(), messages.end());
    work->activity = activity_;
    work->model = std::move(model);
    work->cancel = cancel_;
    work->finished = finished_;
    work->max_tokens = max_tokens;
    work->adapter_off = thread_request_flag_get();
    // The runtime owns the worker: a request that gives up on it returns while it runs on, and the exit joins it.
    auto worker = handle_.runtime().workers().start(base::spawn_thread, {.name = "tavro-translate-in-app"}, cancel_,
                                                    [work] { worker_main(*work); });
    if (!worker) {
      return finished(std::unexpected(TranslationError::request("cannot start a request: " + worker.error().message)));
    }
    work.reset();

    start_ = clock_.now();
    deadline_ = base::deadline_after(start_, timeout_);
    if (auto done = wait()) return std::move(*done);
    return late();
  }

 private:
  // The wait loop: an outcome, or nullopt when the deadline or the stall limit passed.
  std::optional<InProcessOutcome> wait() {
    for (;;) {
      const base::SteadyTime now = clock_.now();
      auto result = results_.recv_until(std::min(deadline_, base::deadline_after(now, kInProcessPoll)), clock_);
      if (result) {
        forward_pieces();
        return finished(std::move(*result));
      }
      if (result.error() == base::RecvError::Closed) return ended_without_answer();
      if (!handle_.has_model()) return abandon();
      const base::SteadyTime later = clock_.now();
      if (later >= deadline_) return std::nullopt;
      if (later - start_ >= stall_ && activity_->silent_for() >= stall_) return std::nullopt;
      forward_pieces();
      if (!cancelled_ && should_cancel_ && should_cancel_()) {
        cancel_->store(true);
        cancelled_ = true;
      }
    }
  }

  // After the deadline or a stall: a late result, a model that still lives, or a stuck one.
  InProcessOutcome late() {
    cancel_->store(true);
    auto result = results_.recv_for(kInProcessLateResult, clock_);
    if (result || result.error() == base::RecvError::Closed) return gave_up();
    if (activity_->silent_for() < stall_) return gave_up();  // it still calls back: it stops at its next check

    const base::Duration grace = std::clamp<base::Duration>(stall_, kGraceMin, kGraceMax);
    const base::SteadyTime grace_end = base::deadline_after(clock_.now(), grace);
    for (;;) {
      const base::SteadyTime now = clock_.now();
      auto late_result = results_.recv_until(std::min(grace_end, base::deadline_after(now, kInProcessPoll)), clock_);
      if (late_result || late_result.error() == base::RecvError::Closed) return gave_up();
      if (!handle_.has_model()) return abandon();
      if (clock_.now() >= grace_end) break;
    }
    handle_.runtime().status_set(EngineStatus::StoppedAnswering);
    handle_.mark_stopped_answering();
    in_process_stop(handle_);
    return {Kind::Stuck, std::optional<std::string>()};
  }

  // A request that ran out of time: no answer when the caller had cancelled it anyway.
  InProcessOutcome gave_up() const { return cancelled_ ? no_answer() : timed_out(); }

  InProcessOutcome ended_without_answer() const {
    return finished(std::unexpected(TranslationError::request("translation in this process ended without an answer")));
  }

  // The engine took the model out while this request waited.
  InProcessOutcome abandon() {
    cancel_->store(true);
    handle_.runtime().worker_abandoned(finished_);
    return finished(std::unexpected(TranslationError::stopped()));
  }

  void forward_pieces() {
    while (auto piece = pieces_.try_recv()) {
      if (on_piece_) on_piece_(*piece);
    }
  }

  InProcessHandle& handle_;
  base::Clock& clock_;
  std::shared_ptr<InProcessActivity> activity_;
  const base::Duration timeout_;
  const base::Duration stall_;
  const StopTest& should_cancel_;
  const PieceCallback& on_piece_;
  std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> finished_ = std::make_shared<std::atomic<bool>>(false);
  base::Receiver<std::string> pieces_;
  base::Receiver<Generated> results_;
  base::SteadyTime start_{};
  base::SteadyTime deadline_{};
  bool cancelled_ = false;
};

}  // namespace

InProcessOutcome in_process_request(InProcessHandle& handle, base::Duration timeout, base::Duration stall,
                                    std::span<const ChatMessage> messages, std::int32_t max_tokens,
                                    const StopTest& should_cancel, const PieceCallback& on_piece) {
  auto model = in_process_model_get(handle);
  if (!model) return finished(std::unexpected(model.error()));
  if (should_cancel && should_cancel()) return no_answer();
  const InProcessMarkerUse use(handle.runtime());
  Request request(handle, timeout, stall, should_cancel, on_piece);
  return request.run(std::move(*model), messages, max_tokens);
}

}  // namespace tavro::translate
