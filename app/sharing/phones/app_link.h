// The app link: the text another computer running this program pastes to join this phones server in
// connected mode, put on the clipboard as an ordinary copy (the user pastes it into the other computer's app).
//
//   Result<bool> copied = phones_copy_app_link(app, /*by_address=*/false);   // false: no server runs
#pragma once

#include <optional>
#include <string>

#include "base/error.h"
#include "sharing/phones/phones_state.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::sharing {

// phones_app_link: the trusted link while a trusted name is in use and `by_address` is false (a trusted name
// needs no pin); else the address link with "#k=" and the self-signed certificate's pin (the address link
// alone without a pin).
std::string phones_app_link(const PhonesJoinInfo& info, bool by_address);

// phones_copy_app_link: the running server's app link copied; false when no server runs; the clipboard's own
// failure as the error.
[[nodiscard]] Result<bool> phones_copy_app_link(core::App& app, bool by_address);

}  // namespace tavro::app::sharing
