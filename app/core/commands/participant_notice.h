// The participant notice: the short text the user pastes into a meeting's chat to say that live captions run
// on this computer, what is saved and what (if anything) leaves it. Built from the "participants" sentences of
// the language packs, in the interface language and then in English; nothing said in the meeting is in it.
//
//   NoticeFacts facts{.settings = settings, .saving_on = true, .transcript = true};
//   participant_notice_keys(facts);    // {"participants.saving_transcript", "participants.machine"}
//   participant_notice_text(facts, korean_pack, english_pack);   // "<Korean>\n\n<English>"
//
// Pure functions over the facts read when the notice is asked for.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "settings/record.h"

namespace tavro::app::core {

// NoticeFacts: the inputs of one notice.
struct NoticeFacts {
  settings::Settings settings;  // the settings in force
  bool saving_on = false;       // the meeting record saves this meeting
  bool transcript = false;      // ... with its full captions
  std::optional<bool> saving;   // the caller's saving choice (the notes column's card before switching on)
  bool nearby = false;          // captions go to screens or phones on the local network
  bool own_voice = false;       // the user's own lines are read aloud in the user's own voice
};

// NoticeWays: how the notice's sentences are chosen.
struct NoticeWays {
  bool cloud_translation = false;   // lines go to the cloud translation (with its refinement and live notes)
  bool same_language = false;       // same-language captions: nothing is translated
  bool cloud_voice = false;         // reading aloud with the cloud voice
  bool nearby = false;              // the nearby share or the phones server runs
  bool recognition_server = false;  // boosted recognition sends the audio to a recognition server
  bool own_voice = false;
};

// notice_ways: the ways of `facts`. The cloud translation holds for `translation` "cloud" with translated
// captions: this build's cloud refinement and cloud live notes go only through it. The recognition server is
// boost_wanted; cloud recognition has no other way in this build.
NoticeWays notice_ways(const NoticeFacts& facts);

// notice_saving_choice: the record's transcript flag while it saves, else the caller's choice (maybe none).
std::optional<bool> notice_saving_choice(const NoticeFacts& facts);

// participant_notice_keys: the pack keys of the notice, in order.
std::vector<std::string_view> participant_notice_keys(const NoticeFacts& facts);

// pack_sentences: the texts at the dotted keys of `first`, then of `second`, then at `last`, in `pack` alone
// (walked member by member, as pack_text walks), joined with single spaces; none when any key is missing or ends
// at something that is not a text.
std::optional<std::string> pack_sentences(std::span<const std::string_view> first,
                                          std::span<const std::string_view> second, std::string_view last,
                                          const nlohmann::json& pack);

// participant_notice_text: the notice in `interface_pack` and `english_pack`. Without a saving choice each
// paragraph needs every key in its own pack (pack_sentences), else it is left out (the English one is then
// empty); with one, each interface sentence falls back to English and a missing sentence is left empty. The
// English paragraph alone when the interface one is missing or the same; else the two, a blank line between.
std::string participant_notice_text(const NoticeFacts& facts, const nlohmann::json& interface_pack,
                                    const nlohmann::json& english_pack);

}  // namespace tavro::app::core
