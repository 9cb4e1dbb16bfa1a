// Phones in a meeting over TLS: a started server, phones on 127.0.0.1 to 127.0.0.8 joining, speaking and
// following the meeting's lines and events, the watch loop on the App's manual clock.
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/clock_drive.h"
#include "core/app.h"
#include "engine/testing/phone_audio_inside.h"
#include "net/testing/tls_client.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/phones/phones_feed.h"
#include "sharing/phones/phones_start.h"
#include "sharing/testing/floor_testing.h"
#include "sharing/testing/nearby_bench.h"
#include "sharing/testing/phone_routes_testing.h"

namespace tavro::app::sharing {
namespace {

using net::testing::TlsAnswer;
using net::testing::TlsClient;
using nlohmann::json;
using namespace std::chrono_literals;

// Answer: one request's status and body read as JSON (null when it is not).
struct Answer {
  std::string status;
  json body;
};

// MeetingBench: a started phones server of the nearby bench's App, with a recording watch report.
struct MeetingBench : testing::NearbyBench {
  MeetingBench() {
    phones.network = &network;
    phones.listen = services.listen;
    phones.report = [this](core::App&, std::uint64_t session, const json& phones) {
      std::lock_guard lock(mutex);
      reports.push_back({session, phones});
    };
    const Result<PhonesJoinInfo> started = phones_start(app(), PhoneTexts{}, phones);
    EXPECT_TRUE(started) << started.error().message;
    running = phones_slot(app().state()).running.copy();
  }
  ~MeetingBench() { (void)phones_server_stop(phones_slot(app().state())); }

  // ask: one request from 127.0.0.`from` on a connection of its own; blocks until answered. Counted in
  // `in_flight` from its connection to its answer.
  Answer ask(std::uint8_t from, std::string_view method, std::string_view route, std::string_view body = "") {
    const std::string host = running->server->address;
    const std::string request = std::string(method) + " /" + running->server->key + "/" + std::string(route) +
                                " HTTP/1.1\r\nHost: " + host + "\r\nContent-Length: " + std::to_string(body.size()) +
                                "\r\n\r\n" + std::string(body);
    TlsClient client(running->port, {.from = from});
    in_flight.fetch_add(1);
    const TlsAnswer got = client.exchange(request);
    in_flight.fetch_sub(1);
    const std::string text = net::testing::body_of(got);
    return {net::testing::status_of(got),
            json::parse(text, nullptr, false).is_discarded() ? json() : json::parse(text)};
  }

  // needs_time: whether the server waits for its clock: a client connected but not yet accepted (the listener
  // looks every 20 ms), or every open connection in a long poll (blocked on the clock beside the listener and
  // the watch loop).
  bool needs_time() {
    const std::uint32_t open = running->server->open_connections.load();
    const int in = in_flight.load();
    return in > static_cast<int>(open) || (in > 0 && t.clock.waiters() >= open + 2);
  }

  // serve_until: moves the App's clock in steps of at most 20 ms while the server waits for it, until `done`.
  // Time stands still while a request is being served or a phone is between requests, so that a slow machine
  // never makes a phone look silent.
  void serve_until(const std::function<bool()>& done) {
    while (!done()) {
      if (needs_time()) {
        (void)t.clock.step(20ms, [&] { return done() || !needs_time(); });
      } else {
        std::this_thread::sleep_for(1ms);  // the phones' threads work: look again
      }
    }
  }

  Answer asked(std::uint8_t from, std::string_view method, std::string_view route, std::string_view body = "") {
    std::atomic<bool> done{false};
    auto answer = std::async(std::launch::async, [&] {
      Answer got = ask(from, method, route, body);
      done.store(true);
      return got;
    });
    serve_until([&] { return done.load(); });
    return answer.get();
  }

  std::vector<std::pair<std::uint64_t, json>> reported() {
    std::lock_guard lock(mutex);
    return reports;
  }

  PhonesServices phones;
  std::shared_ptr<PhonesRunning> running;
  std::atomic<int> in_flight{0};
  std::mutex mutex;
  std::vector<std::pair<std::uint64_t, json>> reports;
};

// Phone: what a phone keeps of its join.
struct Phone {
  std::uint8_t from = 0;
  std::string token;
  std::uint32_t number = 0;
  std::string d() const { return "d=" + token; }
};

// phones_meeting_pcm: `samples` samples of a steady value, as little-endian 16-bit bytes.
std::string phones_meeting_pcm(std::size_t samples) {
  std::string bytes;
  for (std::size_t i = 0; i < samples; ++i) bytes += std::string("\x00\x20", 2);
  return bytes;
}

TEST(PhonesMeeting, APhoneJoinsSpeaksAndFollowsTheMeetingAndOneThatFellSilentIsDropped) {
  MeetingBench bench;
  ASSERT_TRUE(bench.running);
  const auto [spoken, target] = bench.running->languages;

  const Answer joined = bench.asked(3, "POST", "join?lang=" + target, "Ana");
  ASSERT_EQ(joined.status, "200 OK");
  const Phone ana{3, joined.body["token"], joined.body["number"]};
  const Answer hello = bench.asked(3, "GET", "hello");
  EXPECT_EQ(hello.body["tavro"], 1);
  EXPECT_EQ(hello.body["languages"], json::array({spoken, target}));
  EXPECT_TRUE(hello.body["pc"].get<std::string>().ends_with("(10.0.0.7)")) << hello.body;

  // One second of speech in quarter-second pieces, the last ending the press.
  for (int piece = 0; piece < 4; ++piece) {
    const Answer heard =
        bench.asked(3, "POST", "audio?" + ana.d() + (piece == 3 ? "&end=1" : ""), phones_meeting_pcm(4000));
    EXPECT_EQ(heard.status, "200 OK");
    EXPECT_EQ(heard.body, (json{{"status", "on"}})) << piece;
  }
  const std::shared_ptr<engine::PhoneAudio> hub = bench.running->server->hub;
  EXPECT_TRUE(base::testing::drive_until(bench.t.clock, 20ms, [&] { return hub->waiting() >= 16000; }));
  EXPECT_EQ(testing::merged(engine::testing::PhoneAudioInside::runs(*hub)),
            (std::vector<engine::PhoneRun>{{16000, ana.number}}));

  // The meeting's lines reach the room and the event queue.
  json partial = {{"kind", "partial"}, {"id", 1}, {"source", "hello every"}, {"speaker", ana.number}};
  json line = {{"kind", "line"},
               {"id", 1},
               {"source", "hello everyone"},
               {"target", "translated"},
               {"lang", {{"source", spoken}, {"target", target}}},
               {"speaker", ana.number}};
  phones_room_apply(phones_slot(bench.app().state()), partial, false);
  phones_room_apply(phones_slot(bench.app().state()), line, false);
  const Answer captions = bench.asked(3, "GET", "captions?" + ana.d());
  ASSERT_EQ(captions.status, "200 OK");
  ASSERT_EQ(captions.body["lines"].size(), 1u);
  EXPECT_EQ(captions.body["lines"][0]["text"], "translated");
  EXPECT_EQ(captions.body["lines"][0]["who"], "Ana");
  EXPECT_EQ(captions.body["lines"][0]["mine"], true);
  const Answer events = bench.asked(3, "GET", "events?" + ana.d() + "&after=0");
  ASSERT_EQ(events.status, "200 OK");
  EXPECT_EQ(events.body["seq"], 2);
  EXPECT_EQ(events.body["reset"], false);
  ASSERT_EQ(events.body["events"].size(), 2u);
  EXPECT_EQ(events.body["events"][0]["kind"], "partial");
  EXPECT_EQ(events.body["events"][1]["kind"], "line");
  EXPECT_EQ(events.body["events"][1]["device"], "Ana");

  // Ben joins and keeps polling; Ana sends nothing more and is dropped 20 s after her last request.
  const Answer second = bench.asked(4, "POST", "join?lang=" + spoken, "Ben");
  const Phone ben{4, second.body["token"], second.body["number"]};
  EXPECT_TRUE(base::testing::drive_until(bench.t.clock, 20ms, [&] {
    const auto reports = bench.reported();
    return !reports.empty() &&
           testing::phone_numbers(reports.back().second) == std::vector<std::uint32_t>{ana.number, ben.number};
  }));
  for (int i = 0; i < 4; ++i) {
    bench.t.clock.advance(5s);
    EXPECT_EQ(bench.asked(4, "GET", "captions?" + ben.d()).status, "200 OK");
  }
  EXPECT_TRUE(base::testing::drive_until(bench.t.clock, 20ms, [&] {
    const auto reports = bench.reported();
    return !reports.empty() && testing::phone_numbers(reports.back().second) == std::vector<std::uint32_t>{ben.number};
  }));
  EXPECT_EQ(bench.reported().back().first, bench.running->session);
  EXPECT_EQ(bench.asked(3, "GET", "captions?" + ana.d()).status, "403 Forbidden");
  EXPECT_EQ(bench.asked(3, "POST", "leave?" + ana.d()).body, (json{{"left", false}}));
  EXPECT_EQ(bench.asked(4, "POST", "leave?" + ben.d()).body, (json{{"left", true}}));
}

TEST(PhonesMeeting, EightPhonesSpeakAndPollWhileTheWatchTicksAndEventsAreQueued) {
  MeetingBench bench;
  ASSERT_TRUE(bench.running);
  const std::string lang = bench.running->languages.second;
  constexpr int kPhones = 8;
  constexpr int kRounds = 3;
  constexpr int kEvents = 40;
  std::atomic<int> finished{0};
  std::vector<std::vector<std::string>> failures(kPhones);
  std::vector<std::vector<std::uint64_t>> cursors(kPhones);

  std::vector<std::thread> clients;
  for (int i = 0; i < kPhones; ++i) {
    clients.emplace_back([&, i] {
      const auto from = static_cast<std::uint8_t>(i + 1);
      auto expect = [&](const Answer& got, std::string_view what) {
        if (got.status != "200 OK") failures[i].push_back(std::string(what) + ": " + got.status);
        return got.status == "200 OK";
      };
      const Answer joined = bench.ask(from, "POST", "join?lang=" + lang, "P" + std::to_string(i));
      if (expect(joined, "join") && joined.body.contains("token")) {
        const std::string d = "d=" + joined.body["token"].get<std::string>();
        std::uint64_t after = 0;
        for (int round = 0; round < kRounds; ++round) {
          expect(bench.ask(from, "POST", "audio?" + d + (i % 2 == 0 ? "&free=1" : ""), phones_meeting_pcm(4000)),
                 "audio");
          expect(bench.ask(from, "GET", "captions?" + d), "captions");
          // Only the last round's poll may wait: a phone's requests never lie 20 s of clock time apart.
          const std::uint64_t cursor = round + 1 == kRounds ? after : 0;
          const Answer events = bench.ask(from, "GET", "events?" + d + "&after=" + std::to_string(cursor));
          if (expect(events, "events")) {
            if (events.body["reset"] != false) failures[i].push_back("reset");
            after = events.body["seq"];
            cursors[i].push_back(after);
          }
        }
      } else {
        failures[i].push_back("no token");
      }
      finished.fetch_add(1);
    });
  }
  std::thread feed([&] {
    for (int n = 1; n <= kEvents; ++n) {
      json payload = {{"kind", "partial"}, {"id", n}, {"source", "word " + std::to_string(n)}};
      phones_room_apply(phones_slot(bench.app().state()), payload, false);
    }
  });
  bench.serve_until([&] { return finished.load() == kPhones; });
  feed.join();
  for (std::thread& client : clients) client.join();

  for (int i = 0; i < kPhones; ++i) {
    EXPECT_EQ(failures[i], std::vector<std::string>{}) << "phone " << i + 1;
    EXPECT_TRUE(std::ranges::is_sorted(cursors[i])) << "phone " << i + 1;
  }
  EXPECT_EQ(bench.running->server->room.read([](const PhonesRoom& room) noexcept { return room.phones.size(); }),
            static_cast<std::size_t>(kPhones));
  EXPECT_EQ(bench.running->server->events.read([](const PhoneEventList&, std::uint64_t last) noexcept { return last; }),
            static_cast<std::uint64_t>(kEvents));
}

}  // namespace
}  // namespace tavro::app::sharing
