#include "account/account_error.h"

namespace tavro::account {

std::string AccountError::display() const {
  switch (kind) {
    case Kind::Transport: return "the account service could not be reached: " + text;
    case Kind::Refused: return text;
    case Kind::Unexpected: return "the account service gave an unexpected answer: " + text;
    case Kind::NotSignedIn: break;
  }
  return "not signed in";
}

}  // namespace tavro::account
