// AccountError: the failure of every call to the account service, by what the caller shows for it.
//
//   auto answer = sign_in_providers(client);
//   if (!answer && answer.error().kind == AccountError::Kind::Transport) ...   // its text never holds a credential
#pragma once

#include <cstdint>
#include <expected>
#include <string>

namespace tavro::account {

struct AccountError {
  enum class Kind : std::uint8_t {
    Transport,    // no answer arrived: `text` is the HTTP client's reason
    Refused,      // the service refused: `code` and `text` (its message)
    Unexpected,   // an answer the program cannot read: `text` says why
    NotSignedIn,  // a signed-in call without a session: nothing was sent
  };

  Kind kind = Kind::Unexpected;
  std::string code;  // Refused
  std::string text;

  static AccountError transport(std::string reason) { return {Kind::Transport, {}, std::move(reason)}; }
  static AccountError refused(std::string code, std::string message) {
    return {Kind::Refused, std::move(code), std::move(message)};
  }
  static AccountError unexpected(std::string reason) { return {Kind::Unexpected, {}, std::move(reason)}; }
  static AccountError not_signed_in() { return {Kind::NotSignedIn, {}, {}}; }

  friend bool operator==(const AccountError&, const AccountError&) = default;
};

template <class T>
using AccountResult = std::expected<T, AccountError>;

}  // namespace tavro::account
