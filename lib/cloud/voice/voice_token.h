// The cloud voice's grants from the maker's token service: the synthesis service's address, a single-use
// token, the model and the voice to use per language, with the token's lifetime. The exchange is the token
// source's (token_source.h) with the purpose "voice"; its answer carries besides the grant's members:
//
//   "endpoint"  string, required: scheme and host (and port) of the synthesis service, no path
//   "voices"    object or null: language key → voice id; an entry whose key or id is not a voice name
//               (voice_name_usable) is left out, since the id becomes part of an address
//
//   auto tokens = voice_token_source_new({.base_url = service, .credential = c, .device = d});
//   auto grant = tokens->fetch_voice();
//   if (!grant) log(grant.error());   // "token source: HTTP 403"
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "base/clock.h"
#include "cloud/token_source.h"

namespace tavro::cloud {

// VoiceToken: one grant of the voice.
struct VoiceToken {
  std::string token;
  std::string endpoint;
  std::string model;
  std::map<std::string, std::string> voices;  // language key → voice id
  std::uint64_t seconds = 0;                  // the token's lifetime from its arrival

  friend bool operator==(const VoiceToken&, const VoiceToken&) = default;
};

// VoiceTokenResult: a grant, or the source's failure text (beginning with kTokenSourceMarker).
using VoiceTokenResult = std::expected<VoiceToken, std::string>;

// VoiceTokenSource: where the voice's grants come from; fetch_voice blocks for one exchange. Any thread.
class VoiceTokenSource {
 public:
  virtual ~VoiceTokenSource() = default;
  [[nodiscard]] virtual VoiceTokenResult fetch_voice() = 0;
};

// voice_token_source_new: the source that asks the token service of `settings` for voice grants, one exchange
// per fetch (the time-outs of token_source_new). Never fails; a bad address fails each fetch.
std::shared_ptr<VoiceTokenSource> voice_token_source_new(TokenServiceSettings settings,
                                                         base::Clock& clock = base::system_clock());

// voice_token_of: the grant in the token service's answer, or the failure text for it.
VoiceTokenResult voice_token_of(const nlohmann::json& answer);

}  // namespace tavro::cloud
