// Putting an accepted preview into the application the run started in, and taking it back: the text made one
// line, the mode of `speak_to_type_insert`, and the check that the run's window is in front before any key is
// sent, so that a dictated text never lands in another application.
//
//   const InsertMode mode = insert_mode_of(settings.speak_to_type_insert);   // "auto" unless "type"/"paste"
//   auto method = insert_into_target(parts, target, mode, insertion_text(text));
//   if (!method) show("insert-" + std::string(insert_error_word(method.error())));
//
// Both block the calling thread (the speak-to-type worker) on `parts.clock`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "assist/insert_text.h"

namespace tavro::app::assist {

// How an insertion is made, read from the settings word.
enum class InsertMode : std::uint8_t { Auto = 0, Type = 1, Paste = 2 };
// The way a text went in, as the indicator names it.
enum class InsertMethod : std::uint8_t { Typed = 0, Pasted = 1 };

// The waits of an insertion and an undo.
inline constexpr base::Duration kKeysReleaseLimit = std::chrono::seconds(3);
inline constexpr base::Duration kRefocusSettle = std::chrono::milliseconds(150);

// insert_mode_of: "type" → Type, "paste" → Paste, any other word → Auto.
InsertMode insert_mode_of(std::string_view word);
// insert_method_word: "typed" or "pasted".
std::string_view insert_method_word(InsertMethod method);

// insertion_text: `text` split at every run of white space or control characters (line breaks, tabs, C0 and
// C1 controls, Unicode spaces), the empty pieces dropped, the rest joined with one space. Nothing else of the
// text is interpreted; invalid UTF-8 is kept as it came.
std::string insertion_text(std::string_view text);

// target_brought_forward: with a known `target` that is not the active window, asks for it (when it still
// exists) and waits kRefocusSettle. True when the keys may go: no target was known, or it is in front now.
bool target_brought_forward(const InsertParts& parts, std::optional<platform::WindowId> target);

// insert_into_target: waits up to kKeysReleaseLimit for the modifiers to be let go, brings `target` forward,
// then inserts `text` by `mode`: Type types; Paste pastes (Clipboard when the clipboard cannot be used);
// Auto pastes, and types instead when the clipboard cannot be used or the paste fails with Clipboard (a
// blocked paste is not typed again). Fails with Blocked, before anything is sent, when the target is known
// and still not in front.
InsertResult<InsertMethod> insert_into_target(const InsertParts& parts, std::optional<platform::WindowId> target,
                                              InsertMode mode, std::string_view text);

// undo_in_target: waits for the modifiers, brings `target` forward, then sends Ctrl+Z in one batch. Fails with
// Blocked when the target is known and not in front (nothing is sent), or when the chord did not get through.
InsertResult<> undo_in_target(const InsertParts& parts, std::optional<platform::WindowId> target);

}  // namespace tavro::app::assist
