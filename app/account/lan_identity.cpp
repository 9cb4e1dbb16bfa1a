/*
 * Hands out the account state as a LAN identity, together with its name file's path.
 */
#include "account/lan_identity.h"

#include "account/account_state.h"

namespace tavro::app::account {

std::optional<LanAccess> lan_identity_lookup(core::App& app) {
  std::shared_ptr<AccountState> state = account_state_of(app);
  if (!state || !state->client()) return std::nullopt;
  const bool signed_in = state->with_session([](AccountRecord& record) { return record.signed_in(); }).value_or(false);
  if (!signed_in) return std::nullopt;
  // Read before `state` is moved: the initializers below run in order, and the first one empties
  // the pointer.
  std::filesystem::path file = state->lan_name_file();
  return LanAccess{.identity = std::move(state), .lan_name_file = std::move(file)};
}

}  // namespace tavro::app::account
