// Signing in through the user's browser with a proof key (RFC 7636, S256): start a loopback listener and a
// random verifier, open the sign-in address (which carries only the verifier's SHA-256 challenge) in the
// browser, wait for the browser's "GET /callback?code=..." on the listener, then redeem code and verifier.
//
//   auto pending = browser_sign_in_start(client, site_url(env), "ko");   // listener on 127.0.0.1:<port>
//   if (!pending) return pending.error().message;
//   TAVRO_TRY(open_in_browser(pending->address));
//   auto code = browser_sign_in_wait(std::move(*pending), [&] { return cancel->load(); }, done_page, clock);
//   if (!code) return code.error() == SignInWaitError::Cancelled ? "cancelled" : "timed-out";
//   auto signed_in = sign_in_complete(client, record.keys(), *code, record_sign_in);
//
// Any local process can connect to the port: every request is read within fixed bounds (the line, the
// headers, one deadline for the whole request) by the network library's lenient head reader ("net/request_read.h"),
// and only a well-formed code ends the wait. A bogus but
// well-formed code ends it too; the redeem then fails, since only this program knows the verifier.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "account/account_client.h"
#include "base/child.h"
#include "base/clock.h"
#include "base/error.h"

namespace tavro::account {

// The wait's fixed timings and bounds: the limit a caller passes, the pause between accept attempts, one
// deadline for a connection's whole request, and the longest request line and header block read.
inline constexpr base::Duration kSignInLimit = std::chrono::seconds(600);
inline constexpr base::Duration kAcceptPause = std::chrono::milliseconds(100);
inline constexpr base::Duration kRequestDeadline = std::chrono::seconds(5);
inline constexpr std::size_t kMaxRequestLine = 8 * 1024;
inline constexpr std::size_t kMaxRequestHeaders = 16 * 1024;

inline constexpr std::string_view kCallbackPrefix = "GET /callback?";

// PendingSignIn: a started sign-in. The challenge lives only inside `address`. Dropping it closes the listener.
struct PendingSignIn {
  std::string verifier;  // 43 characters: 32 random bytes in base64url without "="
  std::string address;   // to open in the browser
  base::UniqueFd listener;
  std::uint16_t port = 0;
};

// SignInCode: what a successful wait gives the completion.
struct SignInCode {
  std::string code;  // 20 to 64 of A-Z a-z 0-9 - . _ ~
  std::string verifier;
};

enum class SignInWaitError : std::uint8_t { TimedOut, Cancelled };

// sign_in_challenge: base64url (no "=") of SHA-256 over `verifier`'s bytes.
std::string sign_in_challenge(std::string_view verifier);

// sign_in_address: the sign-in page's address. Without `site`: `service_base` + "/signin"; with it (trailing
// "/" removed): site + "/ko/signin/" when the language tag's part before the first "_" or "-", in ASCII lower
// case, is exactly "ko", else site + "/signin/". Then "?app_port={port}&app_challenge={challenge}".
std::string sign_in_address(std::string_view service_base, std::optional<std::string_view> site,
                            std::optional<std::string_view> language, std::uint16_t port, std::string_view challenge);

// browser_sign_in_start: a non-blocking listener on 127.0.0.1 at a port the system picks, a new verifier and
// the address for `client`'s base address or `site`. Fails with the system's error (Io for the socket,
// Unavailable for the random source); nothing stays open then.
[[nodiscard]] Result<PendingSignIn> browser_sign_in_start(const AccountClient& client,
                                                          std::optional<std::string_view> site,
                                                          std::optional<std::string_view> language);

// callback_code: the code a request line (with or without its CR LF) carries: it begins with kCallbackPrefix,
// and the first "code=" part of its query (the text up to the first blank, split at "&") holds 20 to 64 of the
// characters above, taken as they are (no percent-decoding). None for anything else, also when a later
// "code=" part would be valid.
std::optional<std::string> callback_code(std::string_view request_line);

// callback_answer: the exact HTTP answer: 200 with `page` when there is a code, else 404 "Not found";
// text/html UTF-8, Content-Length in bytes, no-store, no-referrer, Connection: close.
std::string callback_answer(bool with_code, std::string_view page);

// SignInWaitLimits: the wait's bounds; tests shorten them.
struct SignInWaitLimits {
  base::Duration limit = kSignInLimit;
  base::Duration request_deadline = kRequestDeadline;
  std::size_t max_line = kMaxRequestLine;
  std::size_t max_headers = kMaxRequestHeaders;
};

// browser_sign_in_wait: serves the listener one connection at a time until a request carries a code (answered
// 200 with `done_page`; the code and the verifier returned) or `cancelled` answers true (Cancelled) or
// `limits.limit` passes on `clock` (TimedOut). `cancelled` is asked before every accept attempt (one each
// kAcceptPause) and while a request is read. A request that is not the callback with a code is answered 404
// and the wait goes on (so is a head the reader refuses, as one that declares a body); one whose head does not
// end with CR LF CR LF, or stays incomplete past its deadline (limits.request_deadline from its accept,
// never past the wait's own limit), has a longer line or header block than
// the limits, or fails is closed without an answer. The listener is closed on every way out.
[[nodiscard]] std::expected<SignInCode, SignInWaitError> browser_sign_in_wait(PendingSignIn pending,
                                                                              const std::function<bool()>& cancelled,
                                                                              std::string_view done_page,
                                                                              base::Clock& clock,
                                                                              SignInWaitLimits limits = {});

// SignInRecorder: records the new session (credential, e-mail) in the caller's account state and stores it.
using SignInRecorder = std::function<Result<void>(std::string credential, std::string email)>;

// sign_in_complete: redeems `code` with the device of `held`; a blank credential in the answer is Unexpected
// "no credential" (nothing changed); when `held` has another credential, signs it out first (its outcome
// ignored); then `record`, whose failure is Unexpected with its text. The caller holds the account state for
// the whole call.
[[nodiscard]] AccountResult<SignedIn> sign_in_complete(const AccountClient& client, const SessionKeys& held,
                                                       const SignInCode& code, const SignInRecorder& record);

}  // namespace tavro::account
