// The fake HTTPS server on the test CA, the roots that trust it and a manual clock, for the tests of the cloud
// clients: as a kit for a fixture of another kind, or as a fixture of its own.
//
//   class GeminiTest : public fakes::ServerFixture {};
//   TEST_F(GeminiTest, Posts) {
//     server().answer("/v1beta/models/m:generateContent", {.status = 200, .body = answer_json("Hi")});
//     auto client = gemini_client_new({.api_key = "k", .base_url = base_url(), .roots = roots()}, clock);
//     ...
//   }
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "base/clock.h"
#include "cloud/trust_roots.h"
#include "fakes/cloud/fake_cloud_server.h"
#include "fakes/cloud/test_certificates.h"

namespace tavro::cloud::fakes {

// started_server: a server started with `options`; null (and a test failure) when it cannot start.
inline std::unique_ptr<FakeCloudServer> started_server(FakeServerOptions options) {
  auto started = FakeCloudServer::start(std::move(options));
  EXPECT_TRUE(started) << started.error().message;
  return started ? std::move(*started) : nullptr;
}

// ServerKit: the certificates, the roots and one started server.
struct ServerKit {
  TestCertificates certificates;
  TrustRoots roots = TrustRoots::built_in();
  std::unique_ptr<FakeCloudServer> server;

  // start_server: another server on the test certificate; on `port` when it is not 0. Null (and a test
  // failure) when it cannot start.
  std::unique_ptr<FakeCloudServer> start_server(std::uint16_t port = 0) const {
    return started_server({.certificate = certificates.local, .port = port});
  }

  // trust: the certificates and the roots that trust them, with no server yet; false (and a test failure)
  // when something is missing.
  bool trust() {
    auto made = test_certificates();
    EXPECT_TRUE(made) << made.error().message;
    auto trusted = test_roots();
    EXPECT_TRUE(trusted) << trusted.error().message;
    if (!made || !trusted) return false;
    certificates = *made;
    roots = *trusted;
    return true;
  }

  // start: fills the kit; false (and a test failure) when something is missing.
  bool start() {
    if (!trust()) return false;
    server = start_server();
    return server != nullptr;
  }
};

class ServerFixture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(kit_.start()); }

  std::unique_ptr<FakeCloudServer> start_server(std::uint16_t port = 0) const { return kit_.start_server(port); }
  FakeCloudServer& server() const { return *kit_.server; }
  const TrustRoots& roots() const { return kit_.roots; }
  // base_url: "https://127.0.0.1:{port}", the server's address with no path.
  std::string base_url() const { return kit_.server->url("https", ""); }

  base::ManualClock clock;

 private:
  ServerKit kit_;
};

// answer_json: a generate answer whose one candidate has the one text part `text` (JSON-escaped by the caller).
inline std::string answer_json(std::string_view text) {
  return R"({"candidates":[{"content":{"parts":[{"text":")" + std::string(text) + R"("}],"role":"model"}}]})";
}

// sse_piece: one event of a streamed answer, with the piece `text`.
inline std::string sse_piece(std::string_view text) { return "data: " + answer_json(text) + "\r\n\r\n"; }

}  // namespace tavro::cloud::fakes
