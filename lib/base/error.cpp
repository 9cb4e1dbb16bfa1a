#include "base/error.h"

namespace tavro {

std::string_view error_kind_name(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::InvalidInput: return "invalid input";
    case ErrorKind::NotFound: return "not found";
    case ErrorKind::Unavailable: return "unavailable";
    case ErrorKind::Io: return "input/output error";
    case ErrorKind::Timeout: return "timed out";
    case ErrorKind::Cancelled: return "cancelled";
    case ErrorKind::Unsupported: return "unsupported";
    case ErrorKind::Internal: return "internal error";
  }
  return "internal error";
}

}  // namespace tavro
