/*
 * Serves a scripted token service on a FakeCloudServer: the handler registered on the token path
 * checks the credentials, then the purpose, and only then takes the next grant and sends it as
 * JSON. The handler runs on the server's thread and shares one atomic counter with the returned
 * FakeTokenService, so a test can read it from another thread.
 */
#include "fakes/cloud/fake_token_service.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace tavro::cloud::fakes {

std::string token_answer(const VertexToken& grant) {
  nlohmann::json answer = {{"lifetime", grant.lifetime}, {"model", grant.model}, {"token", grant.token}};
  // An absent optional still gets its key, with an explicit null.
  answer["endpoint"] = grant.endpoint ? nlohmann::json(*grant.endpoint) : nlohmann::json();
  answer["safety_identifier"] = grant.safety_identifier ? nlohmann::json(*grant.safety_identifier) : nlohmann::json();
  switch (grant.thinking.kind) {
    case GrantThinking::Kind::Unset: answer["thinking"] = nullptr; break;
    case GrantThinking::Kind::Off: answer["thinking"] = "off"; break;
    case GrantThinking::Kind::Budget: answer["thinking"] = grant.thinking.budget; break;
  }
  return answer.dump();
}

FakeTokenService serve_token_service(FakeCloudServer& server, TokenServiceScript script) {
  FakeTokenService service;
  const std::string purpose = script.purpose == TokenPurpose::Translation ? "translation" : "recognition";
  // `purpose` is worked out before this call because the capture moves `script` away.
  server.handle(
      std::string(kTokenPath),
      [script = std::move(script), purpose, count = service.count_](const RecordedRequest& request) -> HttpAnswer {
        if (request.method != "POST" || request.header("authorization") != "Bearer " + script.credential ||
            request.header("x-tavro-device") != script.device) {
          return {.status = 401, .body = R"({"error":"unknown credentials"})", .head_delay = script.delay};
        }
        // With exceptions off, malformed JSON gives a discarded value, which is no object and so
        // ends in the 400 below.
        const nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
        if (!body.is_object() || !body.contains("purpose") || body.at("purpose") != purpose) {
          return {.status = 400, .body = R"({"error":"unknown purpose"})", .head_delay = script.delay};
        }
        // fetch_add returns the count before this request: with two grants, successive requests
        // see 0, 1, 2 and get grants 0, 1, 1. The script needs at least one grant, or at() throws.
        const std::size_t served = count->fetch_add(1);
        const VertexToken& grant = script.grants.at(std::min(served, script.grants.size() - 1));
        return {.status = 200,
                .headers = {{"Content-Type", "application/json"}},
                .body = token_answer(grant),
                .head_delay = script.delay};
      });
  return service;
}

}  // namespace tavro::cloud::fakes
