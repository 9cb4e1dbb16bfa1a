// CallRecognizer: a fake recognizer that writes every call it gets into a shared list, for the tests of
// recognizers shared between users. It transcribes to one word, its language in brackets ("[ko]"), and
// refuses the languages in `refused`. Safe to call from several threads.
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "asr/recognizer.h"

namespace tavro::engine::testing {

// CallLog: the calls of one or more CallRecognizers, in order.
class CallLog {
 public:
  void add(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  // take: the calls so far, and an empty log after.
  std::vector<std::string> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(calls_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

class CallRecognizer final : public asr::Recognizer {
 public:
  explicit CallRecognizer(std::shared_ptr<CallLog> log = std::make_shared<CallLog>(), std::string language = "")
      : log_(std::move(log)), language_(std::move(language)) {}

  std::set<std::string> refused;
  asr::DeviceSpeed answer_speed = asr::DeviceSpeed::RealTime;
  bool answer_context = false;
  bool answer_in_process = false;

  std::string describe() const override { return "CallRecognizer"; }
  [[nodiscard]] asr::AsrResult<asr::Transcript> transcribe(std::span<const float>) override {
    log_->add("transcribe");
    return asr::Transcript{.words = {asr::TimedWord{.text = " [" + language_ + "]"}}};
  }
  [[nodiscard]] asr::AsrResult<asr::Transcript> transcribe_stretch(std::uint64_t offset, std::span<const float>,
                                                                   bool partial) override {
    log_->add("transcribe_stretch " + std::to_string(offset) + (partial ? " partial" : " final"));
    return asr::Transcript{.words = {asr::TimedWord{.text = " [" + language_ + "]"}}};
  }
  [[nodiscard]] asr::AsrResult<void> warm_up() override {
    log_->add("warm_up");
    return {};
  }
  [[nodiscard]] asr::AsrResult<void> set_language(std::string_view language) override {
    log_->add("set_language " + std::string(language));
    if (refused.contains(std::string(language))) return std::unexpected(asr::cannot_switch_error(language));
    language_ = std::string(language);
    return {};
  }
  void set_terms(std::span<const std::string> terms) override {
    std::string joined;
    for (const std::string& term : terms) joined += (joined.empty() ? "" : ",") + term;
    log_->add("set_terms " + joined);
  }
  void set_previous(std::string_view language, std::string_view previous) override {
    log_->add("set_previous " + std::string(language) + "|" + std::string(previous));
  }
  void clear() override { log_->add("clear"); }
  asr::DeviceSpeed speed() const override { return answer_speed; }
  bool has_context() const override { return answer_context; }
  bool in_process() const override { return answer_in_process; }

 private:
  std::shared_ptr<CallLog> log_;
  std::string language_;  // what the model recognizes in now
};

}  // namespace tavro::engine::testing
