// The session loop's language record and the decisions that read it: which role the language of a stretch or
// a line plays in the session (the meeting's language A, the user's language B, an extra language the
// session accepts, another language with or without a built-in pack into the session), in which direction a
// line is translated, and which languages the detector may choose from. A per-speaker memory of recent
// languages gives a line the recognizer was unsure of the language its speaker has been speaking.
//
//   LanguageWatch watch{.extras = {"ja"}, .pair = {.source = "en", .target = "ko"}};
//   language_role(watch, "ja");                 // kRoleOwnOrExtra
//   translation_direction(watch, "ja");         // (ja, ja): shown as heard
//   speaker_language_note(memory, speaker, "ko");
//   if (speaker_language_relabel(memory, watch, heard, speaker)) ...   // heard.language is now "ko"
//
// The vote and the notices that fill the record are "engine/languages/language_detection.h". Everything here
// belongs to the listening thread; no lock.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "asr/language_fit.h"
#include "engine/notice.h"
#include "engine/records/language_pair.h"
#include "translate/packs/language_pack.h"

namespace tavro::engine {

// Detection modes of a watch.
inline constexpr std::uint8_t kDetectionOff = 0;
inline constexpr std::uint8_t kDetectionAll = 1;         // over all the recognizer's languages
inline constexpr std::uint8_t kDetectionCandidates = 2;  // among candidate_languages, with the text checks

// LanguageWatch: one per running session.
struct LanguageWatch {
  std::vector<std::string> extras;             // codes accepted besides the pair (canonical, each once)
  std::optional<asr::LanguageVote> vote;       // present when the session detects the spoken language
  std::optional<std::string> applied;          // the language last set on the recognizer
  std::optional<std::string> other_heard;      // the last language without a pack that was reported
  std::optional<std::string> text_checked;     // the language the last function-word check decided
  LanguagePair pair;                           // A (source) and B (target)
  std::optional<std::string> target_override;  // other languages are translated into this instead of B
  bool switched = false;                       // the recognizer is told its language explicitly
  bool two_way = false;                        // lines heard in B are translated into A
  std::uint8_t mode = kDetectionOff;
};

// Roles of a heard language.
inline constexpr std::uint8_t kRoleA = 0;
inline constexpr std::uint8_t kRoleOwnOrExtra = 1;  // B while two_way is off, or one of the extras
inline constexpr std::uint8_t kRoleUnserved = 2;    // another language, without a heard pack
inline constexpr std::uint8_t kRoleBTwoWay = 3;     // B while two_way is on
inline constexpr std::uint8_t kRoleServed = 4;      // another language with a heard pack

// HeardLanguage: the language of one stretch or line.
struct HeardLanguage {
  std::string language;
  std::optional<Notice> notice;  // taken out and sent by the session loop
  bool weak = false;             // detected on a long enough stretch, below the vote's probability
  bool unsure = false;           // a guess: candidate detection and no confident detection
  bool confident = false;        // the vote accepted a detection for this stretch
  std::uint8_t role = kRoleA;
};

// LineDirection: a line's role and the (source, target) it is translated in.
struct LineDirection {
  std::uint8_t role = kRoleA;
  LanguagePair direction;

  friend bool operator==(const LineDirection&, const LineDirection&) = default;
};

// current_language: the vote's current language, A without a vote.
std::string_view current_language(const LanguageWatch& watch);

// heard_pack: with detection on, the pack from the tag's language (a pack language) into the override target,
// else B; none otherwise.
std::optional<translate::LanguagePack> heard_pack(const LanguageWatch& watch, std::string_view tag);

// language_role: A kRoleA; B kRoleBTwoWay or kRoleOwnOrExtra; an extra kRoleOwnOrExtra; otherwise kRoleServed
// when heard_pack finds a pack, kRoleUnserved when not.
std::uint8_t language_role(const LanguageWatch& watch, std::string_view tag);

// translation_direction: A (A, B); B (B, A) with two_way, else (B, B); an extra X (X, X); a language with a
// heard pack the pack's (source, target); any other (A, B).
LanguagePair translation_direction(const LanguageWatch& watch, std::string_view tag);

// line_direction: the line's role and translation_direction, except that in a two-way session a line heard as
// A without a confident detection whose text holds B's script and not A's (both scripts known and different)
// is taken as B.
LineDirection line_direction(const LanguageWatch& watch, const HeardLanguage& heard, std::string_view text);

// candidate_languages: the bases of A, B, the extras and the pack languages (in that order, each once) that
// are a side of the pair, an extra, or have a heard pack. Nothing is prepared for them when a session starts:
// no recognizer of the program has a step that prepares a language (each loads all of its languages with its
// model), so the watch has no preparing step.
std::vector<std::string> candidate_languages(const LanguageWatch& watch);

// SpeakerLanguages: each speaker's recent languages, a ring of at most kSpeakerLanguagesKept bases, oldest
// first.
inline constexpr std::size_t kSpeakerLanguagesKept = 4;
using SpeakerLanguages = std::map<std::uint32_t, std::deque<std::string>>;

// speaker_language_note: with a speaker, the tag's base joins the speaker's ring (the oldest leaves a full one).
void speaker_language_note(SpeakerLanguages& memory, std::optional<std::uint32_t> speaker, std::string_view tag);

// speaker_language_relabel: an unsure line heard in the current language whose speaker has a ring takes the
// speaker's newest language (role recomputed), true when that changed its language; a ring of more than 2
// codes all equal to the newest also clears `unsure`.
bool speaker_language_relabel(const SpeakerLanguages& memory, const LanguageWatch& watch, HeardLanguage& heard,
                              std::optional<std::uint32_t> speaker);

}  // namespace tavro::engine
