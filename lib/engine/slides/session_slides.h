// The slides of a translating session behind the worker's Slides: the slide state ("engine/slides/slide_state.h")
// over the session's translator.
//
//   inputs.slides = std::make_shared<SessionSlides>();   // a fresh state for each session
//
// The worker's thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/clock.h"
#include "engine/event.h"
#include "engine/records/session_translator.h"
#include "engine/services/request_model.h"
#include "engine/shared_values.h"
#include "engine/slides/slide_state.h"

namespace tavro::engine {

class SessionSlides final : public Slides {
 public:
  // set_text: slide_set_text.
  void set_text(std::string text) override;
  // take: slide_event_payload in the translator's languages; none for a translator without a Translator.
  std::optional<Event::Slide> take(SessionTranslator& translator) override;
  bool first_sent() const override { return first_sent_; }
  void set_first_sent() override { first_sent_ = true; }
  // due: slide_due; while speech is quiet a stopped line need not wait out its pause.
  bool due(base::SteadyTime now, bool speech_not_quiet) override;
  // translate: one line (slides_translate), stopped as soon as `give_way` says so.
  void translate(SessionTranslator& translator, base::SteadyTime now, const std::function<bool()>& give_way) override;
  // close: the state's closed flag.
  void close() override { state_.closed = true; }

  const SlideState& state() const { return state_; }

 private:
  SlideState state_;
  bool first_sent_ = false;
};

}  // namespace tavro::engine
