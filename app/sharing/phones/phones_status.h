// The status of the running phones server as the caption window's phones card shows it: the link phones open
// with its QR code, the address link with its own code while a trusted name is in use, the trusted-name state
// and the phones; and the "phones" event that carries it when the trusted name comes into use or fails.
//
//   nlohmann::json status = phones_status(phones_slot(app.state()));   // {"on": false} while none runs
//   phones_emit_status(app, session);                            // from the trusted-name work
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "sharing/common/sharing_slots.h"
#include "sharing/phones/phones_state.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::sharing {

// phones_qr_link: the link the card's main code encodes: the trusted link itself (a trusted name needs no
// pin); else the address link with "#k=" and the pin, which lets the phone apps check the self-signed
// certificate (the link alone without a pin).
std::string phones_qr_link(const PhonesJoinInfo& info);

// phones_pinned_link: the address link with "#k=" and the pin; the link alone without a pin.
std::string phones_pinned_link(const PhonesJoinInfo& info);

// phones_status_json: {"on": true, "url", "qr", "address_url", "address_qr", "trusted", "phones", "max"}:
// "qr" the code of phones_qr_link, "address_qr" the code of phones_pinned_link while a trusted link differs
// from the address link (else null); a code that cannot be made is null.
nlohmann::json phones_status_json(const PhonesJoinInfo& info);

// phones_status: phones_status_json of the running server; exactly {"on": false} while none runs.
nlohmann::json phones_status(const PhonesSlot& slot);

// phones_emit_status: while the server of `session` runs, "phones" to every window with its status and
// "session"; nothing once it stopped (its "on": false already told the pages) or another one runs.
void phones_emit_status(core::App& app, std::uint64_t session);

}  // namespace tavro::app::sharing
