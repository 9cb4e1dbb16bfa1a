// One exchange with the maker's token service (the protocol is in "cloud/token_source.h"), shared by the
// sources of grants for translation, recognition and the voice; each reads its own members from the answer.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/clock.h"
#include "cloud/http_agent.h"
#include "cloud/token_source.h"

namespace tavro::cloud::internal {

// source_failure_text: "{kTokenSourceMarker}: {text}".
std::string source_failure_text(std::string_view text);

// field_failure_text: the failure text of a required member that is missing or mistyped.
std::string field_failure_text(std::string_view field);

// lifetime_seconds: a whole number of seconds, at least 0; one beyond 2^64 - 1 counts as 2^64 - 1 (whole
// numbers past it are read as floating-point numbers). None for anything else.
std::optional<std::uint64_t> lifetime_seconds(const nlohmann::json& value);

// TokenExchange: the agent and the settings of one source. fetch may be called from several threads.
class TokenExchange {
 public:
  TokenExchange(TokenServiceSettings settings, base::Clock& clock);

  // fetch: POSTs {"purpose": purpose} and answers the reply's JSON value, or the failure text (the agent's
  // text, "HTTP {status}", a body over kMaxTokenAnswer, the JSON reader's text), marked as the source's.
  std::expected<nlohmann::json, std::string> fetch(std::string_view purpose);

 private:
  TokenServiceSettings settings_;
  HttpAgent agent_;
};

}  // namespace tavro::cloud::internal
