// Finishing a recognized line: the tests and rewrites a line's text passes before it is handed on. Lines that
// are only a sign-off phrase recognizers make up over silence ("Thank you for watching.", "Subtitles by …") or
// only filler sounds are dropped; a line after one that ended a sentence gets its first letter in capitals;
// and the words of a stretch that continues the last line are checked against that line's end.
//
//   if (phantom_line(pack, text) || is_filler_text(text, pack.source)) { retract_partial(out); return; }
//   text = capitalize_after_sentence_end(text, ended);
//   ended = ends_sentence(text);   // "engine/stretches/sentence.h"
//
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "asr/recognizer.h"
#include "engine/records/language_pair.h"

namespace tavro::engine {

// capitalize_after_sentence_end: `text` unchanged unless `previous_ended`, its first character after leading
// white space is a lower-case letter, and no later character up to the last non-white-space one is an
// upper-case letter ("iPhone sales rose" stays); then that character takes its full upper-case mapping and
// the leading white space stays.
std::string capitalize_after_sentence_end(std::string_view text, bool previous_ended);

// is_filler_text: true when `text` holds no letter or digit, else translate::is_filler for `language` (it
// knows English and Korean filler sounds).
bool is_filler_text(std::string_view text, std::string_view language);

// phantom_line: true when `text` is one of the phrases that the built-in pack of `pair` lists for its source
// language, said once or repeated, or begins with one listed as a beginning ("subtitles by*"). False when no
// built-in pack serves the pair.
bool phantom_line(const LanguagePair& pair, std::string_view text);

// WordsEnd: whether the head of a word list closes the last line, and how many words that head had.
struct WordsEnd {
  bool found = false;
  std::size_t index = 0;  // the words removed from the front
  friend bool operator==(const WordsEnd&, const WordsEnd&) = default;
};

// words_end_check: for a stretch that starts where the last line ended: whether its first words close
// `text` (asr::words_end_strict when `strict`, the loop's choice for a streaming recognizer, else
// asr::words_end_lenient); the matched words are removed from `words`. No words: not found.
WordsEnd words_end_check(std::vector<asr::TimedWord>& words, std::string_view text, bool strict);

}  // namespace tavro::engine
