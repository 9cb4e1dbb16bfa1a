#include "engine/translation/translator_draft_text.h"

#include "translate/checks/gloss.h"
#include "translate/text/draft_text.h"

namespace tavro::engine {

std::string TranslatorDraftText::remark_then_gloss(std::string_view source, std::string_view draft) const {
  return translate::remark_then_gloss(source, draft);
}

bool TranslatorDraftText::clip_prefix_same(std::string_view draft, std::string_view shown) const {
  return translate::draft_shrank(masking_.unit == MaskUnit::Chars, masking_.count, shown, draft);
}

}  // namespace tavro::engine
