// The shaping of streamed drafts for a session's translator: the meeting-idiom remark and gloss passes of
// the translation library, and the shrink test clipped by the translator's draft masking (the masked tail
// of a draft is not on screen, so only what the viewer sees is compared).
//
//   TranslatorDraftText shaping(loaded.masking);
//   DraftStreamSink sink(true, line, lang, loaded.masking, events, shaping, clock, shown);
//
// Plain values; any thread.
#pragma once

#include <string>
#include <string_view>

#include "engine/event.h"
#include "engine/services/translation_models.h"

namespace tavro::engine {

class TranslatorDraftText final : public DraftText {
 public:
  explicit TranslatorDraftText(Masking masking) : masking_(masking) {}

  // remark_then_gloss: translate::remark_then_gloss of the draft with `source` as the line.
  std::string remark_then_gloss(std::string_view source, std::string_view draft) const override;

  // clip_prefix_same: with `draft` the new text and `shown` the one on screen (the sink's order): true when
  // the new one would say less than the shown one (translate::draft_shrank, clipped by the masking's unit
  // and count), so that showing it would only take words away.
  bool clip_prefix_same(std::string_view draft, std::string_view shown) const override;

 private:
  Masking masking_;
};

}  // namespace tavro::engine
