#include "cloud/http_error.h"

namespace tavro::cloud {

std::string HttpError::display() const {
  if (kind == Kind::Status) return "HTTP " + std::to_string(status);
  return text;
}

Error to_error(const HttpError& error) {
  ErrorKind kind = ErrorKind::Unavailable;
  switch (error.kind) {
    case HttpError::Kind::Request:
    case HttpError::Kind::TooLarge: kind = ErrorKind::InvalidInput; break;
    case HttpError::Kind::Timeout: kind = ErrorKind::Timeout; break;
    case HttpError::Kind::Transfer: kind = ErrorKind::Io; break;
    case HttpError::Kind::Reader: kind = ErrorKind::Internal; break;
    case HttpError::Kind::Client:
    case HttpError::Kind::Connect:
    case HttpError::Kind::Status: kind = ErrorKind::Unavailable; break;
  }
  return Error{kind, error.display()};
}

}  // namespace tavro::cloud
