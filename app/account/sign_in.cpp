/*
 * Carries a browser sign-in from the provider query to the stored session, and undoes it again on
 * sign-out. One shared flag stands for the sign-in that is waiting: the run registers it before
 * opening the browser and polls it during the wait, while a cancel or a newer run raises it from
 * outside. The session lock is taken only once a code has arrived, so the long wait for the user
 * does not block other users of the account.
 */
#include "account/sign_in.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "account/team_glossary.h"
#include "base/text.h"
#include "core/rules/text_rules.h"

namespace tavro::app::account {

using tavro::account::AccountError;
using CancelFlag = std::shared_ptr<std::atomic<bool>>;

namespace {

// pending_register: makes `flag` the pending sign-in, cancelling the one it replaces.
void pending_register(AccountState& state, const CancelFlag& flag) {
  // The exchange puts the new flag in and takes the old one out in one step. The older run holds
  // its own reference to that flag and sees it raised at its next poll.
  const CancelFlag older =
      state.pending_sign_in().with([&](CancelFlag& pending) noexcept { return std::exchange(pending, flag); });
  if (older) older->store(true);
}

// pending_release: forgets `flag` unless a newer sign-in has taken its place.
void pending_release(AccountState& state, const CancelFlag& flag) {
  state.pending_sign_in().with([&](CancelFlag& pending) noexcept {
    // If run A waits and run B registers, A's release finds B's flag here and leaves it, so B can
    // still be cancelled.
    if (pending == flag) pending.reset();
  });
}

void lan_name_delete(AccountState& state) {
  std::error_code ignored;  // a missing file is no error
  std::filesystem::remove(state.lan_name_file(), ignored);
}

}  // namespace

std::expected<AccountStatus, std::string> browser_sign_in_run(AccountState& state, std::string_view done_page,
                                                              std::optional<std::string_view> language,
                                                              const BrowserOpener& opener, const SignInRun& run) {
  if (!state.client()) return std::unexpected("no-server");
  const tavro::account::AccountClient& client = *state.client();
  const auto providers = tavro::account::sign_in_providers(client);
  if (providers && providers->providers.empty()) {
    state.sign_in_off().store(true);
    return std::unexpected("sign-in-off");
  }
  if (!providers && providers.error().kind == AccountError::Kind::Transport) return std::unexpected("network");
  state.sign_in_off().store(false);

  const std::optional<std::string_view> site = run.site ? std::optional<std::string_view>(*run.site) : std::nullopt;
  auto pending = tavro::account::browser_sign_in_start(client, site, language);
  if (!pending) return std::unexpected(pending.error().message);

  // Shared ownership lets a canceller raise the flag safely even if this run has returned in the
  // meantime.
  const CancelFlag cancel = std::make_shared<std::atomic<bool>>(false);
  pending_register(state, cancel);
  const std::string address = pending->address;
  if (auto opened = opener(address); !opened) {
    pending_release(state, cancel);
    return std::unexpected(opened.error().message);  // the pending sign-in's listener closes with it
  }
  auto code = tavro::account::browser_sign_in_wait(
      std::move(*pending), [&] { return cancel->load(); }, done_page, *run.clock, run.limits);
  // From here on nothing reads the flag again, so a cancel that comes after the code no longer
  // stops the sign-in.
  pending_release(state, cancel);
  if (!code)
    return std::unexpected(code.error() == tavro::account::SignInWaitError::TimedOut ? "timed-out" : "cancelled");

  // The lambda answers an error word, or none on success. `completed` thus has two layers: empty
  // means a broken session lock, a word inside means the sign-in failed, and an empty inner value
  // means it went through.
  const auto completed = state.with_session([&](AccountRecord& record) -> std::optional<std::string> {
    auto signed_in =
        tavro::account::sign_in_complete(client, record.keys(), *code, [&](std::string credential, std::string email) {
          return account_record_sign_in(record, std::move(credential), std::move(email));
        });
    if (!signed_in) return sign_in_error_word(signed_in.error());
    (void)team_glossary_refresh(state, record);  // a failed refresh leaves the glossary for the worker's round
    return std::nullopt;
  });
  if (!completed) return std::unexpected(std::string(kPoisonedSession));
  if (*completed) return std::unexpected(std::move(**completed));
  return state.status();
}

std::string sign_in_error_word(const AccountError& error) {
  if (error.kind == AccountError::Kind::Refused && error.code == "bad_code") return "sign-in-expired";
  return account_failure_word(error);
}

// The text is cut before it is escaped, so the limit counts the caller's own characters and the
// cut cannot fall inside an escape sequence.
std::string sign_in_done_page(std::string_view done) {
  return "<!doctype html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
         "content=\"width=device-width,initial-scale=1\"><title>Tavro</title></head><body style=\"font:16px/1.5 "
         "system-ui,sans-serif;max-width:32rem;margin:4rem auto;padding:0 1rem\"><h1 style=\"font-size:1.4rem\">"
         "Tavro</h1><p>" +
         core::page_text_escape(base::utf8_prefix(done, kDoneTextLimit)) + "</p></body></html>";
}

void sign_in_cancel(AccountState& state) {
  // Taking the flag out also makes a second cancel find nothing to raise.
  const CancelFlag pending = state.pending_sign_in().take();
  if (pending) pending->store(true);
}

AccountStatus session_sign_out(AccountState& state) {
  (void)state.with_session([&](AccountRecord& record) {
    // The service is told first because the call needs the record's keys, which belong to the
    // session that the next line ends.
    if (state.client() && record.signed_in()) (void)tavro::account::sign_out_remote(*state.client(), record.keys());
    return account_record_clear(record).has_value();
  });
  team_glossary_set(state, std::nullopt);
  lan_name_delete(state);
  return state.status();
}

}  // namespace tavro::app::account
