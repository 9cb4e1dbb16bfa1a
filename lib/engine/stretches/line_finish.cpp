#include "engine/stretches/line_finish.h"

#include "asr/transcript.h"
#include "base/text.h"
#include "base/unicode.h"
#include "translate/checks/filler.h"
#include "translate/packs/language_pack.h"
#include "translate/text/word_list.h"

namespace tavro::engine {
namespace {

bool is_letter_or_number(char32_t cp) { return base::is_alphabetic(cp) || base::is_number(cp); }

}  // namespace

std::string capitalize_after_sentence_end(std::string_view text, bool previous_ended) {
  std::string out(text);
  if (!previous_ended) return out;
  std::size_t at = 0;
  base::CodePoint first{};
  while (at < text.size()) {
    first = base::next_code_point(text, at);
    if (!base::is_white_space(first.value)) break;
    at += first.size;
  }
  if (at >= text.size() || !base::is_lowercase(first.value)) return out;

  std::size_t last_visible = at + first.size;  // end of the last non-white-space character
  for (std::size_t i = at + first.size; i < text.size();) {
    const base::CodePoint cp = base::next_code_point(text, i);
    i += cp.size;
    if (!base::is_white_space(cp.value)) last_visible = i;
  }
  for (std::size_t i = at + first.size; i < last_visible;) {
    const base::CodePoint cp = base::next_code_point(text, i);
    if (base::is_uppercase(cp.value)) return out;
    i += cp.size;
  }
  std::string head;
  base::append_utf8(head, first.value);
  out = std::string(text.substr(0, at)) + base::to_upper(head) + std::string(text.substr(at + first.size));
  return out;
}

bool is_filler_text(std::string_view text, std::string_view language) {
  bool any = false;
  for (std::size_t i = 0; i < text.size();) {
    const base::CodePoint cp = base::next_code_point(text, i);
    i += cp.size;
    if (is_letter_or_number(cp.value)) {
      any = true;
      break;
    }
  }
  if (!any) return true;
  return translate::is_filler(text, language);
}

bool phantom_line(const LanguagePair& pair, std::string_view text) {
  auto pack = translate::pack_by_code(pair.source + "-" + pair.target);
  if (!pack) return false;
  // The whole-line mode never matches entries that name a beginning ("subtitles by*"); the prefix mode
  // matches those and the whole-line entries alike.
  return translate::word_list_match(text, pack->closing_phrases, false) ||
         translate::word_list_match(text, pack->closing_phrases, true);
}

WordsEnd words_end_check(std::vector<asr::TimedWord>& words, std::string_view text, bool strict) {
  if (words.empty()) return {};
  const std::size_t before = words.size();
  const bool found = strict ? asr::words_end_strict(words, text) : asr::words_end_lenient(words, text);
  return WordsEnd{.found = found, .index = found ? before - words.size() : 0};
}

}  // namespace tavro::engine
