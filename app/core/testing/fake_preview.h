// FakePreview: a preview mode for tests: on or off as the test sets it, its payloads marked with what they
// were made from, and its delayed payloads kept instead of emitted.
//
//   app::testing::FakePreview preview;
//   preview.enabled = true;
//   (void)ask_command(app, state, 7, "budget?", preview);
//   EXPECT_EQ(preview.later.size(), 1u);
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/engine_slot/meeting_preview.h"

namespace tavro::app::core::testing {

class FakePreview final : public MeetingPreview {
 public:
  bool preview_enabled() const override { return enabled; }
  std::optional<std::uint64_t> preview_last_line() const override { return last_line; }
  nlohmann::json preview_reply(std::string_view text) const override {
    return {{"kind", "reply"}, {"written", std::string(text)}};
  }
  nlohmann::json preview_recall(std::optional<std::uint64_t> line) const override {
    return {{"kind", "recall"}, {"last", line ? nlohmann::json(*line) : nlohmann::json()}};
  }
  nlohmann::json preview_answer(std::uint64_t id, std::string_view question,
                                std::optional<std::uint64_t> line) const override {
    return {{"kind", "answer"},
            {"id", id},
            {"question", std::string(question)},
            {"last", line ? nlohmann::json(*line) : nlohmann::json()}};
  }
  void preview_emit_later(App&, nlohmann::json payload) const override {
    std::lock_guard lock(mutex_);
    later.push_back(std::move(payload));
  }
  void preview_meeting(App& app, std::uint64_t run_base, HostStart start) const override {
    if (meeting) meeting(app, run_base, std::move(start));
  }

  bool enabled = false;
  std::optional<std::uint64_t> last_line;
  // meeting: the preview meeting's body; none: it returns at once.
  std::function<void(App&, std::uint64_t run_base, HostStart)> meeting;
  mutable std::vector<nlohmann::json> later;  // guarded by mutex_

 private:
  mutable std::mutex mutex_;
};

}  // namespace tavro::app::core::testing
