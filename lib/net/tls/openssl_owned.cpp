#include "net/tls/openssl_owned.h"

#include <openssl/err.h>

namespace tavro::net {

std::string openssl_error_text(std::string_view what) {
  std::string text(what);
  if (const unsigned long code = ERR_get_error(); code != 0) {
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    text += ": ";
    text += buffer;
  }
  ERR_clear_error();
  return text;
}

}  // namespace tavro::net
