#include "cloud/cloud_url.h"

#include <algorithm>
#include <charconv>

namespace tavro::cloud {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Characters of RFC 3986 that may stand in an address as they are: unreserved, sub-delims, the general
// delimiters, and "%" of an escape.
bool allowed_in_address(char c) {
  constexpr std::string_view kSymbols = "-._~!$&'()*+,;=:@/?#[]%";
  return is_alpha(c) || is_digit(c) || kSymbols.find(c) != std::string_view::npos;
}

bool valid_reg_name(std::string_view host) {
  constexpr std::string_view kSymbols = "-._~!$&'()*+,;=%";
  return std::all_of(host.begin(), host.end(),
                     [&](char c) { return is_alpha(c) || is_digit(c) || kSymbols.find(c) != std::string_view::npos; });
}

bool valid_ipv6_literal(std::string_view host) {
  return !host.empty() && host.find(':') != std::string_view::npos &&
         std::all_of(host.begin(), host.end(), [](char c) { return is_hex(c) || c == ':' || c == '.'; });
}

std::unexpected<Error> invalid(std::string text) { return fail(ErrorKind::InvalidInput, std::move(text)); }

}  // namespace

Result<CloudUrl> cloud_url_parse(std::string_view text) {
  if (!std::all_of(text.begin(), text.end(), allowed_in_address)) {
    return invalid("the address holds a character that is not allowed");
  }
  const std::size_t colon = text.find("://");
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(text[0]) ||
      !std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon),
                   [](char c) { return is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.'; })) {
    return invalid("the address has no scheme");
  }
  CloudUrl url;
  url.scheme.reserve(colon);
  for (char c : text.substr(0, colon)) url.scheme.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);

  std::string_view rest = text.substr(colon + 3);
  if (rest.find('#') != std::string_view::npos) return invalid("the address has a fragment");
  const std::size_t authority_end = rest.find_first_of("/?");
  std::string_view authority = rest.substr(0, authority_end);
  std::string_view target = authority_end == std::string_view::npos ? std::string_view() : rest.substr(authority_end);
  if (authority.find('@') != std::string_view::npos) return invalid("the address holds user information");

  std::string_view port_text;
  bool has_port = false;
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return invalid("the address's host is not valid");
    url.host = std::string(authority.substr(1, close - 1));
    url.host_is_ipv6 = true;
    if (!valid_ipv6_literal(url.host)) return invalid("the address's host is not valid");
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return invalid("the address's host is not valid");
      port_text = after.substr(1);
      has_port = true;
    }
  } else {
    const std::size_t port_colon = authority.find(':');
    url.host = std::string(authority.substr(0, port_colon));
    if (port_colon != std::string_view::npos) {
      port_text = authority.substr(port_colon + 1);
      has_port = true;
    }
    if (url.host.empty()) return invalid("the address has no host");
    if (!valid_reg_name(url.host)) return invalid("the address's host is not valid");
  }
  if (url.host.empty()) return invalid("the address has no host");
  if (has_port) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), value);
    if (port_text.empty() || error != std::errc() || end != port_text.data() + port_text.size() || value == 0 ||
        value > 65535 || !std::all_of(port_text.begin(), port_text.end(), is_digit)) {
      return invalid("the address's port is not valid");
    }
    url.port = static_cast<std::uint16_t>(value);
  }
  if (target.find_first_of("[]") != std::string_view::npos) {
    return invalid("the address holds a character that is not allowed");
  }
  url.target = target.empty() ? "/" : target.starts_with('?') ? "/" + std::string(target) : std::string(target);
  return url;
}

std::uint16_t cloud_url_port(const CloudUrl& url) {
  if (url.port) return *url.port;
  return url.scheme == "ws" ? 80 : 443;
}

std::string cloud_url_host_header(const CloudUrl& url) {
  std::string host = url.host_is_ipv6 ? "[" + url.host + "]" : url.host;
  if (url.port) host += ":" + std::to_string(*url.port);
  return host;
}

}  // namespace tavro::cloud
