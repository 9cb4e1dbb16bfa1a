#include "engine/other_side/line_filter.h"

#include "translate/checks/pack_checks.h"
#include "translate/text/check_words.h"

namespace tavro::engine {

std::optional<std::uint8_t> line_drop_check(bool strict, const translate::LanguagePack& pack, bool skip,
                                            const asr::Transcript& transcription, std::string_view text) {
  if (!strict) {
    if (translate::pack_word_match(pack, text)) return kDropWordList;
    return std::nullopt;
  }
  if (skip) return kDropSkipped;
  if (transcription.mean_log_prob && *transcription.mean_log_prob < -1.0f) return kDropLowScore;
  if (translate::folded_alnum(text).empty()) return kDropNoLetters;
  if (translate::pack_word_match_start(pack, text)) return kDropWordList;
  return std::nullopt;
}

}  // namespace tavro::engine
