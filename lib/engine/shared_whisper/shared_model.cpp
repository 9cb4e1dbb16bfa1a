/*
 * Lets several handles take turns on one model by comparing the model's owner id with their own. A
 * call goes through take_model, which locks the model and, after a change of hands, reapplies the
 * handle's state, and then runs on the model under the same lock. Construction and clear lock the
 * model directly instead, as neither needs the handle's state on it.
 */
#include "engine/shared_whisper/shared_model.h"

#include <utility>

#include "engine/shared_whisper/whisper_settings.h"

namespace tavro::engine {

Handle::Handle(std::shared_ptr<SharedModel> model, std::string language)
    : model_(std::move(model)), id_(shared_whisper_id()), language_(std::move(language)) {
  // Another handle may be in the middle of a call. Ownership is not taken here, so the first call
  // applies this handle's state.
  std::lock_guard lock(model_->mutex);
  speed_ = model_->recognizer->speed();
  has_context_ = model_->recognizer->has_context();
  in_process_ = model_->recognizer->in_process();
}

std::string Handle::describe() const {
  return "Handle { id: " + std::to_string(id_) + ", language: \"" + language_ + "\" }";
}

// The caller must keep the returned lock until its model call ends, or another handle could
// reconfigure the model in between.
std::unique_lock<std::mutex> Handle::take_model() {
  std::unique_lock lock(model_->mutex);
  // Ids start at 1, so an owner of 0 matches no handle and forces a reapply.
  if (model_->owner != id_) {
    asr::Recognizer& model = *model_->recognizer;
    // A language the model refuses leaves it in its last one; the call that follows answers for itself.
    (void)model.set_language(language_);
    model.set_terms(terms_);
    model.set_previous(previous_language_, previous_text_);
    model_->owner = id_;
  }
  return lock;
}

asr::AsrResult<asr::Transcript> Handle::transcribe(std::span<const float> samples) {
  auto lock = take_model();
  return model_->recognizer->transcribe(samples);
}

asr::AsrResult<void> Handle::warm_up() {
  auto lock = take_model();
  return model_->recognizer->warm_up();
}

asr::AsrResult<std::optional<asr::LanguageGuess>> Handle::detect_language(std::span<const float> samples) {
  auto lock = take_model();
  return model_->recognizer->detect_language(samples);
}

asr::AsrResult<std::optional<asr::LanguageGuess>> Handle::detect_language_among(std::span<const float> samples,
                                                                                std::span<const std::string> codes) {
  auto lock = take_model();
  return model_->recognizer->detect_language_among(samples, codes);
}

asr::AsrResult<void> Handle::set_language(std::string_view language) {
  auto lock = take_model();
  auto accepted = model_->recognizer->set_language(language);
  // After a refusal the old language stays, and the next change of hands puts that one back.
  if (accepted) language_ = std::string(language);
  return accepted;
}

void Handle::set_terms(std::span<const std::string> terms) {
  // Stored before take_model, which may already send them; the call below is still needed when
  // this handle was the owner.
  terms_.assign(terms.begin(), terms.end());
  auto lock = take_model();
  model_->recognizer->set_terms(terms_);
}

void Handle::set_previous(std::string_view language, std::string_view previous) {
  previous_language_ = std::string(language);
  previous_text_ = std::string(previous);
  auto lock = take_model();
  model_->recognizer->set_previous(previous_language_, previous_text_);
}

void Handle::clear() {
  terms_.clear();
  previous_language_.clear();
  previous_text_.clear();
  std::lock_guard lock(model_->mutex);
  model_->recognizer->clear();
  // The next call of any handle, this one included, applies its full state again.
  model_->owner = 0;
}

asr::AsrResult<asr::Transcript> Handle::transcribe_stretch(std::uint64_t offset, std::span<const float> samples,
                                                           bool partial) {
  auto lock = take_model();
  return model_->recognizer->transcribe_stretch(offset, samples, partial);
}

}  // namespace tavro::engine
