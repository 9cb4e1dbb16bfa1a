// The opening of a cloud stream and each of its failures, against the fake servers.
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cloud/stream.h"
#include "cloud/testing/certificate_count.h"
#include "fakes/cloud/fake_cloud_server.h"
#include "fakes/cloud/server_fixture.h"

namespace tavro::cloud {
namespace {

using fakes::FakeCloudServer;
using fakes::HttpAnswer;
using fakes::WsAction;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Distinctive enough that finding it inside a failure text can only mean a leak.
constexpr std::string_view kToken = "tok-S3CRET-7781";

// Counts the entries of /proc/self/fd, which exists on Linux. The descriptor that reads the
// directory is counted too, but equally in each call, so comparing two counts is still valid.
std::size_t open_descriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// A port on 127.0.0.1 that nothing listens on: bound for a moment by the system's choice, then let go.
std::uint16_t closed_port() {
  // Port 0 lets the system choose a free port. The number is read while the acceptor is open, and
  // the acceptor closes on return.
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::address_v4::loopback(), 0});
  return acceptor.local_endpoint().port();
}

// Only certificates and roots are shared; each test starts the servers it needs, since they differ
// in certificate and in how they fail.
class StreamOpenTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(kit_.trust()); }

  // serve: a started server with a websocket path "/listen"; a server that does not start ends the test.
  FakeCloudServer& serve(fakes::FakeServerOptions options) {
    // It throws because the ASSERT macros work only in functions that return void.
    auto server = fakes::started_server(std::move(options));
    if (!server) throw std::runtime_error("the fake server did not start");
    // The vector holds pointers, so a reference returned earlier stays valid when a later server
    // makes the vector grow.
    servers_.push_back(std::move(server));
    servers_.back()->websocket("/listen", {});
    return *servers_.back();
  }
  FakeCloudServer& serve_tls(const fakes::CertifiedKey& leaf) { return serve({.certificate = leaf}); }

  // Trusts the kit's roots, so the fake server's certificate passes. The lifetime of 60 s plays no
  // part in opening.
  Result<CloudStream> open(const std::string& url, std::string_view authorization = "Bearer t",
                           base::Duration timeout = 5s) {
    return stream_connect(url, timeout, authorization, 60, kit_.roots);
  }

  fakes::ServerKit kit_;
  std::vector<std::unique_ptr<FakeCloudServer>> servers_;
};

TEST_F(StreamOpenTest, AnUnusableTokenFailsBeforeAnyTraffic) {
  FakeCloudServer& server = serve_tls(kit_.certificates.local);
  // A line feed, a CR LF that would begin a second header, DEL and NUL. The last string is given
  // its length, 8, because the NUL would otherwise end it after "Bearer ".
  for (const std::string& authorization : {std::string("Bearer key\n"), std::string("Bearer \r\nX: 1"),
                                           std::string("Bearer \x7f"), std::string("Bearer \0", 8)}) {
    auto stream = open(server.url("wss", "/listen"), authorization);
    ASSERT_FALSE(stream);
    EXPECT_EQ(stream.error().message, "stream: unusable token");
  }
  EXPECT_EQ(server.connections(), 0u);
}

TEST_F(StreamOpenTest, AnAddressThatDoesNotParseIsReportedBeforeTheToken) {
  // Both the address and the token are bad here, so the text shows which check runs first.
  auto stream = open("wss:///listen", "Bearer key\n");
  ASSERT_FALSE(stream);
  EXPECT_EQ(stream.error().message, "stream: the address has no host");
  EXPECT_EQ(open("wss://127.0.0.1:0/", "").error().message, "stream: the address's port is not valid");
}

TEST_F(StreamOpenTest, ATokenNeverTravelsWithoutTls) {
  FakeCloudServer& plain = serve({.tls = false});
  auto refused = open(plain.url("ws", "/listen"), "Bearer " + std::string(kToken));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "stream: an authorization is sent only over wss");
  // Refused before a TCP connection is made, so the token was not even offered.
  EXPECT_EQ(plain.connections(), 0u);
  // Without a token "ws" still works.
  auto stream = open(plain.url("ws", "/listen"), "");
  ASSERT_TRUE(stream) << stream.error().message;
  ASSERT_TRUE(plain.await_requests(1));
  EXPECT_FALSE(plain.requests().at(0).has_header("authorization"));
}

TEST_F(StreamOpenTest, OtherSchemesAreRefusedBeforeAnyTraffic) {
  FakeCloudServer& server = serve_tls(kit_.certificates.local);
  for (const char* scheme : {"https", "http", "ftp"}) {
    // No authorization is given, so the refusal can only come from the scheme and not from the
    // rule that a token needs wss.
    auto stream = open(server.url(scheme, "/listen"), "");
    ASSERT_FALSE(stream);
    EXPECT_EQ(stream.error().message, "stream: the address's scheme is not ws or wss");
  }
  EXPECT_EQ(server.connections(), 0u);
}

TEST_F(StreamOpenTest, AnUpgradeAnsweredWithAnotherStatusGivesIt) {
  FakeCloudServer& server = serve_tls(kit_.certificates.local);
  // The body is there to show that it does not enter the text: only the status does.
  server.answer("/denied", {.status = 401, .body = "no"});
  server.answer("/gone", {.status = 503});
  EXPECT_EQ(open(server.url("wss", "/denied")).error().message, "stream: HTTP 401");
  EXPECT_EQ(open(server.url("wss", "/gone")).error().message, "stream: HTTP 503");
  // No answer is registered for this path, so the server replies 404 by itself.
  EXPECT_EQ(open(server.url("wss", "/unknown")).error().message, "stream: HTTP 404");
}

TEST_F(StreamOpenTest, AHandshakeThatStallsIsInterruptedAtTheTimeOut) {
  FakeCloudServer& server = serve_tls(kit_.certificates.local);
  // TLS succeeds and the upgrade request is never answered. The second server below already stalls
  // in TLS; both end in the same text.
  server.answer("/stall", {.stall = true});
  EXPECT_EQ(open(server.url("wss", "/stall"), "Bearer t", 200ms).error().message,
            "stream: the handshake was interrupted");
  FakeCloudServer& silent_tls = serve({.certificate = kit_.certificates.local, .stall_tls = true});
  EXPECT_EQ(open(silent_tls.url("wss", "/listen"), "Bearer t", 200ms).error().message,
            "stream: the handshake was interrupted");
}

TEST_F(StreamOpenTest, AWrongAcceptKeyFailsWithTheLibrarysDescription) {
  FakeCloudServer& server = serve_tls(kit_.certificates.local);
  // The status is the right one, but the accept value does not match the key the client sent, so
  // the handshake has to fail all the same.
  server.answer("/fake", {.raw = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                 "Sec-WebSocket-Accept: d3Jvbmc=\r\n\r\n"});
  server.answer("/garbage", {.raw = "HTTP/1.1 whatever\r\n\r\n"});
  for (const char* path : {"/fake", "/garbage"}) {
    auto stream = open(server.url("wss", path));
    ASSERT_FALSE(stream) << path;
    EXPECT_THAT(stream.error().message, StartsWith("stream: ")) << path;
    // The library's wording is not pinned, only that there is some after the prefix.
    EXPECT_GT(stream.error().message.size(), std::string("stream: ").size()) << path;
    // Neither may be reported as an HTTP status, not even the first, which did carry 101.
    EXPECT_THAT(stream.error().message, Not(HasSubstr("HTTP "))) << path;
  }
}

TEST_F(StreamOpenTest, TlsRefusesServersTheRootsDoNotVouchFor) {
  struct Case {
    std::string name;
    fakes::CertifiedKey leaf;
    std::string host;
  };
  // Each leaf fails for one reason: its issuer, its dates, or its name, the last tried with an
  // address and with a host name.
  const std::vector<Case> cases = {
      {"another CA", kit_.certificates.untrusted, "127.0.0.1"},
      {"expired", kit_.certificates.expired, "127.0.0.1"},
      {"another name", kit_.certificates.other_name, "127.0.0.1"},
      {"another name by name", kit_.certificates.other_name, "localhost"},
  };
  for (const Case& c : cases) {
    FakeCloudServer& server = serve_tls(c.leaf);
    auto stream = open("wss://" + c.host + ":" + std::to_string(server.port()) + "/listen");
    ASSERT_FALSE(stream) << c.name;
    EXPECT_THAT(stream.error().message, StartsWith("stream: ")) << c.name;
    EXPECT_THAT(stream.error().message, HasSubstr("certificate verify failed")) << c.name;
    // The handshake failed before any HTTP request was sent, so the server never saw the
    // authorization.
    EXPECT_EQ(server.requests().size(), 0u) << c.name;
  }
}

TEST_F(StreamOpenTest, TheServerNameIsCheckedForNamesToo) {
  FakeCloudServer& server = serve_tls(kit_.certificates.local);
  // The counterpart of the wrong-name cases: the same kind of check has to pass when the
  // certificate does cover the host name.
  auto stream = open("wss://localhost:" + std::to_string(server.port()) + "/listen");
  ASSERT_TRUE(stream) << stream.error().message;
}

TEST_F(StreamOpenTest, TheBuiltInRootsAndNotTheSystemStoreDecide) {
  FakeCloudServer& server = serve_tls(kit_.certificates.local);
  // Were the system's store consulted, these would make it trust the test CA.
  ::setenv("SSL_CERT_FILE", kit_.certificates.ca.c_str(), 1);
  ::setenv("SSL_CERT_DIR", kit_.certificates.ca.parent_path().c_str(), 1);
  // Called directly and without roots, so that the default, the built-in set, applies instead of
  // the kit's.
  auto stream = stream_connect(server.url("wss", "/listen"), 5s, "Bearer t", 60);
  ::unsetenv("SSL_CERT_FILE");
  ::unsetenv("SSL_CERT_DIR");
  // The variables are already unset here, since a failed ASSERT leaves the test at once and would
  // otherwise pass them on to later tests.
  ASSERT_FALSE(stream);
  EXPECT_THAT(stream.error().message, HasSubstr("certificate verify failed"));
  // Rules out the trivial explanation that the server was refused because the built-in set is
  // empty.
  EXPECT_GT(testing::certificate_count(TrustRoots::built_in()), 100u);
}

TEST_F(StreamOpenTest, ARefusedConnectionGivesTheSystemsText) {
  auto stream = open("wss://127.0.0.1:" + std::to_string(closed_port()) + "/listen");
  ASSERT_FALSE(stream);
  EXPECT_EQ(stream.error().message, "stream: Connection refused");
  EXPECT_EQ(stream.error().kind, ErrorKind::Unavailable);
}

TEST_F(StreamOpenTest, AHostTheResolverRefusesGivesItsText) {
  // Not a valid host name, so the resolver refuses it without asking anyone.
  auto stream = open("wss://bad!name/listen");
  ASSERT_FALSE(stream);
  // The resolver's wording differs between systems, so only the prefix and the kind are checked.
  EXPECT_THAT(stream.error().message, StartsWith("stream: "));
  EXPECT_EQ(stream.error().kind, ErrorKind::Unavailable);
}

TEST_F(StreamOpenTest, AFailedOpeningLeavesNoSocketBehind) {
  // The servers run in this process: each round stops its own, so that only the client's sockets could stay.
  auto round = [&] {
    auto denying = FakeCloudServer::start({.certificate = kit_.certificates.local});
    auto untrusted = FakeCloudServer::start({.certificate = kit_.certificates.untrusted});
    ASSERT_TRUE(denying && untrusted);
    (*denying)->answer("/denied", {.status = 401});
    (*untrusted)->websocket("/listen", {});
    // Three failures at different depths: an upgrade refused after TLS, a certificate refused
    // during TLS, and a TCP connection refused. An ASSERT here leaves only the lambda, not the
    // test.
    ASSERT_FALSE(open((*denying)->url("wss", "/denied")));
    ASSERT_FALSE(open((*untrusted)->url("wss", "/listen")));
    ASSERT_FALSE(open("wss://127.0.0.1:" + std::to_string(closed_port()) + "/listen"));
  };
  round();  // warms up what the libraries keep for good
  const std::size_t before = open_descriptors();
  for (int i = 0; i < 3; ++i) round();
  // A single descriptor lost per round would show up as three more.
  EXPECT_EQ(open_descriptors(), before);
}

TEST_F(StreamOpenTest, NoFailureTextHoldsTheToken) {
  FakeCloudServer& server = serve_tls(kit_.certificates.local);
  // The token is placed wherever a service could echo it: here in the body, further down in the
  // reason phrase of the status line.
  server.answer("/denied", {.status = 401, .body = std::string(kToken)});
  server.answer("/stall", {.stall = true});
  server.answer("/garbage", {.raw = "HTTP/1.1 101 " + std::string(kToken) + "\r\n\r\n"});
  server.websocket("/closing", {.on_open = {WsAction::close(1008, "bad token")}});
  server.websocket("/dropping", {.on_open = {WsAction::drop()}});
  FakeCloudServer& untrusted = serve_tls(kit_.certificates.untrusted);
  FakeCloudServer& plain = serve({.tls = false});
  // The token is put in the address as well, so a text that quoted the address would be caught
  // too.
  const std::string query = "?token=" + std::string(kToken);
  const std::string bearer = "Bearer " + std::string(kToken);

  std::vector<std::string> texts;
  auto collect = [&](const Result<CloudStream>& stream) {
    if (!stream) texts.push_back(stream.error().message);
  };
  collect(open(server.url("wss", "/denied" + query), bearer));
  collect(open(server.url("wss", "/stall" + query), bearer, 200ms));
  collect(open(server.url("wss", "/garbage" + query), bearer));
  collect(open(untrusted.url("wss", "/listen" + query), bearer));
  collect(open(plain.url("ws", "/listen" + query), bearer));
  // The added line feed makes the token unusable, which covers the text of that check.
  collect(open(server.url("wss", "/listen" + query), bearer + "\n"));
  collect(open("wss://127.0.0.1:" + std::to_string(closed_port()) + "/x" + query, bearer));
  collect(open("wss:///" + query, bearer));
  collect(open("wss://h/" + query + " x", bearer));
  for (const char* path : {"/closing", "/dropping"}) {
    auto stream = open(server.url("wss", path + query), bearer);
    ASSERT_TRUE(stream) << stream.error().message;
    // The first read meets the close or the dropped connection; the second is a call on a stream
    // that has already ended, which has a text of its own.
    for (int i = 0; i < 2; ++i) {
      auto read = stream_read_until(*stream, std::chrono::steady_clock::now() + 5s);
      if (!read) texts.push_back(read.error().message);
    }
    auto sent = stream_send_text(*stream, kToken);
    if (!sent) texts.push_back(sent.error().message);
  }
  // Nine openings, and for each of the two paths two reads and one send: 9 + 2 × 3 = 15. The count
  // proves that each of them failed and none slipped past the checks below.
  EXPECT_EQ(texts.size(), 15u);
  for (const std::string& text : texts) {
    EXPECT_THAT(text, StartsWith("stream: "));
    EXPECT_THAT(text, Not(HasSubstr(kToken))) << text;
    // Catches a quoted address even if the token in it had been cut short.
    EXPECT_THAT(text, Not(HasSubstr("token="))) << text;
  }
}

TEST_F(StreamOpenTest, AStoppedServerLeavesNoPortOpen) {
  auto server = FakeCloudServer::start({.certificate = kit_.certificates.local});
  ASSERT_TRUE(server) << server.error().message;
  (*server)->websocket("/listen", {});
  // Built while the server runs, because it is needed again after the stop.
  const std::string url = (*server)->url("wss", "/listen");
  auto stream = open(url);
  ASSERT_TRUE(stream) << stream.error().message;
  (*server)->stop();
  EXPECT_THAT(stream_read_until(*stream, std::chrono::steady_clock::now() + 5s).error().message,
              StartsWith("stream: "));
  // A refusal shows that the listening socket is closed; a port still open would have accepted the
  // connection and failed later with another text.
  EXPECT_EQ(open(url).error().message, "stream: Connection refused");
}

}  // namespace
}  // namespace tavro::cloud
