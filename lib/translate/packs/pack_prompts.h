// The prompt texts of the language packs (language_pack.h), kept apart from the table because of their size.
#pragma once

#include <span>
#include <string_view>

namespace tavro::translate::internal {

// PackPrompts: the six prompt texts of one pack. Lines are joined by one line feed; no text begins or ends
// with a line feed or a blank.
struct PackPrompts {
  std::string_view system;   // system_prompt of a line translation
  std::string_view retry;    // retry_note: the answer was in the wrong language
  std::string_view summary;  // lines_summary_prompt
  std::string_view notes;    // notes_prompt (JSON answer)
  std::string_view answer;   // answer_prompt (JSON answer)
  std::string_view reply;    // reply_prompt
};

// pack_prompts: the texts of the fourteen packs, in the order of the pack table.
std::span<const PackPrompts> pack_prompts();

}  // namespace tavro::translate::internal
