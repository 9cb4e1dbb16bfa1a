// Hedges: a speaker who says maybe, if, 아마 or かも makes no promise, and a translation that drops the hedge
// turns a guess or a condition into a plain statement. has_hedge counts the markers of condition and
// uncertainty of a text in its language; the answer checks flag a translation that keeps none of them while
// its source has one.
//
//   HedgeCount source = has_hedge("en", "We might be late.");  // {1, 0}
//   HedgeCount kept = has_hedge("ko", "늦을 것 같아요");        // {0, 1}: a softer marker still counts
//   bool lost = source.hedges > 0 && kept.hedges + kept.soft_hedges == 0;  // false
//
// Pure functions over UTF-8; any thread.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::translate {

// HedgeCount: the markers has_hedge found.
struct HedgeCount {
  unsigned hedges = 0;       // conditions and uncertainty a faithful translation must carry (if, 아마, かも)
  unsigned soft_hedges = 0;  // weaker markers (could, 같아, でしょう): never make a source hedged, but count
                             // as a hedge kept in a translation

  friend bool operator==(const HedgeCount&, const HedgeCount&) = default;
};

// has_hedge: has_hedge_en, _ko, _ja, _zh or _es for the code "en", "ko", "ja", "zh" or "es"; (0, 0) for
// any other code.
HedgeCount has_hedge(std::string_view code, std::string_view text);

// has_hedge_en: hedges are the runs of letters and digits written exactly "may" (a capitalised May is a
// month or a request) and the phrases if, unless, maybe, perhaps, probably, possibly, might, likely,
// whether, in case, as long as, not sure, i guess ...; soft hedges the words could, would, should, think,
// seem, may, sure ... (both over hedge_words).
HedgeCount has_hedge_en(std::string_view text);
// has_hedge_es: the phrases si, quizá, tal vez, a lo mejor, puede que, a menos que, no estoy seguro ...;
// soft hedges the conditional mood (-ría, -rían, -rías, -ríamos) and creo, parece, supongo, depende ...
HedgeCount has_hedge_es(std::string_view text);
// has_hedge_zh / has_hedge_ja: substring counts of the markers (如果, 可能, 的话 ... / もし, たら, かも ...)
// and soft markers (应该, 觉得 ... / でしょう, と思 ...) in the unchanged text.
HedgeCount has_hedge_zh(std::string_view text);
HedgeCount has_hedge_ja(std::string_view text);
// has_hedge_ko: per word (trimmed_words), at most one count each: -는 한 (as long as), ㄹ 수도, ㄹ지도, the
// conditional ending -면 (not the nouns 화면, 장면 ... nor 라면), and words holding 아마, 혹시, 만약, 경우,
// 가능성, 듯 ... are hedges; words holding 같아, 생각, 겠, 글쎄 ... soft hedges.
HedgeCount has_hedge_ko(std::string_view text);

// hedge_words: `text` lower-cased with "’" written as "'", split into its runs of letters, digits and "'".
std::vector<std::string> hedge_words(std::string_view text);

// phrase_count: the occurrences of each phrase (one or more words joined by single spaces) as whole
// consecutive words of `words`, counted from the left without overlap and added up.
std::size_t phrase_count(std::span<const std::string> words, std::span<const std::string_view> phrases);

}  // namespace tavro::translate
