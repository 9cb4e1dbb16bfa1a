// Global keys on X11: each accelerator is grabbed on the root window (also with Num Lock and Caps Lock
// held, which X counts as modifiers), and the presses and releases come from the facility's own thread
// "tavro-keys", which makes every call to its display connection. The connection's auto-repeat is detectable
// (XkbSetDetectableAutoRepeat): a held key gives one press, and its release comes whatever modifiers were let go
// of first.
//
//   auto keys = x11_global_keys([](const KeyAccelerator& key, bool released) { ... });   // DISPLAY names the server
//   if (!keys) return keys.error();                                           // "no X display"
//
// A grab another client holds is refused with kKeyBusy.
#pragma once

#include <memory>

#include "base/error.h"
#include "platform/global_keys.h"

namespace tavro::platform {

// x11_global_keys: the facility on the display DISPLAY names. Fails with Unavailable "no X display" when it
// cannot be opened, or with the thread's start error.
[[nodiscard]] Result<std::unique_ptr<GlobalKeys>> x11_global_keys(KeyPressHandler handler);

}  // namespace tavro::platform
