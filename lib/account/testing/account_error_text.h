// account_error_text: the sentence an account failure reads as, for the tests' checks and messages (the program
// shows its failure word instead, account_failure_word): Transport "the account service could not be reached:
// {text}"; Refused its message alone; Unexpected "the account service gave an unexpected answer: {text}";
// NotSignedIn "not signed in".
#pragma once

#include <string>

#include "account/account_error.h"

namespace tavro::account::testing {

inline std::string account_error_text(const AccountError& error) {
  switch (error.kind) {
    case AccountError::Kind::Transport: return "the account service could not be reached: " + error.text;
    case AccountError::Kind::Refused: return error.text;
    case AccountError::Kind::Unexpected: return "the account service gave an unexpected answer: " + error.text;
    case AccountError::Kind::NotSignedIn: break;
  }
  return "not signed in";
}

}  // namespace tavro::account::testing
