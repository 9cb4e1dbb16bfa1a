// Owner tests: whether a line makes a named person the doer of a task, and whether its speaker takes the
// task on. The live meeting notes check the owner the model gave an action item against the lines the item
// cites; each language pack holds the tests of its two languages.
//
//   owner_named_en("Tom will send the deck", "Tom");      // true
//   owner_named_en("I'll ask Tom to send it", "Tom");     // false: Tom is asked, not the doer
//   owner_named_ko("민수 씨가 보낼게요", "민수");          // true: subject particle after the name
//   owner_is_speaker_en("Sure, no problem");               // true: an acceptance
//
// Japanese, Chinese and Spanish use owner_named_plain and the always-false speaker test
// (no_clause_break, "translate/text/clause.h"). Pure functions over UTF-8; any thread.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace tavro::translate {

// OwnerNamed / OwnerIsSpeaker: the signatures of the owner hooks of a language pack.
using OwnerNamed = bool (*)(std::string_view text, std::string_view name);
using OwnerIsSpeaker = bool (*)(std::string_view text);

// straighten_apostrophes: `text` with every "‘" (U+2018) and "’" (U+2019) written as "'".
std::string straighten_apostrophes(std::string_view text);

// owner_named_ko: true when some occurrence of the trimmed `name` in `text` (case-sensitive, not after a
// letter or digit) is followed, past white space and an honorific 씨 or 님, by the end of the text, a
// subject or topic particle (께서, 가, 이, 는, 은, 도, 만) or a character that is no letter or digit.
// Occurrences followed by a particle of object, addressee or company (에게, 한테, 더러, 보고, 을, 를, 랑,
// 하고, 과, 와, 께) or by more letters are skipped. False for an empty name.
bool owner_named_ko(std::string_view text, std::string_view name);

// owner_named_en: true when the trimmed `name` occurs in `text` as a whole word (case and curly
// apostrophes ignored; occurrences may overlap) at a place owner_named_positions accepts. False for an
// empty name.
bool owner_named_en(std::string_view text, std::string_view name);

// owner_named_positions: for the byte positions of a name in the lower-cased text `t`, true when one of
// them opens the text or a clause (the text before it, trailing white space removed, is empty or ends with
// , . : ; ! ? -), or follows a last word that is none of the request verbs and prepositions (ask, tell,
// have, get, let, remind, ping, email, call, with, from, to, for, by, thanks, like, send ...).
bool owner_named_positions(std::string_view t, std::span<const std::size_t> positions);

// owner_named_plain: the lower-cased `text` contains the trimmed, lower-cased `name` (false for an empty
// name). The hook of Japanese, Chinese and Spanish.
bool owner_named_plain(std::string_view text, std::string_view name);

// owner_is_speaker_ko: the trimmed `text` holds a first person or a promise ending (제가, 저는, 저도, 내가,
// 게요, 겠습니다, 할게, 겠어요) or opens with an acceptance (네, 예, 알겠, 그럴게, 물론).
bool owner_is_speaker_ko(std::string_view text);

// owner_is_speaker_en: some word is i, me, my, i'm, i'd, i'll, i've or myself, or the first word is ok,
// yes, yep, sure, okay, yeah, will, happy, certainly or absolutely (case and curly apostrophes ignored).
bool owner_is_speaker_en(std::string_view text);

}  // namespace tavro::translate
