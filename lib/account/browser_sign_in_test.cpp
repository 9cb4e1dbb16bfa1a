/*
 * Checks the browser sign-in from building the address to redeeming the code. The address,
 * callback and answer functions are compared with tables and exact strings. The wait runs on its
 * own thread over real loopback sockets and a manual clock, so timeouts are measured exactly
 * without passing in real time. The completion talks to a fake account server that holds the
 * verifier against the challenge taken from the address. In both fixtures order matters: the port
 * and verifier are copied before the wait takes the started sign-in, and the challenge is stored
 * before the redeem is sent.
 */
#include "account/browser_sign_in.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "account/testing/account_error_text.h"
#include "account/testing/loopback_client.h"
#include "fakes/cloud/server_fixture.h"

namespace tavro::account {
namespace {

using cloud::fakes::HttpAnswer;
using cloud::fakes::RecordedRequest;
using testing::LoopbackClient;
using testing::query_value;

// 26 lower-case and 6 upper-case letters make 32 characters, inside the accepted 20 to 64, so a
// request refused with this code is refused for some other reason.
const std::string kCode32 = "abcdefghijklmnopqrstuvwxyzABCDEF";

TEST(SignInAddress, SiteOrServiceAndTheKoreanForm) {
  struct Case {
    std::optional<std::string> site;
    std::optional<std::string> language;
    std::string prefix;
  };
  // Without a site the language has no effect, even "ko". Two trailing slashes are both removed,
  // and "kor" shows that the whole part before "-" or "_" is compared, not its first two letters.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, "https://api.example/signin?"},
      {std::nullopt, "ko", "https://api.example/signin?"},
      {"https://site.example", std::nullopt, "https://site.example/signin/?"},
      {"https://site.example/", std::nullopt, "https://site.example/signin/?"},
      {"https://site.example//", "en", "https://site.example/signin/?"},
      {"https://site.example", "ko", "https://site.example/ko/signin/?"},
      {"https://site.example", "KO", "https://site.example/ko/signin/?"},
      {"https://site.example", "ko-KR", "https://site.example/ko/signin/?"},
      {"https://site.example", "ko_KR", "https://site.example/ko/signin/?"},
      {"https://site.example", "en-US", "https://site.example/signin/?"},
      {"https://site.example", "ja", "https://site.example/signin/?"},
      {"https://site.example", "kor", "https://site.example/signin/?"},
      {"https://site.example", "", "https://site.example/signin/?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.site.value_or("(no site)") + " " + c.language.value_or("(no tag)"));
    // An absent value stays absent and does not turn into an empty string; the last case passes an
    // empty tag, which is a different input. The views point into `cases`, which outlives the
    // call.
    const std::optional<std::string_view> site = c.site ? std::optional<std::string_view>(*c.site) : std::nullopt;
    const std::optional<std::string_view> tag =
        c.language ? std::optional<std::string_view>(*c.language) : std::nullopt;
    EXPECT_EQ(sign_in_address("https://api.example", site, tag, 4711, "CH"),
              c.prefix + "app_port=4711&app_challenge=CH");
  }
}

TEST(SignInStart, AVerifierItsChallengeAndAListeningPort) {
  // The base address ends in "/" here, yet the expected address has one slash before "signin".
  const AccountClient client = account_client_new("https://api.example/", "linux", "0.1.6");
  auto pending = browser_sign_in_start(client, std::nullopt, std::nullopt);
  ASSERT_TRUE(pending) << pending.error().message;
  // 32 bytes are 256 bits; at 6 bits a character that takes 42.7, so 43 characters without
  // padding. A SHA-256 digest is also 32 bytes, hence the same length for the challenge below.
  EXPECT_EQ(pending->verifier.size(), 43u);
  EXPECT_EQ(pending->verifier.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
            std::string::npos);
  EXPECT_TRUE(pending->address.starts_with("https://api.example/signin?app_port="));
  EXPECT_EQ(query_value(pending->address, "app_port"), std::to_string(pending->port));
  const std::string challenge = query_value(pending->address, "app_challenge").value_or("");
  EXPECT_EQ(challenge.size(), 43u);
  EXPECT_EQ(challenge, sign_in_challenge(pending->verifier));
  // The verifier is the proof that the redeemer started this sign-in, so it must not pass through
  // the browser; only its hash does.
  EXPECT_EQ(pending->address.find(pending->verifier), std::string::npos);
  // RFC 7636's own example pair.
  EXPECT_EQ(sign_in_challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  // Nothing has called accept yet. A listening socket completes connections into its backlog, so
  // the browser may arrive before the wait begins.
  EXPECT_TRUE(LoopbackClient(pending->port).connected());
  // `pending` is still alive and holds its port, so the system has to pick another one for the
  // second sign-in.
  auto other = browser_sign_in_start(client, std::nullopt, std::nullopt);
  ASSERT_TRUE(other);
  EXPECT_NE(other->verifier, pending->verifier);
  EXPECT_NE(other->port, pending->port);
}

TEST(CallbackCode, TheFirstCodePartDecides) {
  struct Case {
    std::string line;
    std::optional<std::string> code;
  };
  // The four lengths sit on both sides of the limits: 19 and 65 are refused, 20 and 64 accepted.
  const std::string c19(19, 'a');
  const std::string c20(20, 'a');
  const std::string c64(64, 'Z');
  const std::string c65(65, 'Z');
  // With c20 followed by "%41", percent-decoding would give 21 letters and a valid code; taken as
  // it stands, "%" is outside the allowed set and the line is refused. "xcode=" and "Code=" show
  // that a part must begin with exactly "code=", and "code=bad&code=..." that a bad first part is
  // not skipped in favour of a later good one.
  const std::vector<Case> cases = {
      {"GET /callback?state=xyz&code=" + kCode32 + " HTTP/1.1\r\n", kCode32},
      {"GET /callback?code=" + c20 + " HTTP/1.1\r\n", c20},
      {"GET /callback?code=" + c64 + " HTTP/1.1\r\n", c64},
      {"GET /callback?code=" + c20 + "\r\n", c20},  // no version: the line's end ends the query
      {"GET /callback?code=" + c20, c20},           // no line end at all
      {"GET /callback?code=A-b.c_d~0123456789xyz HTTP/1.1\r\n", "A-b.c_d~0123456789xyz"},
      {"GET /callback?code=" + c19 + " HTTP/1.1\r\n", std::nullopt},
      {"GET /callback?code=" + c65 + " HTTP/1.1\r\n", std::nullopt},
      {"GET /callback?code=" + c20 + "%41 HTTP/1.1\r\n", std::nullopt},
      {"GET /callback?code=" + c20 + "+ HTTP/1.1\r\n", std::nullopt},
      {"GET /callback?code=" + c20 + "é HTTP/1.1\r\n", std::nullopt},
      {"GET /callback?code= HTTP/1.1\r\n", std::nullopt},
      {"GET /callback?code=bad&code=" + kCode32 + " HTTP/1.1\r\n", std::nullopt},
      {"GET /callback?co=" + kCode32 + "&xcode=" + kCode32 + " HTTP/1.1\r\n", std::nullopt},
      {"GET /callback?Code=" + kCode32 + " HTTP/1.1\r\n", std::nullopt},
      {"GET /callback HTTP/1.1\r\n", std::nullopt},
      {"GET /callback/?code=" + kCode32 + " HTTP/1.1\r\n", std::nullopt},
      {"GET /favicon.ico HTTP/1.1\r\n", std::nullopt},
      {"POST /callback?code=" + kCode32 + " HTTP/1.1\r\n", std::nullopt},
      {"get /callback?code=" + kCode32 + " HTTP/1.1\r\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(callback_code(c.line), c.code);
  }
}

TEST(CallbackAnswer, TheExactHeadWithTheBodyLengthInBytes) {
  EXPECT_EQ(callback_answer(false, "ignored"),
            "HTTP/1.1 404 Not Found\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 9\r\n"
            "Cache-Control: no-store\r\nReferrer-Policy: no-referrer\r\nConnection: close\r\n\r\nNot found");
  // In UTF-8 each Hangul syllable takes 3 bytes: 7 for the tags, 15 for five syllables and 1 for
  // the space make 23 bytes but only 13 characters. A length counted in characters would cut the
  // page short in the browser.
  const std::string page = "<p>로그인 완료</p>";
  const std::string answer = callback_answer(true, page);
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n"));
  EXPECT_NE(answer.find("\r\nContent-Length: " + std::to_string(page.size()) + "\r\n"), std::string::npos);
  EXPECT_TRUE(answer.ends_with("\r\n\r\n" + page));
}

// A wait on its own thread over the manual clock, which the test moves while browsers call.
class SignInWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = browser_sign_in_start(client_, std::nullopt, std::nullopt);
    ASSERT_TRUE(started) << started.error().message;
    // Port and verifier are copied first, because the move into `pending_` and later into the wait
    // takes them out of the test's reach.
    port_ = started->port;
    verifier_ = started->verifier;
    pending_ = std::move(*started);
  }
  // Runs after a failed assertion too. Without the cancel and the join, a `waiter_` still joinable
  // at its destruction would terminate the whole test program.
  void TearDown() override {
    cancel_.store(true);
    finish();
  }

  // Hands `pending_` over to the wait, so a test can start only one. `result_` is a plain field
  // written by the waiter thread: read it only after finish() has joined that thread. `done_` is
  // set after it and can be polled at any time.
  void start(SignInWaitLimits limits = {}) {
    waiter_ = std::thread([this, limits]() mutable {
      result_ = browser_sign_in_wait(
          std::move(pending_), [this] { return cancel_.load(); }, page_, clock_, limits);
      done_.store(true);
    });
  }
  // run_until: moves the clock as the wait would see it until `ready` holds or the wait ended.
  void run_until(const std::function<bool()>& ready) {
    // `done_` is part of the condition because a wait that has ended will never make `ready` true.
    while (clock_.step(std::chrono::milliseconds(100), [&] { return done_.load() || ready(); })) {
    }
  }
  // The wait sleeps on the manual clock, so time has to be moved until it returns; joining first
  // would block forever. A second call, as TearDown makes after a test's own, finds nothing left
  // to join.
  void finish() {
    run_until([] { return false; });
    if (waiter_.joinable()) waiter_.join();
  }
  // exchange: one browser's request, answered (or closed) while the wait goes on.
  std::string exchange(std::string_view request) {
    // An empty result means the connection was closed without an answer. The browser must connect
    // and send before the clock is moved, since only that movement lets a sleeping wait reach its
    // next accept.
    LoopbackClient browser(port_);
    browser.send(request);
    run_until([&] { return browser.finished(); });
    return browser.answer();
  }

  const AccountClient client_ = account_client_new("https://api.example", "linux", "0.1.6");
  base::ManualClock clock_;
  PendingSignIn pending_;
  std::uint16_t port_ = 0;
  std::string verifier_;
  const std::string page_ = "<!doctype html><p>Done — 완료</p>";
  // Written by the test thread and read by the waiter through the `cancelled` callback, hence
  // atomic.
  std::atomic<bool> cancel_{false};
  std::atomic<bool> done_{false};
  std::optional<std::expected<SignInCode, SignInWaitError>> result_;
  // Declared last, so it is destroyed before the fields its thread uses.
  std::thread waiter_;
};

TEST_F(SignInWaitTest, WrongRequestsAre404AndTheCodeEndsTheWait) {
  start();
  // A 404 ignores the page, so an empty one gives the same bytes the wait sends.
  const std::string not_found = callback_answer(false, "");
  EXPECT_EQ(exchange("GET /favicon.ico HTTP/1.1\r\nHost: x\r\n\r\n"), not_found);
  EXPECT_EQ(exchange("POST /callback?code=" + kCode32 + " HTTP/1.1\r\n\r\n"), not_found);
  EXPECT_EQ(exchange("GET /callback HTTP/1.1\r\n\r\n"), not_found);
  EXPECT_EQ(exchange("GET /callback?code=bad&code=" + kCode32 + " HTTP/1.1\r\n\r\n"), not_found);
  EXPECT_EQ(exchange("GARBAGE\r\n\r\n"), not_found);  // not a request line at all
  // A head the reader refuses is no callback, even with a code: the callback carries no body.
  EXPECT_EQ(exchange("GET /callback?code=" + kCode32 + " HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc"), not_found);
  // Six refused requests, two of them with a good code in the wrong place, have not ended the
  // wait.
  EXPECT_FALSE(done_.load());
  EXPECT_EQ(exchange("GET /callback?state=s&code=" + kCode32 + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"),
            callback_answer(true, page_));
  finish();
  ASSERT_TRUE(result_ && *result_);
  EXPECT_EQ((*result_)->code, kCode32);
  EXPECT_EQ((*result_)->verifier, verifier_);
  EXPECT_FALSE(LoopbackClient(port_).connected());  // the listener is closed
}

TEST_F(SignInWaitTest, SilenceATrickleAndOverlongRequestsAreClosedWithoutAnAnswer) {
  // The good request line is 19 + 32 + 11 = 62 bytes, so it just fits the 64 allowed, and the last
  // exchange below can succeed under the same limits.
  start({.request_deadline = std::chrono::seconds(5), .max_line = 64, .max_headers = 128});
  EXPECT_EQ(exchange(""), "");                               // silent for 5 s
  EXPECT_EQ(exchange("GET /callback?code=" + kCode32), "");  // a line that never ends
  EXPECT_EQ(exchange(std::string(65, 'G')), "");             // longer than the line limit
  EXPECT_EQ(exchange("GET /callback?code=" + kCode32 + " HTTP/1.1\r\n" + std::string(200, 'h') + "\r\n\r\n"),
            "");  // headers past their limit
  {
    // A browser that sends one byte at a time, a little slower than the deadline allows for the whole.
    LoopbackClient browser(port_);
    // 62 bytes of line and 2 of blank line make 64. At one byte each 200 ms that needs 12.8 s,
    // while the deadline is 5 s after about 25 bytes. No single gap comes near 5 s, so a deadline
    // restarted by each byte would never close this connection.
    const std::string request = "GET /callback?code=" + kCode32 + " HTTP/1.1\r\n\r\n";
    const auto started = clock_.now();
    std::size_t sent = 0;
    run_until([&] {
      // Dividing two durations gives a whole number: 1 s after the start, 5 bytes are due. The
      // loop then catches up if the clock moved by more than one interval.
      const auto due = static_cast<std::size_t>((clock_.now() - started) / std::chrono::milliseconds(200));
      while (sent < std::min(due, request.size())) browser.send(request.substr(sent++, 1));
      return browser.finished();
    });
    EXPECT_EQ(browser.answer(), "");
    // Some of the request was still unsent, so the close came from the deadline and not after a
    // complete head.
    EXPECT_LT(sent, request.size());
  }
  EXPECT_FALSE(done_.load());
  EXPECT_EQ(exchange("GET /callback?code=" + kCode32 + " HTTP/1.1\r\n\r\n"), callback_answer(true, page_));
  finish();
  ASSERT_TRUE(result_ && *result_);
}

TEST_F(SignInWaitTest, ACancelEndsTheWaitWithinOneAcceptPause) {
  start();
  clock_.await_waiters(1);  // between two accept attempts
  cancel_.store(true);
  const auto asked = clock_.now();
  finish();
  ASSERT_TRUE(result_);
  EXPECT_EQ(*result_, std::unexpected(SignInWaitError::Cancelled));
  // `cancelled` is asked before each accept attempt, so the wait may first have to sleep out the
  // rest of its current pause, at most 100 ms.
  EXPECT_LE(clock_.now() - asked, kAcceptPause);
  EXPECT_FALSE(LoopbackClient(port_).connected());
}

TEST_F(SignInWaitTest, ACancelReachesARequestBeingRead) {
  start();
  LoopbackClient browser(port_);
  // The line has no end, so without the cancel the read would go on until the request's deadline.
  browser.send("GET /callback?code=");
  clock_.await_waiters(1);
  // If the wait missed the browser at its first attempt, this pause brings the next one. If it was
  // already reading, 100 ms is still far from the 5 s deadline.
  clock_.advance(kAcceptPause);  // the wait accepts the slow browser and reads it
  clock_.await_waiters(1);
  cancel_.store(true);
  const auto asked = clock_.now();
  finish();
  ASSERT_TRUE(result_);
  EXPECT_EQ(*result_, std::unexpected(SignInWaitError::Cancelled));
  // Strictly less than one pause: during a read the cancel has to be noticed sooner than between
  // accepts.
  EXPECT_LT(clock_.now() - asked, kAcceptPause);  // not the request's 5 s
  EXPECT_EQ(browser.answer(), "");
}

TEST_F(SignInWaitTest, TheLimitEndsTheWait) {
  const auto begun = clock_.now();
  start({.limit = std::chrono::seconds(30)});
  finish();
  ASSERT_TRUE(result_);
  EXPECT_EQ(*result_, std::unexpected(SignInWaitError::TimedOut));
  // Exact equality works because only the test moves this clock: the wait ends at its limit,
  // neither earlier nor a pause later.
  EXPECT_EQ(clock_.now() - begun, std::chrono::seconds(30));
  EXPECT_FALSE(LoopbackClient(port_).connected());
}

TEST_F(SignInWaitTest, ASilentBrowserCannotStretchTheLimit) {
  const auto begun = clock_.now();
  // The limit is shorter than the 5 s request deadline, which must therefore be cut to what is
  // left of the wait; otherwise this one connection would stretch it to 5 s.
  start({.limit = std::chrono::seconds(3)});
  LoopbackClient browser(port_);  // connected before the wait's first accept, then silent
  finish();
  ASSERT_TRUE(result_);
  EXPECT_EQ(*result_, std::unexpected(SignInWaitError::TimedOut));
  EXPECT_EQ(clock_.now() - begun, std::chrono::seconds(3));  // not the request's 5 s
  EXPECT_EQ(browser.answer(), "");
}

// The account service's side: redeem checks the verifier against the challenge the address carried.
class SignInCompleteTest : public cloud::fakes::ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    // The handler reads `challenge` and `issued` when a request arrives, so a test can change them
    // between calls without installing it again.
    server().handle("/v2/signin/redeem", [this](const RecordedRequest& request) {
      const auto body = nlohmann::json::parse(request.body);
      if (sign_in_challenge(body.at("verifier").get<std::string>()) != challenge) {
        return HttpAnswer{.status = 400, .body = R"({"error":"bad_verifier","message":"no"})"};
      }
      return HttpAnswer{.status = 200, .body = nlohmann::json{{"email", "a@b.c"}, {"credential", issued}}.dump()};
    });
    server().answer("/v2/signout", {.status = 200, .body = "{}"});
  }
  AccountClient client() const { return account_client_new(base_url(), "linux", "0.1.6", {.roots = roots()}); }

  // complete: a sign-in started and answered with a code, then completed over `held`.
  AccountResult<SignedIn> complete(const SessionKeys& held) {
    // No browser or wait takes part: the started sign-in supplies a matching verifier and
    // challenge, and any code will do because the handler does not look at it.
    const AccountClient made = client();
    auto pending = browser_sign_in_start(made, std::nullopt, std::nullopt);
    // ASSERT_TRUE returns without a value and so cannot be used in a function that returns a
    // result.
    EXPECT_TRUE(pending);
    challenge = query_value(pending->address, "app_challenge").value_or("");
    const SignInCode code{.code = kCode32, .verifier = pending->verifier};
    return sign_in_complete(made, held, code, [this](std::string credential, std::string email) -> Result<void> {
      recorded.emplace_back(credential + " " + email);
      return {};
    });
  }
  // Targets in the order recorded, counted over the whole test: a second complete() adds to the
  // list and does not restart it.
  std::vector<std::string> paths() const {
    std::vector<std::string> out;
    for (const RecordedRequest& request : server().requests()) out.push_back(request.target);
    return out;
  }

  std::string challenge;
  std::string issued = "new-credential";
  std::vector<std::string> recorded;
};

TEST_F(SignInCompleteTest, RedeemsAndRecords) {
  // With no credential held there is nothing to sign out, so the redeem is the only request.
  auto signed_in = complete({.credential = std::nullopt, .device = "dev"});
  ASSERT_TRUE(signed_in) << testing::account_error_text(signed_in.error());
  EXPECT_EQ(*signed_in, (SignedIn{.email = "a@b.c", .credential = "new-credential"}));
  EXPECT_EQ(recorded, std::vector<std::string>{"new-credential a@b.c"});
  const auto body = nlohmann::json::parse(server().requests().at(0).body);
  EXPECT_EQ(body.at("code"), kCode32);
  EXPECT_EQ(body.at("device"), "dev");
  EXPECT_EQ(paths(), std::vector<std::string>{"/v2/signin/redeem"});
}

TEST_F(SignInCompleteTest, TheSameCredentialSendsNoSignOutAndAnotherDoes) {
  ASSERT_TRUE(complete({.credential = "new-credential", .device = "dev"}));
  EXPECT_EQ(paths(), std::vector<std::string>{"/v2/signin/redeem"});
  ASSERT_TRUE(complete({.credential = "old-credential", .device = "dev"}));
  // The first redeem is from the call above. The sign-out follows the second one, so the old
  // session is given up only once a new credential has arrived, and the request at index 2 must
  // name the old one.
  EXPECT_EQ(paths(), (std::vector<std::string>{"/v2/signin/redeem", "/v2/signin/redeem", "/v2/signout"}));
  EXPECT_EQ(nlohmann::json::parse(server().requests().at(2).body).at("credential"), "old-credential");
  server().answer("/v2/signout", {.status = 500, .body = "down"});  // its failure never fails the sign-in
  EXPECT_TRUE(complete({.credential = "old-credential", .device = "dev"}));
}

TEST_F(SignInCompleteTest, ABlankCredentialOrAFailedRecordFails) {
  // Only blanks and a tab, which counts as no credential. The check comes before the sign-out and
  // the recorder, so the held "old" session stays as it was.
  issued = " \t ";
  auto blank = complete({.credential = "old", .device = "dev"});
  ASSERT_FALSE(blank);
  EXPECT_EQ(blank.error(), AccountError::unexpected("no credential"));
  EXPECT_TRUE(recorded.empty());
  EXPECT_EQ(paths(), std::vector<std::string>{"/v2/signin/redeem"});  // nothing signed out

  issued = "fresh";
  // Done by hand because the recorder in complete() cannot fail; `challenge` has to be set here
  // too, or the handler would refuse the verifier.
  const AccountClient made = client();
  auto pending = browser_sign_in_start(made, std::nullopt, std::nullopt);
  ASSERT_TRUE(pending);
  challenge = query_value(pending->address, "app_challenge").value_or("");
  auto unstored = sign_in_complete(
      made, {.credential = std::nullopt, .device = "d"}, {.code = kCode32, .verifier = pending->verifier},
      [](std::string, std::string) -> Result<void> { return fail(ErrorKind::Io, "the disk is full"); });
  ASSERT_FALSE(unstored);
  // The recorder's Io error comes back as Unexpected; only its text is kept.
  EXPECT_EQ(unstored.error(), AccountError::unexpected("the disk is full"));

  challenge = "another";  // a verifier that does not match what the address carried
  auto refused = sign_in_complete(made, {.credential = std::nullopt, .device = "d"},
                                  {.code = kCode32, .verifier = pending->verifier},
                                  [](std::string, std::string) -> Result<void> { return {}; });
  ASSERT_FALSE(refused);
  // The service's own error code from the 400 body reaches the caller, unlike the two local
  // failures above, which are Unexpected.
  EXPECT_EQ(refused.error().code, "bad_verifier");
}

}  // namespace
}  // namespace tavro::account
