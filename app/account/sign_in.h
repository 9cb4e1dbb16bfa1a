// Signing in through the browser, cancelling a sign-in that waits, and signing out, as the account commands run
// them on the blocking pool: the provider query, the one pending sign-in that a cancel or a newer sign-in ends,
// the page the browser shows at the end, and every outcome as a word for the pages.
//
//   auto status = browser_sign_in_run(state, sign_in_done_page(done), lang, opener, clock);
//   if (!status) reject(status.error());   // "no-server", "sign-in-off", "cancelled", "timed-out", ...
//
// Nothing here logs a credential: the words and texts it answers never hold one.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "account/account_error.h"
#include "account/account_state.h"
#include "account/browser_sign_in.h"
#include "base/clock.h"
#include "base/error.h"

namespace tavro::app::account {

// kDoneTextLimit: the characters of the done text the page shows.
inline constexpr std::size_t kDoneTextLimit = 300;
// kPoisonedSession: the answer of a sign-in whose session lock is broken.
inline constexpr std::string_view kPoisonedSession = "poisoned lock: another task failed inside";

// BrowserOpener: opens the sign-in address in the user's browser, or answers why it could not.
using BrowserOpener = std::function<Result<void>(std::string_view address)>;

// SignInRun: what a sign-in waits with; tests shorten the limits.
struct SignInRun {
  base::Clock* clock = &base::system_clock();
  tavro::account::SignInWaitLimits limits;
  std::optional<std::string> site;  // the web site's address (site_url), none: the service's own page
};

// browser_sign_in_run: no client: "no-server". The provider query: an empty list sets the sign-in off flag and
// answers "sign-in-off", an unreachable service "network" (the flag kept); any other answer or refusal clears the
// flag and goes on. Then the listener and the address (the system's error text), registered as the pending
// sign-in (cancelling an older one), opened (the opener's text), waited for ("cancelled", "timed-out"), and
// completed under the session lock (kPoisonedSession when it is broken; sign_in_error_word of a failure) with the
// team glossary refreshed before the lock goes. Answers the account's status.
[[nodiscard]] std::expected<AccountStatus, std::string> browser_sign_in_run(AccountState& state,
                                                                            std::string_view done_page,
                                                                            std::optional<std::string_view> language,
                                                                            const BrowserOpener& opener,
                                                                            const SignInRun& run);

// sign_in_error_word: "sign-in-expired" for the refusal "bad_code", else account_failure_word.
std::string sign_in_error_word(const tavro::account::AccountError& error);

// sign_in_done_page: the page the browser shows once the code has reached the program: the first
// kDoneTextLimit characters of `done`, escaped, in a fixed page without script, link or redirect.
std::string sign_in_done_page(std::string_view done);

// sign_in_cancel: raises the pending sign-in's flag and forgets it; nothing while none is pending.
void sign_in_cancel(AccountState& state);

// session_sign_out: tells the service (its failure ignored; nothing sent without a session), ends the session
// in the record (a failure ignored), then clears the team glossary and deletes the LAN name file even when the
// session lock is broken. Answers the status.
AccountStatus session_sign_out(AccountState& state);

}  // namespace tavro::app::account
