// One loaded Whisper model shared by several users, and `Handle`, the recognizer each user holds.
//
// The model recognizes for one user at a time: every handle call that reaches it holds the model's lock for
// the whole call. Each handle keeps its own language, terms and previous text and puts them back on the model
// whenever another handle used it last, so users with different languages share one model.
//
//   auto model = std::make_shared<SharedModel>(std::move(loaded));   // usually made by shared_whisper_load
//   Handle korean(model, "ko"), english(model, "en");
//   auto words = english.transcribe(samples);   // the model switches to "en" first
//   // the model is freed with its last handle
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "asr/recognizer.h"

namespace tavro::engine {

// SharedModel: the loaded recognizer behind its own lock, and the id of the handle that configured it last.
struct SharedModel {
  explicit SharedModel(std::unique_ptr<asr::Recognizer> model) : recognizer(std::move(model)) {}

  std::mutex mutex;
  std::unique_ptr<asr::Recognizer> recognizer;  // guarded by mutex; never null
  std::uint64_t owner = 0;                      // guarded by mutex; 0 after a clear
};

// Handle: one user of a shared model. Its speed, has_context and in_process are the model's answers when the
// handle was made; it does not stream, and the interface's defaults stand for heard_language, cut_point and
// advance_to. The handle keeps the model alive; it is used by one thread at a time, like any recognizer.
class Handle final : public asr::Recognizer {
 public:
  // Handle: reads the model's fixed answers under its lock, takes a new id, and starts with `language`, no
  // terms and no previous text. `model` must not be null.
  Handle(std::shared_ptr<SharedModel> model, std::string language);

  // describe: "Handle { id: 7, language: \"ko\" }".
  std::string describe() const override;

  [[nodiscard]] asr::AsrResult<asr::Transcript> transcribe(std::span<const float> samples) override;
  [[nodiscard]] asr::AsrResult<void> warm_up() override;
  [[nodiscard]] asr::AsrResult<std::optional<asr::LanguageGuess>> detect_language(
      std::span<const float> samples) override;
  [[nodiscard]] asr::AsrResult<std::optional<asr::LanguageGuess>> detect_language_among(
      std::span<const float> samples, std::span<const std::string> codes) override;
  // set_language: the model's answer; the handle keeps the new language only when the model accepted it.
  [[nodiscard]] asr::AsrResult<void> set_language(std::string_view language) override;
  // set_terms / set_previous: kept in the handle first, then passed to the model.
  void set_terms(std::span<const std::string> terms) override;
  void set_previous(std::string_view language, std::string_view previous) override;
  // clear: empties the handle's terms and previous text, clears the model and leaves it with no owner.
  void clear() override;
  [[nodiscard]] asr::AsrResult<asr::Transcript> transcribe_stretch(std::uint64_t offset, std::span<const float> samples,
                                                                   bool partial) override;

  asr::DeviceSpeed speed() const override { return speed_; }
  bool has_context() const override { return has_context_; }
  bool in_process() const override { return in_process_; }
  bool is_streaming() const override { return false; }
  void stream_push(std::uint64_t, std::span<const float>) override {}

  std::uint64_t id() const { return id_; }
  const std::string& language() const { return language_; }
  // model: the shared model, for telling handles of one model apart.
  const std::shared_ptr<SharedModel>& model() const { return model_; }

 private:
  // Takes the model's lock and, when another handle configured the model last, applies this handle's
  // language, terms and previous text and becomes the owner.
  std::unique_lock<std::mutex> take_model();

  std::shared_ptr<SharedModel> model_;
  std::uint64_t id_;
  std::string language_;
  std::vector<std::string> terms_;
  std::string previous_language_;
  std::string previous_text_;
  asr::DeviceSpeed speed_ = asr::DeviceSpeed::RealTime;
  bool has_context_ = false;
  bool in_process_ = false;
};

}  // namespace tavro::engine
