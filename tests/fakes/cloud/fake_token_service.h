// The maker's token service as "cloud/token_source.h" describes its protocol, served on a FakeCloudServer: it
// checks each request's credentials and purpose and hands out its grants in turn.
//
//   FakeTokenService tokens = serve_token_service(*server, {.credential = "c", .device = "d",
//                                                           .grants = {grant("t1", endpoint), grant("t2", endpoint)}});
//   auto source = token_source_new({.base_url = server->url("https", ""), .credential = "c", .device = "d",
//                                   .roots = roots}, TokenPurpose::Translation);
//   EXPECT_EQ(tokens.fetches(), 0u);
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "cloud/token_source.h"
#include "fakes/cloud/fake_cloud_server.h"

namespace tavro::cloud::fakes {

struct TokenServiceScript {
  std::string credential;
  std::string device;
  TokenPurpose purpose = TokenPurpose::Translation;
  std::vector<VertexToken> grants;  // in turn, the last one repeated
  base::Duration delay{};           // before each answer
};

// FakeTokenService: the count of grants handed out (requests refused are not counted).
class FakeTokenService {
 public:
  std::size_t fetches() const { return count_->load(); }

 private:
  friend FakeTokenService serve_token_service(FakeCloudServer& server, TokenServiceScript script);
  std::shared_ptr<std::atomic<std::size_t>> count_ = std::make_shared<std::atomic<std::size_t>>(0);
};

// serve_token_service: answers kTokenPath on `server`: 401 without "authorization: Bearer {credential}" and
// "x-tavro-device: {device}", 400 for a body that does not ask for `purpose`, else the next grant (200).
FakeTokenService serve_token_service(FakeCloudServer& server, TokenServiceScript script);

// token_answer: the answer body of the token service for `grant` (an unset thinking as null).
std::string token_answer(const VertexToken& grant);

}  // namespace tavro::cloud::fakes
