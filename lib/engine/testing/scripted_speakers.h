// Test support for the voice-change question: a speakers thread that answers each split check from a script
// and records the audio on both sides of every proposed cut, so a test decides whether the voice changed
// there and sees where the cut was proposed.
//
//   ScriptedSpeakers speakers({true, std::nullopt});  // yes to the first check, no answer to the second
//   links.speaker_requests = speakers.sender;
//   speakers.sender.reset();                          // the thread ends once the loop lets go of its sender
//   ... run the loop ...
//   EXPECT_EQ(speakers.heads().size(), 2u);
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "base/channel.h"
#include "engine/services/speakers.h"

namespace tavro::engine::testing {

// ScriptedSpeakers: answers each split check with the next scripted answer, and with `otherwise` once the
// script runs out; an answer of none drops the reply unanswered. Other requests are ignored. The thread ends
// once every sender is gone: the destructor lets go of `sender` and waits for it.
class ScriptedSpeakers {
 public:
  explicit ScriptedSpeakers(std::deque<std::optional<bool>> answers, std::optional<bool> otherwise = std::nullopt) {
    auto [tx, rx] = base::unbounded_channel<SpeakerRequest>();
    sender = std::move(tx);
    thread_ = std::thread([this, rx = std::move(rx), answers = std::move(answers), otherwise]() mutable {
      while (auto request = rx.recv()) {
        auto* check = std::get_if<SpeakerRequest::SplitCheck>(&request->message);
        if (!check) continue;
        {
          std::lock_guard lock(mutex_);
          heads_.push_back(check->before.size());
          tails_.push_back(check->after.size());
        }
        std::optional<bool> answer = otherwise;
        if (!answers.empty()) {
          answer = answers.front();
          answers.pop_front();
        }
        if (answer) (void)check->reply.send(*answer);
      }
    });
  }
  ~ScriptedSpeakers() {
    sender.reset();
    thread_.join();
  }
  ScriptedSpeakers(const ScriptedSpeakers&) = delete;
  ScriptedSpeakers& operator=(const ScriptedSpeakers&) = delete;

  // heads, tails: the lengths in samples of the audio before and after each proposed cut, oldest first.
  std::vector<std::size_t> heads() {
    std::lock_guard lock(mutex_);
    return heads_;
  }
  std::vector<std::size_t> tails() {
    std::lock_guard lock(mutex_);
    return tails_;
  }

  base::Sender<SpeakerRequest> sender;

 private:
  std::mutex mutex_;
  std::vector<std::size_t> heads_;
  std::vector<std::size_t> tails_;
  std::thread thread_;
};

}  // namespace tavro::engine::testing
