/*
 * Finds glossary entries in a line and its context and turns them into a short list of hints. Each
 * slot holds a term list that set_slot builds, and a change of entries or of source mode builds it
 * anew, so glossary_apply only reads the glossary. That call joins the tokens of both texts,
 * selects among the term matches of the slots, looks for sound-alike names where no term matched,
 * then sorts the finds and writes hints within a limit on lines and on units.
 */
#include "translate/glossary/glossary.h"

#include <algorithm>
#include <optional>

#include "base/phonetic.h"
#include "base/text.h"
#include "base/unicode.h"
#include "translate/glossary/glossary_text.h"
#include "translate/glossary/sound_code.h"
#include "translate/internal/chars.h"
#include "translate/internal/glossary_chars.h"
#include "translate/text/word_forms.h"

namespace tavro::translate {
namespace {

using internal::KoreanTargets;

// Indexed by slot. Slots 3 and 4 share a rank, and rank 0 also puts the finds of slot 0 first in
// the hint order.
constexpr std::array<std::size_t, Glossary::kSlots> kRanks = {0, 1, 2, 3, 3};
// What each slot searches of the Korean targets while the source is Korean.
constexpr std::array<KoreanTargets, Glossary::kSlots> kKoreanTargets = {
    KoreanTargets::All, KoreanTargets::PlainNames, KoreanTargets::PlainNames, KoreanTargets::All, KoreanTargets::All};

// Words that start sentences or are greetings often enough that a sound-alike name would be a guess.
constexpr auto kNotBySound = std::to_array<std::string_view>({
    "the",    "and",     "but",     "for",       "yes",      "yeah",   "okay",     "sure",   "good", "great", "thanks",
    "sorry",  "hello",   "right",   "well",      "just",     "then",   "there",    "this",   "that", "what",  "when",
    "where",  "who",     "why",     "how",       "can",      "could",  "would",    "should", "will", "let",   "let's",
    "please", "monday",  "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday", "i'm",  "i'll",  "we're",
    "you're", "they're", "it's",    "so",        "now",      "also",   "maybe",
});
static_assert(kNotBySound.size() == 51);

// Replaces a whole slot. The Korean search is fixed at build time from korean_source, which is why
// glossary_set_mode has to build each slot again. Slots 1 and 4 lose by_sound before the build, so
// the built list never sees it set there.
void set_slot(Glossary& glossary, std::size_t slot, std::vector<GlossaryEntry> entries) {
  if (slot == 1 || slot == 4) {
    for (GlossaryEntry& entry : entries) {
      if (entry.name) entry.name->by_sound = false;
    }
  }
  glossary.slots[slot] = internal::term_list_build(std::move(entries),
                                                   glossary.korean_source ? kKoreanTargets[slot] : KoreanTargets::None);
}

// One entry found in the text.
struct Found {
  std::size_t slot = 0;
  std::size_t entry = 0;
  std::optional<std::string> heard;  // the words as heard: mis-hearings and sound-alike names
  std::size_t position = 0;          // its last token
  std::size_t rank = 0;
};

// Joins the token texts with single spaces, whatever stood between them in the input. The range
// from + count must not go past the end of the text.
std::string joined_texts(const internal::ScannedText& text, std::size_t from, std::size_t count) {
  std::string out;
  for (std::size_t i = from; i < from + count; ++i) {
    if (i > from) out.push_back(' ');
    out += text.token(i).text;
  }
  return out;
}

// Filters the words worth a sound search: "Bo" is too short, and "Monday" is capitalised but in
// kNotBySound. The list is compared with the lower-cased word, so its entries must be lower case.
bool may_sound_like_a_name(const TextToken& token) {
  return internal::starts_upper(token.text) && base::code_point_count(token.lower) >= 3 &&
         !internal::is_one_of(token.lower, kNotBySound) && !is_acronym(token.text);
}

// The sound-alike names of one slot at the positions no term covers.
void find_sound_names(const internal::TermList& list, std::size_t slot, const internal::ScannedText& text,
                      const std::vector<bool>& covered, std::vector<Found>& out) {
  for (std::size_t p = 0; p < text.size(); ++p) {
    const TextToken& token = text.token(p);
    if (covered[p] || !may_sound_like_a_name(token)) continue;
    const std::string code = sound_code(token.lower);
    // A code of one character would fit too many unrelated names.
    if (code.size() < 2) continue;
    const internal::SoundName* best = nullptr;
    double best_ratio = 0;
    for (const internal::SoundName& name : list.sound_names) {
      // The codes must be equal; the spelling ratio only chooses among names that share the code,
      // and no minimum ratio is asked for.
      if (name.code != code) continue;
      const double ratio = base::similarity_ratio(token.lower, name.name);
      if (best == nullptr || ratio >= best_ratio) {  // a later name wins a tie
        best = &name;
        best_ratio = ratio;
      }
    }
    if (best != nullptr) out.push_back({slot, best->entry, token.text, p, kRanks[slot]});
  }
}

// Builds the source followed by its details in brackets, such as Anna (Ana; first name; heard as
// "Hanna"). A target equal to the source is left out, and a name marked both first and last gets
// neither label. With no details the source stands alone.
std::string hint_line(const GlossaryEntry& entry, const std::optional<std::string>& heard) {
  std::vector<std::string> parts;
  if (!entry.target.empty() && entry.target != entry.source) parts.push_back(entry.target);
  if (entry.name && entry.name->first && !entry.name->last) parts.emplace_back("first name");
  if (entry.name && entry.name->last && !entry.name->first) parts.emplace_back("last name");
  if (!entry.note.empty()) parts.push_back(entry.note);
  if (heard) parts.push_back("heard as \"" + *heard + "\"");
  if (parts.empty()) return entry.source;
  std::string line = entry.source + " (";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) line += "; ";
    line += parts[i];
  }
  return line + ")";
}

// Lists the spellings of a name, target first. Blank ones are dropped, but equal ones are kept, so
// a target that matches the source appears twice.
std::vector<std::string> name_forms(const GlossaryEntry& entry) {
  std::vector<std::string> forms;
  const auto add = [&](const std::string& form) {
    if (!base::trim_white_space(form).empty()) forms.push_back(form);
  };
  add(entry.target);
  add(entry.source);
  for (const std::string& variant : entry.variants) add(variant);
  return forms;
}

}  // namespace

Glossary glossary_new() { return Glossary{}; }

void glossary_set_mode(Glossary& glossary, bool korean_source) {
  if (glossary.korean_source == korean_source) return;
  glossary.korean_source = korean_source;
  for (std::size_t slot = 0; slot < Glossary::kSlots; ++slot) {
    // by_sound was already cleared where the slot clears it.
    set_slot(glossary, slot, std::move(glossary.slots[slot].entries));
  }
}

void glossary_set_primary(Glossary& glossary, std::string_view text) { set_slot(glossary, 0, user_entries(text)); }

void glossary_set_secondary(Glossary& glossary, std::string_view text) { set_slot(glossary, 1, user_entries(text)); }

void glossary_set_names(Glossary& glossary, std::span<const GlossaryPack> packs) {
  std::vector<GlossaryEntry> entries;
  for (const GlossaryPack& pack : packs) entries.insert(entries.end(), pack.entries.begin(), pack.entries.end());
  set_slot(glossary, 2, std::move(entries));
}

void glossary_set_fourth(Glossary& glossary, std::vector<GlossaryEntry> entries) {
  set_slot(glossary, 3, std::move(entries));
}

void glossary_set_fifth(Glossary& glossary, std::vector<GlossaryEntry> entries) {
  set_slot(glossary, 4, std::move(entries));
}

GlossaryHints glossary_apply(const Glossary& glossary, std::string_view context, std::string_view line) {
  GlossaryHints hints;
  if (std::all_of(glossary.slots.begin(), glossary.slots.end(),
                  [](const internal::TermList& list) { return list.entries.empty(); })) {
    return hints;
  }
  std::vector<TextToken> tokens = text_tokens(context);
  std::vector<TextToken> line_tokens = text_tokens(line);
  // The context goes in front of the line, so a higher token position means nearer to the end of
  // the line. The sort below relies on this.
  tokens.insert(tokens.end(), std::make_move_iterator(line_tokens.begin()), std::make_move_iterator(line_tokens.end()));
  const internal::ScannedText text(std::move(tokens));

  std::vector<internal::TermMatch> matches;
  for (std::size_t slot = 0; slot < Glossary::kSlots; ++slot) {
    internal::find_term_matches(glossary.slots[slot], slot, kRanks[slot], text, true, matches);
  }
  // Has one flag per token. select_term_matches receives it before find_sound_names reads it, so
  // the sound search has to stay after the selection.
  std::vector<bool> covered(text.size(), false);
  std::vector<Found> found;
  for (const internal::TermMatch& m : internal::select_term_matches(std::move(matches), covered)) {
    const internal::TermPattern& pattern = glossary.slots[m.list].patterns[m.pattern];
    std::optional<std::string> heard;
    if (m.loose) heard = joined_texts(text, m.start, m.words);
    // A match that starts at token 4 and spans 2 words gets position 5, its last token.
    found.push_back({m.list, pattern.entry, std::move(heard), m.start + m.words - 1, m.rank});
  }
  for (std::size_t slot = 0; slot < Glossary::kSlots; ++slot) {
    if (!glossary.slots[slot].sound_names.empty()) find_sound_names(glossary.slots[slot], slot, text, covered, found);
  }

  // The user's own glossary first, then what was heard otherwise than written; the line before its context.
  const auto order = [](const Found& f) { return f.rank == 0 ? 0 : f.heard ? 1 : 2; };
  // The sort is stable, so finds with the same group and position keep the order in which they
  // were added.
  std::stable_sort(found.begin(), found.end(), [&](const Found& a, const Found& b) {
    if (order(a) != order(b)) return order(a) < order(b);
    return a.position > b.position;
  });

  std::size_t budget = kHintBudget;
  std::vector<std::pair<std::size_t, std::size_t>> considered;
  for (const Found& f : found) {
    if (hints.lines.size() >= kHintLines) break;
    const std::pair<std::size_t, std::size_t> key{f.slot, f.entry};
    if (std::find(considered.begin(), considered.end(), key) != considered.end()) continue;
    // The entry is noted before its cost is known. A hint that does not fit is therefore not tried
    // again at another position, even if it would be shorter there without the heard words.
    considered.push_back(key);
    const GlossaryEntry& entry = glossary.slots[f.slot].entries[f.entry];
    std::string hint = hint_line(entry, f.heard);
    const std::size_t cost = hint_units(hint);
    // Skips this hint without ending the loop, since a shorter one further on may still fit: with
    // 10 units left, a cost of 12 is passed over and a later cost of 8 is taken.
    if (cost > budget) continue;
    budget -= cost;
    hints.lines.push_back(std::move(hint));
    // Only name entries add to names, so its indexes do not run in step with those of lines.
    if (entry.name) hints.names.push_back(name_forms(entry));
  }
  return hints;
}

// Puts a comma and a space between lines, so "a" and "b" give "a, b"; no lines give an empty
// string.
std::string glossary_join(std::span<const std::string> lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += ", ";
    out += lines[i];
  }
  return out;
}

}  // namespace tavro::translate
