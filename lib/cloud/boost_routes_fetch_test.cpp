/*
 * Runs fetches against test servers and checks which route table is in force afterwards. The usual
 * path is to set the server's answer, start a fetch, wait until the fetching thread's name is gone
 * from the live threads, and then look at the table; the wait matters because the start returns at
 * once. Other tests hold the answer back, by a stall or a promise, to look at the table, its owner
 * or concurrent readers while a fetch is under way.
 */
#include "cloud/boost_routes_fetch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/thread.h"
#include "fakes/cloud/server_fixture.h"

namespace tavro::cloud {
namespace {

using fakes::HttpAnswer;
using translate::Route;
using translate::RouteValue;
using namespace std::chrono_literals;

// fetch_ended: whether the fetching thread had ended within 10 s (it waits for another thread, not a timer).
bool fetch_ended() {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::vector<std::string> names = base::live_thread_names();
    // The thread is known by its name alone, so this waits for every live fetch in the process,
    // not for one in particular.
    if (std::ranges::find(names, kRoutesThreadName) == names.end()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

class BoostRoutesFetchTest : public fakes::ServerFixture {
 protected:
  RoutesFetchOptions options() const { return {.timeout = 5s, .roots = roots()}; }

  // published: the table once a fetch answered by `answer` has ended.
  std::vector<Route> published(HttpAnswer answer) {
    server().answer(std::string(kRoutesPath), std::move(answer));
    const std::shared_ptr<translate::BoostRoutes> routes = boost_routes_start(base_url(), options());
    // EXPECT, not ASSERT: a gtest ASSERT returns without a value, which a function returning a
    // vector cannot do.
    EXPECT_TRUE(fetch_ended());
    return routes->table();
  }
};

TEST_F(BoostRoutesFetchTest, APublishedTableReplacesTheWholeListAndAnythingElseKeepsTheBuiltInOne) {
  struct Case {
    const char* what;
    HttpAnswer answer;
    std::vector<Route> table;
  };
  const std::vector<Route> builtin = translate::builtin_routes();
  // Valid JSON with a readable route, so that size alone can refuse it: the padding is 65536 bytes
  // and the text around it 42, which makes 65578 against a limit of 65536.
  const std::string big = R"({"routes": {"fr-de": "device"}, "pad": ")" + std::string(kMaxRoutesAnswer, 'x') + "\"}";
  // Where `builtin` is expected, the fetch brought nothing. Keys sort by byte, so "EN-JA" comes
  // before "en-ko" whatever order they were sent in, and its capitals are kept. Among the
  // unreadable members only " fr-de " survives, because blanks around a key or a value do no harm.
  const Case cases[] = {
      {"an empty table", {.body = R"({"routes": {}})"}, {}},
      {"a value with a blank and capitals",
       {.body = R"({"routes": {"en-ko": "DEVICE "}})"},
       {{"en", "ko", RouteValue::Device}}},
      {"members in byte order of their keys",
       {.body = R"({"routes": {"ko-en": "device", "en-ko": "cloud", "EN-JA": "pace"}})"},
       {{"EN", "JA", RouteValue::Pace}, {"en", "ko", RouteValue::Cloud}, {"ko", "en", RouteValue::Device}}},
      {"unreadable members are skipped",
       {.body = R"({"routes": {"en-es": 1, "en-ja": "sometimes", "enko": "device", "en-zh-x": "device",
                               "-ko": "cloud", "en-ko": null, "en-zh": ["pace"], " fr-de ": " device"}})"},
       {{"fr", "de", RouteValue::Device}}},
      {"status 500", {.status = 500, .body = R"({"routes": {}})"}, builtin},
      {"status 204", {.status = 204}, builtin},
      {"a body that is not JSON", {.body = "routes: none"}, builtin},
      {"JSON with more after it", {.body = R"({"routes": {}} {})"}, builtin},
      {"routes as a list", {.body = R"({"routes": ["en-ko", "device"]})"}, builtin},
      {"no routes", {.body = R"({"route": {}})"}, builtin},
      {"an answer that is no object", {.body = R"([{"routes": {}}])"}, builtin},
      {"a body over the bound", {.body = big}, builtin},
  };
  for (const Case& c : cases) EXPECT_EQ(published(c.answer), c.table) << c.what;
}

TEST_F(BoostRoutesFetchTest, ThePublishedTableDecidesWithTheSwitches) {
  server().answer(std::string(kRoutesPath), {.body = R"({"routes": {"en-ko": "cloud", "ko-en": "device",
                                                                   "en-ja": "pace"}})"});
  const std::shared_ptr<translate::BoostRoutes> routes = boost_routes_start(base_url(), options());
  ASSERT_TRUE(fetch_ended());
  // A pair matches in either direction: "ko-en" meets the "en-ko" cloud route before its own
  // device route, and the first match decides.
  EXPECT_TRUE(translate::boost_route_allows(*routes, "ko-en"));  // "en-ko" sorts first
  EXPECT_TRUE(translate::boost_route_allows(*routes, "en-es"));  // the built-in routes are gone
  translate::boost_routes_flag_set(*routes, true);
  // A pace route follows the switches: published as "en-ja" and asked for as "ja-en", it is
  // refused after boost_routes_flag_set with true and allowed after boost_routes_flag_on.
  EXPECT_FALSE(translate::boost_route_allows(*routes, "ja-en"));
  translate::boost_routes_flag_on(*routes);
  EXPECT_TRUE(translate::boost_route_allows(*routes, "ja-en"));
}

TEST_F(BoostRoutesFetchTest, OneGetOfTheTrimmedAddressWithNothingElse) {
  server().answer(std::string(kRoutesPath), {.body = R"({"routes": {}})"});
  EXPECT_EQ(boost_routes_url(" https://routes.example/base//\t"), "https://routes.example/base/v2/cloud/routes");
  // U+3000 is a wide space outside ASCII, so this passes only if the trimming knows Unicode white
  // space. The line break behind the slashes also needs white space to be trimmed before them.
  const std::shared_ptr<translate::BoostRoutes> routes =
      boost_routes_start("\u3000 " + base_url() + "///\n", options());
  ASSERT_TRUE(fetch_ended());
  // The empty table shows that the answer was used, since a failed fetch would have left the
  // built-in routes.
  EXPECT_TRUE(routes->table().empty());
  const std::vector<fakes::RecordedRequest> requests = server().requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/v2/cloud/routes");
  EXPECT_TRUE(requests[0].body.empty());
  EXPECT_FALSE(requests[0].has_header("authorization"));
}

TEST_F(BoostRoutesFetchTest, TheTableIsThereAtOnceAndAStalledFetchKeepsItUntilItsTimeOut) {
  server().answer(std::string(kRoutesPath), {.body = R"({"routes": {}})", .stall = true});
  const std::shared_ptr<translate::BoostRoutes> routes =
      boost_routes_start(base_url(), {.timeout = 300ms, .roots = roots()});
  EXPECT_EQ(routes->table(), translate::builtin_routes());
  EXPECT_FALSE(routes->device_fast);
  EXPECT_FALSE(routes->device_behind);
  // Waiting for the request proves that the fetch reached the server, so the unchanged table below
  // comes from the time-out and not from a failed connection.
  ASSERT_TRUE(server().await_requests(1));
  ASSERT_TRUE(fetch_ended());
  EXPECT_EQ(routes->table(), translate::builtin_routes());
}

// The program's exit during a stalled fetch: closing the fetch's owner returns once the thread has ended (at
// its time-out), and a fetch asked for after that starts no thread.
TEST_F(BoostRoutesFetchTest, ClosingTheOwnerWaitsForAStalledFetchAndStartsNoOther) {
  server().answer(std::string(kRoutesPath), {.body = R"({"routes": {}})", .stall = true});
  // The test has an owner of its own, because closing the process-wide one would leave later tests
  // without fetches.
  base::JobThreads owner;
  const std::shared_ptr<translate::BoostRoutes> routes =
      boost_routes_start(base_url(), {.timeout = 300ms, .roots = roots(), .owner = &owner});
  ASSERT_TRUE(server().await_requests(1));
  EXPECT_EQ(owner.running(), 1u);
  owner.close();
  EXPECT_EQ(owner.running(), 0u);
  const std::vector<std::string> names = base::live_thread_names();
  EXPECT_EQ(std::ranges::find(names, kRoutesThreadName), names.end());

  const std::shared_ptr<translate::BoostRoutes> later =
      boost_routes_start(base_url(), {.timeout = 300ms, .roots = roots(), .owner = &owner});
  EXPECT_EQ(later->table(), translate::builtin_routes());
  EXPECT_EQ(server().requests().size(), 1u);
}

// A table from a server the program cannot trust, or over plain HTTP, could send a pair the service keeps on
// the device to the cloud: it is never read.
TEST_F(BoostRoutesFetchTest, OnlyAServerCheckedAgainstTheRootsOverHttpsIsHeard) {
  // The built-in table does not allow this pair, so an allowed "en-es" would reveal that the
  // forged table was taken.
  const std::string forged = R"({"routes": {"en-es": "cloud"}})";
  const Result<fakes::TestCertificates> certificates = fakes::test_certificates();
  ASSERT_TRUE(certificates) << certificates.error().message;
  auto untrusted = fakes::started_server({.certificate = certificates->untrusted});
  auto plain = fakes::started_server({.tls = false});
  ASSERT_TRUE(untrusted && plain);
  untrusted->answer(std::string(kRoutesPath), {.body = forged});
  plain->answer(std::string(kRoutesPath), {.body = forged});
  // The fixture's own server forges too, for the case where only the roots given to the fetch do
  // not fit it.
  server().answer(std::string(kRoutesPath), {.body = forged});

  struct Case {
    const char* what;
    std::string base;
    TrustRoots roots;
  };
  const Case cases[] = {
      {"a certificate of another CA", untrusted->url("https", ""), roots()},
      {"the built-in roots do not hold the test CA", base_url(), TrustRoots::built_in()},
      {"plain HTTP", plain->url("http", ""), roots()},
  };
  for (const Case& c : cases) {
    const std::shared_ptr<translate::BoostRoutes> routes =
        boost_routes_start(c.base, {.timeout = 5s, .roots = c.roots});
    ASSERT_TRUE(fetch_ended()) << c.what;
    EXPECT_FALSE(translate::boost_route_allows(*routes, "en-es")) << c.what;
  }
  EXPECT_TRUE(plain->requests().empty());  // refused before anything was sent
}

TEST_F(BoostRoutesFetchTest, ATableDroppedBeforeTheAnswerArrivesDropsThePublishedRoutes) {
  std::promise<void> dropped;
  std::shared_future<void> released = dropped.get_future().share();
  server().handle(std::string(kRoutesPath), [released](const fakes::RecordedRequest&) {
    released.wait();
    return HttpAnswer{.body = R"({"routes": {"en-es": "cloud"}})"};
  });
  std::shared_ptr<translate::BoostRoutes> routes = boost_routes_start(base_url(), options());
  // Once the request is in, its answer is held back by the handler, so the table is dropped in the
  // middle of the fetch.
  const bool asked = server().await_requests(1);
  const std::weak_ptr<translate::BoostRoutes> watch = routes;
  routes.reset();
  EXPECT_TRUE(watch.expired());  // the fetch never keeps the table alive
  dropped.set_value();
  EXPECT_TRUE(asked);
  EXPECT_TRUE(fetch_ended());
}

TEST_F(BoostRoutesFetchTest, LookupsFromTwoThreadsWhileTheFetchReplacesTheTable) {
  std::promise<void> go;
  std::shared_future<void> answer_now = go.get_future().share();
  server().handle(std::string(kRoutesPath), [answer_now](const fakes::RecordedRequest&) {
    answer_now.wait();
    return HttpAnswer{.body = R"({"routes": {"en-es": "device", "en-ko": "device"}})"};
  });
  const std::shared_ptr<translate::BoostRoutes> routes = boost_routes_start(base_url(), options());
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 2; ++r) {
    readers.emplace_back([&] {
      // A do-while, so that each reader looks up at least once even if `done` is set before it
      // first runs.
      do {
        // Only this pair is counted: its answer is the same before and after the replacement,
        // while that of "ko-en" may change.
        if (translate::boost_route_allows(*routes, "es-en")) ++wrong;  // device in both tables
        (void)translate::boost_route_allows(*routes, "ko-en");
      } while (!done);
    });
  }
  // Released after the readers are created, so that the replacement can fall among their lookups.
  go.set_value();
  // Kept and asserted later: an ASSERT failing here would return before the joins, and destroying
  // a joinable std::thread ends the program.
  const bool ended = fetch_ended();
  done = true;
  for (std::thread& reader : readers) reader.join();
  ASSERT_TRUE(ended);
  EXPECT_EQ(wrong, 0);
  EXPECT_FALSE(translate::boost_route_allows(*routes, "ko-en"));
}

}  // namespace
}  // namespace tavro::cloud
