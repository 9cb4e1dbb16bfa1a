/*
 * Chooses the link another computer pastes to join, and copies it to the clipboard for the server
 * that is running now.
 */
#include "sharing/phones/app_link.h"

#include "core/app.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/phones/phones_status.h"

namespace tavro::app::sharing {

std::string phones_app_link(const PhonesJoinInfo& info, bool by_address) {
  // Equal links mean no trusted name is in use, so the pin has to travel with the address.
  if (by_address || info.link == info.base_link) return phones_pinned_link(info);
  return info.link;
}

Result<bool> phones_copy_app_link(core::App& app, bool by_address) {
  const std::optional<PhonesJoinInfo> info = phones_join_info(phones_slot(app.state()));
  if (!info) return false;
  TAVRO_TRY(app.clipboard().clipboard_write_text(phones_app_link(*info, by_address)));
  return true;
}

}  // namespace tavro::app::sharing
