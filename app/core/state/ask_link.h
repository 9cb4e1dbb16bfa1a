// AskLink: the link to a host that keeps an ended meeting open for questions. The host opens it when the
// end-of-meeting card is shown and closes it after 300 s without use or when it is told to stop; the
// ended-meeting question command reaches the finished session through it (ask_link_get,
// "core/engine_slot/session_operations.h").
#pragma once

#include <variant>

#include "base/clock.h"
#include "engine/controls.h"

namespace tavro::app::core {

// AskLinkClosed: no host answers questions.
struct AskLinkClosed {};
// AskLinkOpen: open without a session (the preview host answers itself).
struct AskLinkOpen {};

// AskLinkState: closed, open without a session, or open with a clone of the finished session's Controls.
using AskLinkState = std::variant<AskLinkClosed, AskLinkOpen, engine::Controls>;

struct AskLink {
  AskLinkState state;
  base::SteadyTime last_use{};  // stamped by every use while open
};

}  // namespace tavro::app::core
