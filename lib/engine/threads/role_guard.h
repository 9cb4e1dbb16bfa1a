// The panic guard of the three main workers (recognition, captions, translation): a failure that escapes a
// worker is contained by its thread, raises the session's stop flag so that the other workers wind down, and
// becomes exactly one failed status.
//
//   run_role(kTranslationRole, events, stop, [&] { worker.translation_worker(std::move(inputs)); });
//   // a throw inside: stop raised, Status Failed {code "engine", "internal error in translation: <what>"}
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/channel.h"
#include "engine/event.h"
#include "engine/shared_values.h"

namespace tavro::engine {

// internal_error_text: "internal error in {role}: {message}".
std::string internal_error_text(std::string_view role, std::string_view message);

// run_role: runs `work`. When it throws, raises `stop` and sends session_failure(internal_error_text(role,
// message)), the message being what() of a standard exception and empty for anything else; a failed send is
// ignored. Returns whether the work ended normally. Thread cancellation is let through.
bool run_role(std::string_view role, base::Sender<Event>& events, const SharedFlag& stop,
              const std::function<void()>& work);

}  // namespace tavro::engine
