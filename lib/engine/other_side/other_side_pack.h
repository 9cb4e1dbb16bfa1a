// The other side's pack for a session's check: the pack the other side's lines are checked and translated
// with, searched for the other side's language (the session's target) in the session's own pair, then in the
// packs of its further languages, then in the whole catalogue of built-in packs. Only a pack whose source a
// check model can tell (Korean, Japanese, Chinese or Cantonese) qualifies, or any pack when the turns decide.
//
//   CheckOption option = check_option_of(config);              // Whisper with its folder, or NotInstalled
//   std::optional<OtherSidePack> pack = other_side_pack_of(config, option);   // en-ko session: ko-en, own pair
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/other_side/records.h"
#include "engine/session_config.h"
#include "translate/packs/language_pack.h"

namespace tavro::engine {

// OtherSideSearch: what the search looks at.
struct OtherSideSearch {
  std::string_view other;                // the other side's language
  std::string_view session;              // the session's language, the other side's lines are translated into
  std::span<const std::string> further;  // the session's further languages, in order
  bool turns = false;                    // the check option is Turns: every pack qualifies
  std::span<const translate::LanguagePack> catalogue;  // all packs, in order
};

// find_other_side_pack: the own pair's pack (the other language into the session's, own_pair); else the first
// further language's pack into the session's language; else the first pack of the catalogue whose source has
// the other language's base (fallback). Each only when it qualifies; none when nothing does.
std::optional<OtherSidePack> find_other_side_pack(const OtherSideSearch& search);

// check_option_of: the turns of a session by turns; else Whisper with the configuration's check model folder
// (flag 0); NotInstalled without one.
CheckOption check_option_of(const SessionConfig& config);

// other_side_pack_of: the pack of a translating session that takes the other side's lines, searched over the
// built-in catalogue for its target language; none for any other session.
std::optional<OtherSidePack> other_side_pack_of(const SessionConfig& config, const std::optional<CheckOption>& option);

// other_side_has_pack: whether other_side_pack_of finds a pack with the configuration's own option; the hook
// of the placement plan and of the warm-up share.
bool other_side_has_pack(const SessionConfig& config);

}  // namespace tavro::engine
