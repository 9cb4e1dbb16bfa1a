// Test support for the in-process worker: a scripted TranslationModel, and the wait for its worker threads.
//
//   auto script = std::make_shared<FakeScript>();
//   script->hold = FakeScript::Hold::AfterFirstPiece;     // the generation stops there until release()
//   auto handle = std::make_shared<InProcessHandle>(runtime, std::make_shared<FakeModel>(script));
//   ... start a request; script->wait_held(); ... script->release();
//
// The script outlives the model (the test keeps it), so a test can look at it after the engine let the
// model go.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/thread.h"
#include "translate/config/request_flag.h"
#include "translate/model.h"

namespace tavro::translate::testing {

// FakeScript: what the fake model does, and what it saw. A generation: asks its stop test once; holds when
// `hold` is InPrompt (it is evaluating the prompt); passes the prefill (the text of a trailing assistant
// message, else "") to on_piece; then for each piece asks the stop test and passes the piece, holding after
// the first when `hold` is AfterFirstPiece; returns the prefill and the pieces joined, or `error`.
struct FakeScript {
  enum class Hold { None, InPrompt, AfterFirstPiece };

  std::vector<std::string> pieces = {"fake ", "answer"};
  std::optional<TranslationError> error;  // returned instead of the answer
  Hold hold = Hold::None;
  bool chatty = false;       // while held, asks the stop test every millisecond: it still shows life
  bool honour_stop = true;   // a stop test that says stop ends the generation with no answer
  bool honour_abort = true;  // abort() ends a hold with Stopped
  bool throws = false;       // the generation throws instead of returning
  std::optional<float> measured_speed;

  // release: ends every hold, now and later.
  void release() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
  // hold_again: later generations hold again.
  void hold_again() {
    std::lock_guard lock(mutex);
    released = false;
  }
  // wait_held: until a generation is at its hold.
  void wait_held() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return holding > 0; });
  }
  // wait_returned: until `n` generations have returned (or thrown).
  void wait_returned(int n) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return returned >= n; });
  }

  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;
  bool aborted = false;
  int holding = 0;
  int calls = 0;
  int returned = 0;
  int aborts = 0;
  std::uint8_t flag_seen = 0;
  std::string thread_seen;
};

class FakeModel final : public TranslationModel {
 public:
  explicit FakeModel(std::shared_ptr<FakeScript> script) : script_(std::move(script)) {}

  [[nodiscard]] Generated generate(std::span<const ChatMessage> messages, std::int32_t, const PieceCallback& on_piece,
                                   const StopTest& should_stop) override {
    FakeScript& s = *script_;
    {
      std::lock_guard lock(s.mutex);
      ++s.calls;
      s.flag_seen = thread_request_flag_get();
      s.thread_seen = base::current_thread_name();
    }
    struct Returned {
      FakeScript& s;
      ~Returned() {
        std::lock_guard lock(s.mutex);
        ++s.returned;
        s.changed.notify_all();
      }
    } returned{s};
    auto stop = [&] {
      const bool said = should_stop && should_stop();
      return said && s.honour_stop;
    };
    if (stop()) return std::optional<std::string>();
    if (s.hold == FakeScript::Hold::InPrompt) {
      if (auto ended = hold(stop)) return std::move(*ended);
    }
    const std::string prefill =
        !messages.empty() && messages.back().role == ChatRole::Assistant ? messages.back().text : std::string();
    if (on_piece) on_piece(prefill);
    std::string answer = prefill;
    for (std::size_t i = 0; i < s.pieces.size(); ++i) {
      if (stop()) return std::optional<std::string>();
      if (on_piece) on_piece(s.pieces[i]);
      answer += s.pieces[i];
      if (i == 0 && s.hold == FakeScript::Hold::AfterFirstPiece) {
        if (auto ended = hold(stop)) return std::move(*ended);
      }
    }
    if (s.throws) throw std::runtime_error("the fake model broke");
    if (s.error) return std::unexpected(*s.error);
    return answer;
  }

  void abort() override {
    std::lock_guard lock(script_->mutex);
    ++script_->aborts;
    script_->aborted = true;
    script_->changed.notify_all();
  }

  std::optional<float> speed() const override {
    std::lock_guard lock(script_->mutex);
    return script_->measured_speed;
  }

 private:
  // Holds until released; an outcome when the hold ends the generation.
  template <class Stop>
  std::optional<Generated> hold(Stop& stop) {
    FakeScript& s = *script_;
    std::unique_lock lock(s.mutex);
    ++s.holding;
    s.changed.notify_all();
    std::optional<Generated> ended;
    for (;;) {
      if (s.released) break;
      if (s.honour_abort && s.aborted) {
        ended = std::unexpected(TranslationError::stopped());
        break;
      }
      if (s.chatty) {
        lock.unlock();
        const bool asked_to_stop = stop();
        lock.lock();
        if (asked_to_stop) {
          ended = std::optional<std::string>();
          break;
        }
        s.changed.wait_for(lock, std::chrono::milliseconds(1));
      } else {
        s.changed.wait(lock);
      }
    }
    --s.holding;
    return ended;
  }

  std::shared_ptr<FakeScript> script_;
};

// wait_workers_gone: until no "tavro-translate-in-app" thread runs (real time, at most 10 s): the workers hold
// the test's clock through the handle's activity record.
inline bool wait_workers_gone() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    bool running = false;
    for (const std::string& name : base::live_thread_names()) running = running || name == "tavro-translate-in-app";
    if (!running) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace tavro::translate::testing
