// Test support for the caption worker: the worker on its own thread with the test's manual clock, a command
// channel to feed it, its events to read back, and the fakes of its companion threads (the notes thread and the
// other side's thread, recording into one journal), started through the real deferred starters.
//
//   CaptionContext context = caption_context();
//   with_notes(context);
//   start(std::move(context));
//   send(Command::Line{caption_finished(1, "Good morning.")});
//   const Event::Line line = next<Event::Line>();
//
// Waits for events are bounded in real time; timer rules are checked on the manual clock with settled() and
// clock.advance(). settled() sends a probe, a Retranslate of a line that does not exist.
#pragma once

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "base/clock.h"
#include "engine/captions/caption_worker.h"
#include "engine/testing/fake_services.h"
#include "engine/testing/scripted_model.h"
#include "engine/testing/worker_link.h"
#include "engine/threads/deferred_starters.h"

namespace tavro::engine::testing {

class CaptionWorkerTest : public ::testing::Test, protected WorkerLink {
 protected:
  ~CaptionWorkerTest() override {
    commands.reset();  // the channel closing ends the worker
    if (thread_.joinable()) thread_.join();
  }

  // caption_finished: a line of `text` captured `ago` back on the test's clock.
  FinishedLine caption_finished(std::uint64_t id, std::string text, base::Duration ago = {}) const {
    const Instant at = instant(clock, ago);
    return FinishedLine{.text = std::move(text), .captured = at, .sent = at, .line_id = id};
  }

  // caption_context: a same-language English session's context.
  CaptionContext caption_context() const {
    CaptionContext context;
    context.default_language = "en";
    context.threads = threads;
    return context;
  }

  // with_pack: the context of a session that translates into Korean over `model`.
  void with_pack(CaptionContext& context, std::string_view pair = "en-ko") const {
    context.pack = translate::pack_by_code(pair);
    context.translation_model = model->chat();
  }

  // with_notes / with_others: the starters of the fake companion threads.
  void with_notes(CaptionContext& context) {
    context.notes_starter = notes_thread_starter(threads, notes, SessionConfig{}, worker_events, stop, kNotesPace);
  }
  void with_others(CaptionContext& context) {
    context.others.starter = others_thread_starter(threads, std::make_shared<FakeOtherSide>(journal), SessionConfig{},
                                                   worker_events, std::make_shared<TranslationModelHold>(), stop);
  }

  // start: the worker on its thread; `labels` is the speakers thread's output, when the test plays it.
  void start(CaptionContext context, std::optional<base::Receiver<SpeakerUpdate>> labels = std::nullopt,
             bool naming = true) {
    thread_ = std::thread([this, context = std::move(context), labels = std::move(labels), naming]() mutable {
      LiveCaptionWorker worker(clock);
      worker.caption_worker_run(std::move(worker_commands), std::move(labels), naming, naming, std::move(context),
                                std::move(worker_events), stop);
    });
  }

  void send(Command command) { ASSERT_TRUE(commands.send(std::move(command))); }

  // next: the next event of kind T, the events before it dropped; the test fails after 30 s without one.
  template <class T>
  T next() {
    for (;;) {
      auto event = events.recv_for(std::chrono::seconds(30));
      if (!event) {
        ADD_FAILURE() << "no event of the kind awaited";
        return T{};
      }
      if (auto* kind = std::get_if<T>(&event->value)) return std::move(*kind);
    }
  }

  // next_event: the next event, whatever it is (an empty event after 30 s without one).
  Event next_event() {
    auto event = events.recv_for(std::chrono::seconds(30));
    if (!event) ADD_FAILURE() << "no event";
    return event ? std::move(*event) : Event{};
  }

  // until: the events up to the next one of kind T, which is the last; the test fails after 30 s without one.
  template <class T>
  std::vector<Event> until() {
    return events_until(
        events, [](const Event& event) { return std::holds_alternative<T>(event.value); }, std::chrono::seconds(30));
  }

  // kProbeLine: the line of the probe, a Retranslate the worker answers at once.
  static constexpr std::uint64_t kProbeLine = std::numeric_limits<std::uint64_t>::max();

  // settled: the worker has handled everything sent before and waits again; the events it sent meanwhile (the
  // probe's answer is not among them).
  std::vector<Event> settled() {
    send(Command::Retranslate{.line = kProbeLine});
    std::vector<Event> seen;
    for (;;) {
      auto event = events.recv_for(std::chrono::seconds(30));
      if (!event) {
        ADD_FAILURE() << "the worker did not answer the probe";
        return seen;
      }
      const auto* answer = std::get_if<Event::NotRetranslated>(&event->value);
      if (answer != nullptr && answer->id == kProbeLine) break;
      seen.push_back(std::move(*event));
    }
    clock.await_waiters(1);
    return seen;
  }

  // sent_now: the events sent so far, without waiting.
  std::vector<Event> sent_now() {
    std::vector<Event> out;
    while (auto event = events.try_recv()) out.push_back(std::move(*event));
    return out;
  }

  // join: waits for the worker's end.
  void join() {
    if (thread_.joinable()) thread_.join();
  }

  base::ManualClock clock;
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
  std::shared_ptr<FakeThreadStarter> threads = std::make_shared<FakeThreadStarter>();
  std::shared_ptr<ScriptedModel> model = std::make_shared<ScriptedModel>();
  std::shared_ptr<FakeNotes> notes = std::make_shared<FakeNotes>(journal);
  SharedFlag stop = make_flag(false);

 private:
  std::thread thread_;
};

}  // namespace tavro::engine::testing
