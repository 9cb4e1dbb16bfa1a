// The token source: where the clients that have no key of the user's own get short-lived grants of the maker's
// service (Vertex AI translation, realtime recognition). A grant names the model's address, a token, the model
// and the token's lifetime.
//
//   std::shared_ptr<TokenSource> tokens = token_source_new(
//       {.base_url = service, .credential = credential, .device = device}, TokenPurpose::Translation);
//   auto grant = tokens->fetch();   // one HTTPS exchange
//   if (!grant) log(grant.error().display());   // "translation request: token source: HTTP 403"
//
// The protocol of the maker's token service:
//
//   request   POST {base_url}/v2/cloud/token
//             authorization: Bearer {credential}
//             x-tavro-device: {device}
//             {"purpose": "translation"}            or "recognition"
//
//   answer    200, one JSON object (other members are ignored):
//             "token"              string, required: the access token
//             "model"              string, required: the model behind the address
//             "lifetime"           whole number of seconds, required; one beyond 2^64 - 1 counts as 2^64 - 1
//             "endpoint"           string or null: the model's full address, to which ":{method}" is added
//             "safety_identifier"  string or null: sent with every request under "labels"
//             "thinking"           null (the model's name decides), "off", or a whole number below 2^32
//
// Every failure text of the source begins with kTokenSourceMarker and a colon, and no other text of the cloud
// clients holds that phrase; none holds the credentials or a token. Failures, all of the request kind:
//   "token source: " + the HTTP client's text          no reply, or a request that cannot be made (an address
//                                                      that is not https, a credential with a line break)
//   "token source: HTTP {status}"                      any status but 200
//   "token source: the reply's body is larger than 65536 bytes"
//   "token source: " + the JSON reader's text          not one JSON text
//   "token source: the answer is not a JSON object"
//   "token source: the answer's {field} is missing or not valid"    a required field missing, a field mistyped
//
// A source may be called from any thread; each fetch blocks it for one exchange (3 s to connect, 8 s until the
// reply's head, 15 s in all). The source keeps no grant: caching is its callers' (vertex_client.h).
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "cloud/trust_roots.h"
#include "translate/translation_error.h"

namespace tavro::cloud {

// kTokenSourceMarker: the phrase every failure text of the token source carries.
inline constexpr std::string_view kTokenSourceMarker = "token source";

// GrantThinking: the thinking a grant prescribes: unset (the model's name decides, thinking_budget_for),
// off, or a budget.
struct GrantThinking {
  enum class Kind : std::uint8_t { Unset, Off, Budget };
  Kind kind = Kind::Unset;
  std::uint32_t budget = 0;  // Budget only

  friend bool operator==(const GrantThinking&, const GrantThinking&) = default;
};

// VertexToken: one grant.
struct VertexToken {
  std::string token;  // sent as "Bearer {token}"
  std::string model;  // only the thinking budget's choice reads it
  std::optional<std::string> endpoint;
  std::optional<std::string> safety_identifier;
  GrantThinking thinking;
  std::uint64_t lifetime = 0;  // seconds from its arrival

  friend bool operator==(const VertexToken&, const VertexToken&) = default;
};

using TokenResult = std::expected<VertexToken, translate::TranslationError>;

// TokenSource: where grants come from. fetch blocks until the answer is there; any thread.
class TokenSource {
 public:
  virtual ~TokenSource() = default;
  [[nodiscard]] virtual TokenResult fetch() = 0;
};

// TokenServiceSettings: the three texts of the token service and the roots its server is checked against.
struct TokenServiceSettings {
  std::string base_url;  // "https://host[:port][/path]"; "/" at its end is dropped
  std::string credential;
  std::string device;
  TrustRoots roots = TrustRoots::built_in();
};

enum class TokenPurpose : std::uint8_t { Translation, Recognition };

// kTokenPath: the token service's path under its base address.
inline constexpr std::string_view kTokenPath = "/v2/cloud/token";
// kMaxTokenAnswer: the largest answer body of the token service.
inline constexpr std::size_t kMaxTokenAnswer = 64 * 1024;

// token_source_new: the source that asks the token service of `settings` for grants of `purpose`, one exchange
// per fetch through an agent of its own (its copies share it). Never fails; a bad address fails each fetch.
// `clock` (which must outlive the source) times the wait for a reply's head.
std::shared_ptr<TokenSource> token_source_new(TokenServiceSettings settings, TokenPurpose purpose,
                                              base::Clock& clock = base::system_clock());

}  // namespace tavro::cloud
