/*
 * Decides what a language means to the session: its role, its translation direction and whether
 * the detector may pick it. Role and direction test a tag in the same order, first the pair, then
 * the extras, then the packs, and have to stay in step, or a line would be labelled one way and
 * translated another. Everything reads the watch without changing it; the one state written here
 * is the per-speaker memory, which speaker_language_note fills and speaker_language_relabel uses
 * for unsure lines.
 */
#include "engine/languages/language_watch.h"

#include <algorithm>

#include "asr/recognizer.h"
#include "engine/languages/language_codes.h"

namespace tavro::engine {

std::string_view current_language(const LanguageWatch& watch) {
  // The view points into the watch, so it must be copied before the vote or the pair is replaced.
  return watch.vote ? std::string_view(watch.vote->current) : std::string_view(watch.pair.source);
}

std::optional<translate::LanguagePack> heard_pack(const LanguageWatch& watch, std::string_view tag) {
  // With detection off no pack is found, so any language outside the pair and the extras is
  // kRoleUnserved.
  if (watch.mode == kDetectionOff) return std::nullopt;
  const std::string base = asr::language_base(tag);
  if (!is_pack_language(base)) return std::nullopt;
  return language_pack(base, watch.target_override ? *watch.target_override : watch.pair.target);
}

std::uint8_t language_role(const LanguageWatch& watch, std::string_view tag) {
  const std::uint8_t side = pair_side(tag, watch.pair);
  if (side == kSideA) return kRoleA;
  if (side == kSideB) return watch.two_way ? kRoleBTwoWay : kRoleOwnOrExtra;
  if (extra_language(tag, watch.pair, watch.extras)) return kRoleOwnOrExtra;
  return heard_pack(watch, tag) ? kRoleServed : kRoleUnserved;
}

LanguagePair translation_direction(const LanguageWatch& watch, std::string_view tag) {
  const LanguagePair& pair = watch.pair;
  const std::uint8_t side = pair_side(tag, pair);
  if (side == kSideA) return pair;
  // For an en/ko pair, "ko" gives (ko, en) in a two-way session and otherwise (ko, ko), which
  // leaves the line as heard.
  if (side == kSideB) return {.source = pair.target, .target = watch.two_way ? pair.source : pair.target};
  if (auto extra = extra_language(tag, pair, watch.extras)) {
    return {.source = std::string(*extra), .target = std::string(*extra)};
  }
  if (auto pack = heard_pack(watch, tag))
    return {.source = std::string(pack->source), .target = std::string(pack->target)};
  return pair;
}

LineDirection line_direction(const LanguageWatch& watch, const HeardLanguage& heard, std::string_view text) {
  if (!heard.confident && watch.two_way && heard.role == kRoleA) {
    const LanguageScript a = language_script(watch.pair.source);
    const LanguageScript b = language_script(watch.pair.target);
    // Script is evidence only when the two sides differ in it. A text mixing both scripts stays
    // with A, since names or loan words could explain either.
    if (a != LanguageScript::None && b != LanguageScript::None && a != b && text_has_script(b, text) &&
        !text_has_script(a, text)) {
      const std::string base = asr::language_base(watch.pair.target);
      return {.role = language_role(watch, base), .direction = translation_direction(watch, base)};
    }
  }
  return {.role = heard.role, .direction = translation_direction(watch, heard.language)};
}

std::vector<std::string> candidate_languages(const LanguageWatch& watch) {
  std::vector<std::string> walk = {watch.pair.source, watch.pair.target};
  walk.insert(walk.end(), watch.extras.begin(), watch.extras.end());
  walk.insert(walk.end(), kPackLanguages.begin(), kPackLanguages.end());
  std::vector<std::string> kept;
  for (const std::string& tag : walk) {
    std::string base = asr::language_base(tag);
    // Compares bases, so "en-US" after "en" is dropped. The first occurrence keeps its place,
    // which puts A at the front.
    if (std::find(kept.begin(), kept.end(), base) != kept.end()) continue;
    if (pair_side(base, watch.pair) != kSideNeither || extra_language(base, watch.pair, watch.extras) ||
        heard_pack(watch, base)) {
      kept.push_back(std::move(base));
    }
  }
  return kept;
}

void speaker_language_note(SpeakerLanguages& memory, std::optional<std::uint32_t> speaker, std::string_view tag) {
  if (!speaker) return;
  std::deque<std::string>& ring = memory[*speaker];
  // Makes room before the push, so the ring never exceeds its limit: a fifth note drops the first.
  if (ring.size() >= kSpeakerLanguagesKept) ring.pop_front();
  ring.push_back(asr::language_base(tag));
}

bool speaker_language_relabel(const SpeakerLanguages& memory, const LanguageWatch& watch, HeardLanguage& heard,
                              std::optional<std::uint32_t> speaker) {
  if (!heard.unsure || !speaker) return false;
  const std::string base = asr::language_base(heard.language);
  // Only a line that fell back to the current language is open to correction; one heard as
  // something else keeps it.
  if (base != asr::language_base(current_language(watch))) return false;
  const auto found = memory.find(*speaker);
  if (found == memory.end() || found->second.empty()) return false;
  const std::deque<std::string>& ring = found->second;
  const std::string& last = ring.back();
  // Runs before the equality return below, so agreement can also confirm a line. With a ring of
  // en, en, en, an unsure "en" line becomes sure and the result is still false; with ko, ko, ko it
  // becomes a sure "ko" and the result is true. Two entries can change the language but leave it
  // unsure.
  if (ring.size() > 2 && std::all_of(ring.begin(), ring.end(), [&](const std::string& code) { return code == last; })) {
    heard.unsure = false;
  }
  if (base == last) return false;
  heard.role = language_role(watch, last);
  heard.language = last;
  return true;
}

}  // namespace tavro::engine
