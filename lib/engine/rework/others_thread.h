// The other side's lines in a session that only captions: "tavro-others" owns a translator of its own, translates
// each line the caption worker hands it by the line's pair code, and sends it again under the same id with via
// "refined". Its lines are not filed among the recent lines: a later retranslation works on the line as the
// caption worker filed it. Nothing on the thread reports a failure: a model that does not load, an unknown pair
// or a failed translation is dropped.
//
//   services.other_side = std::make_shared<LiveOtherSide>(TranslationLoadServices{.translation = translation});
#pragma once

#include <chrono>

#include "base/clock.h"
#include "engine/models/translation_model_load.h"
#include "engine/services/other_side.h"
#include "translate/packs/language_pack.h"
#include "translate/translator.h"

namespace tavro::engine {

// kOthersWait: the longest wait for a message before the stop flag is read again.
inline constexpr base::Duration kOthersWait = std::chrono::milliseconds(200);

// translator_set_pack: `translator` switched to `pack`, with what depended on the old pack cleared: its history,
// the repeat check's memory, a line translated in advance, the session names, and the glossary's language mode.
void translator_set_pack(translate::Translator& translator, const translate::LanguagePack& pack);

class LiveOtherSide final : public OtherSide {
 public:
  // LiveOtherSide: `clock` (which must outlive the threads) times the waits.
  explicit LiveOtherSide(TranslationLoadServices services, base::Clock& clock = base::system_clock())
      : services_(std::move(services)), clock_(clock) {}

  // others_thread_main: loads its translator (an engine kept in a slot of its own), then translates each line
  // until every sender is gone, the event channel closes or the stop flag rises (read at least every
  // kOthersWait); glossary texts go into the translator's glossary. Releases its engine before it returns.
  void others_thread_main(OthersThreadInputs inputs) override;

 private:
  TranslationLoadServices services_;
  base::Clock& clock_;
};

}  // namespace tavro::engine
