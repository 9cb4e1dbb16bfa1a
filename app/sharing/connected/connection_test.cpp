#include "sharing/connected/connection.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/app.h"
#include "core/commands/command_bodies.h"
#include "core/commands/dispatch.h"
#include "core/state/app_state.h"
#include "engine/controls.h"
#include "engine/shared_values.h"
#include "platform/fake/fake_audio.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/nearby/sharing_hooks.h"
#include "sharing/phones/phones_feed.h"
#include "sharing/testing/connected_testing.h"

namespace tavro::app::sharing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// word: an action as the table writes it.
std::string word(const LinkAction& action) {
  return std::visit(
      [](const auto& value) -> std::string {
        using Kind = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<Kind, LinkAction::Emit>) return "emit " + value.value.dump();
        if constexpr (std::is_same_v<Kind, LinkAction::Pause>) return value.on ? "pause on" : "pause off";
        if constexpr (std::is_same_v<Kind, LinkAction::MicrophoneOn>) return "microphone on";
        if constexpr (std::is_same_v<Kind, LinkAction::MicrophoneOff>) return "microphone off";
        return "end";
      },
      action.value);
}

std::string notice(std::string_view what, std::string_view pc) { return "emit " + link_notice(what, pc).dump(); }

TEST(LinkDecide, TheHandlersStateTableRowByRow) {
  using Phase = LinkPhase;
  struct Row {
    std::string name;
    Phase phase;
    std::optional<std::uint64_t> pending;
    LinkMessage message;
    std::vector<std::string> actions;
    Phase after;
    std::optional<std::uint64_t> pending_after;
    std::string pc_after = "Desk";
  };
  const json draft7 = {{"kind", "draft"}, {"id", 7}, {"text", "hal"}};
  const Row rows[] = {
      {"joined while connecting",
       Phase::Connecting,
       std::nullopt,
       {LinkMessage::Joined{"Desk"}},
       {"pause on", "microphone on", notice("connected", "Desk")},
       Phase::Connected,
       std::nullopt},
      {"back after dropped",
       Phase::Dropped,
       std::nullopt,
       {LinkMessage::Back{}},
       {"pause on", "microphone on", notice("connected", "Desk")},
       Phase::Connected,
       std::nullopt},
      {"joined again, no name: the old one stays",
       Phase::Connected,
       std::nullopt,
       {LinkMessage::Joined{""}},
       {},
       Phase::Connected,
       std::nullopt},
      {"joined again, a new name",
       Phase::Connected,
       std::nullopt,
       {LinkMessage::Joined{"Hall"}},
       {},
       Phase::Connected,
       std::nullopt,
       "Hall"},
      {"an event gets run pc",
       Phase::Connected,
       std::nullopt,
       {LinkMessage::RemoteEvent{{{"kind", "line"}, {"id", 3}, {"run", 41}}}},
       {R"(emit {"id":3,"kind":"line","run":"pc"})"},
       Phase::Connected,
       std::nullopt},
      {"events while connecting are not shown",
       Phase::Connecting,
       std::nullopt,
       {LinkMessage::RemoteEvent{{{"kind", "line"}, {"id", 3}}}},
       {},
       Phase::Connecting,
       std::nullopt},
      {"events while dropped are not shown",
       Phase::Dropped,
       std::nullopt,
       {LinkMessage::RemoteEvent{draft7}},
       {},
       Phase::Dropped,
       std::nullopt},
      {"an event that is no object is dropped",
       Phase::Connected,
       std::nullopt,
       {LinkMessage::RemoteEvent{{5}}},
       {},
       Phase::Connected,
       std::nullopt},
      {"a draft is the pending line",
       Phase::Connected,
       std::nullopt,
       {LinkMessage::RemoteEvent{draft7}},
       {R"(emit {"id":7,"kind":"draft","run":"pc","text":"hal"})"},
       Phase::Connected,
       7},
      {"a partial without an id changes nothing pending",
       Phase::Connected,
       7,
       {LinkMessage::RemoteEvent{{{"kind", "partial"}, {"id", "8"}}}},
       {R"(emit {"id":"8","kind":"partial","run":"pc"})"},
       Phase::Connected,
       7},
      {"its line closes it",
       Phase::Connected,
       7,
       {LinkMessage::RemoteEvent{{{"kind", "line"}, {"id", 7}}}},
       {R"(emit {"id":7,"kind":"line","run":"pc"})"},
       Phase::Connected,
       std::nullopt},
      {"another line leaves it",
       Phase::Connected,
       7,
       {LinkMessage::RemoteEvent{{{"kind", "line"}, {"id", 8}}}},
       {R"(emit {"id":8,"kind":"line","run":"pc"})"},
       Phase::Connected,
       7},
      {"a discard closes it",
       Phase::Connected,
       7,
       {LinkMessage::RemoteEvent{{{"kind", "discard"}, {"id", 7}}}},
       {R"(emit {"id":7,"kind":"discard","run":"pc"})"},
       Phase::Connected,
       std::nullopt},
      {"dropped while connected: the half line is discarded before the notice",
       Phase::Connected,
       7,
       {LinkMessage::Dropped{}},
       {"microphone off", "pause off", R"(emit {"id":7,"kind":"discard","run":"pc"})",
        notice("connected-dropped", "Desk")},
       Phase::Dropped,
       std::nullopt},
      {"dropped while connecting",
       Phase::Connecting,
       std::nullopt,
       {LinkMessage::Dropped{}},
       {notice("connected-dropped", "Desk")},
       Phase::Dropped,
       std::nullopt},
      {"ended while connected: the state stays",
       Phase::Connected,
       std::nullopt,
       {LinkMessage::Ended{{.kind = RequestError::Kind::NotFound}}},
       {"microphone off", "pause off", notice("connected-ended", "Desk"), "end"},
       Phase::Connected,
       std::nullopt},
      {"ended while dropped",
       Phase::Dropped,
       std::nullopt,
       {LinkMessage::Ended{{.kind = RequestError::Kind::Full}}},
       {notice("connected-ended", "Desk"), "end"},
       Phase::Dropped,
       std::nullopt},
  };
  for (const Row& row : rows) {
    LinkState state;
    state.phase = row.phase;
    state.pending = row.pending;
    state.pc = "Desk";
    std::vector<std::string> words;
    for (const LinkAction& action : link_decide(state, row.message)) words.push_back(word(action));
    EXPECT_EQ(words, row.actions) << row.name;
    EXPECT_EQ(state.phase, row.after) << row.name;
    EXPECT_EQ(state.pending, row.pending_after) << row.name;
    EXPECT_EQ(state.pc, row.pc_after) << row.name;
  }
}

// ConnectionBench: a phones server of its own App ("the other computer") and this program's App, whose
// connected mode resolves every link to that server and has no microphone.
struct ConnectionBench {
  ConnectionBench() {
    services.client.resolve = [this](std::string_view, std::string_view) -> Result<std::vector<ResolvedAddress>> {
      return std::vector<ResolvedAddress>{testing::loopback(server.running->port)};
    };
    services.microphone = [](core::App&) -> Result<audio::CaptureHandle> {
      return fail(ErrorKind::Unavailable, "no microphone here");
    };
    services.connected_state = [] { return json{{"kind", "state"}, {"state", "listening"}, {"connected", true}}; };
    // This program's clock moves with real time too: the client's waits are on it.
    pacer = std::thread([this] {
      while (!paced_out.load()) {
        t.clock.advance(10ms);
        std::this_thread::sleep_for(10ms);
      }
    });
  }
  ~ConnectionBench() {
    connection_stop(app(), StopMode::MeetingEnd);
    app().records().connection.stops.close();
    paced_out = true;
    pacer.join();
  }

  core::App& app() {
    if (made == nullptr) {
      t.sharing = program_sharing_hooks();
      made = &t.make_with(settings::settings_default());
    }
    return *made;
  }

  Result<json> call(const std::string& name, const json& args = json::object()) {
    core::CommandHandlers handlers;
    if (auto added = connected_commands_add(handlers, services); !added) return std::unexpected(added.error());
    std::optional<Result<json>> got;
    core::InvokeReply reply(name, [&got](Result<json> answer) { got = std::move(answer); });
    if (!core::dispatch_command(app(), core::InvokeCall{name, core::CallArguments{args}, "settings", reply},
                                handlers) ||
        !got) {
      return fail(ErrorKind::Internal, "no reply");
    }
    return *got;
  }

  // events: the `name` events sent to every window, oldest first.
  std::vector<json> events(std::string_view name) const {
    std::vector<json> out;
    for (const auto& sent : t.emitter.sent()) {
      if (sent.event == name && sent.target == "*") out.push_back(sent.payload);
    }
    return out;
  }

  // wait_for: whether `done` came to hold within a minute of real time (the client works on its own threads,
  // the App's clock paced by the server's bench).
  static bool wait_for(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }

  bool has_notice(std::string_view what) const {
    for (const json& event : events("engine")) {
      if (event.value("kind", "") == "notice" && event.value("notice", "") == what) return true;
    }
    return false;
  }

  testing::PhonesBench server;
  core::testing::TestApp t;
  core::App* made = nullptr;
  ConnectedServices services;
  std::atomic<bool> paced_out{false};
  std::thread pacer;
};

TEST(ConnectComputer, BadLinksAreRefusedAndLeaveTheRunningLinkAlone) {
  ConnectionBench bench;
  ASSERT_TRUE(bench.server.running);
  ASSERT_TRUE(core::disconnect_computer_command(bench.app()));  // no link: nothing to end, nothing sent
  EXPECT_TRUE(bench.events("connection").empty());
  EXPECT_EQ(*bench.call("connection_status"), nullptr);
  ASSERT_TRUE(bench.call("connect_computer", {{"link", bench.server.link_text()}}));
  EXPECT_EQ(bench.events("connection"), (std::vector<json>{{{"state", "connecting"}, {"pc", ""}}}));

  std::string short_key = bench.server.link_text();
  short_key.erase(short_key.find('/', 8) + 1, 1);  // 31 hexadecimal digits
  const Result<json> refused = bench.call("connect_computer", {{"link", short_key}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "not-a-link");
  EXPECT_FALSE(bench.call("connect_computer", {{"link", "https://127.0.0.1:4/" + std::string(32, 'a') + "/"}}));
  EXPECT_EQ(bench.events("connection").size(), 1u);
  EXPECT_TRUE(bench.call("connection_status")->is_object());
}

TEST(ConnectComputer, JoinsShowsTheOtherComputersLinesHoldsTheSessionAndDisconnects) {
  ConnectionBench bench;
  ASSERT_TRUE(bench.server.running);
  ASSERT_TRUE(bench.call("connect_computer", {{"link", bench.server.link_text()}}));
  ASSERT_TRUE(bench.wait_for([&] { return bench.has_notice("connected"); }));
  const json status = *bench.call("connection_status");
  EXPECT_EQ(status["state"], "connected");
  EXPECT_TRUE(status["pc"].get<std::string>().ends_with("(10.0.0.7)")) << status;
  EXPECT_TRUE(engine::flag_is_set(bench.app().state().engine.cells().connected_hold));
  EXPECT_EQ(bench.server.running->server->room.read([](const PhonesRoom& room) noexcept { return room.phones.size(); }),
            1u);

  json draft = {{"kind", "draft"}, {"id", 7}, {"source", "hal"}};
  json line = {{"kind", "line"}, {"id", 7}, {"source", "hello"}, {"target", "안녕"}};
  phones_room_apply(phones_slot(bench.server.app().state()), draft, false);
  phones_room_apply(phones_slot(bench.server.app().state()), line, false);
  ASSERT_TRUE(bench.wait_for([&] {
    for (const json& event : bench.events("engine")) {
      if (event.value("kind", "") == "line") return true;
    }
    return false;
  }));
  std::vector<json> remote;
  for (const json& event : bench.events("engine")) {
    if (event.contains("id")) remote.push_back(event);
  }
  ASSERT_EQ(remote.size(), 2u);
  EXPECT_EQ(remote[0]["kind"], "draft");
  EXPECT_EQ(remote[1]["target"], "안녕");
  for (const json& event : remote) EXPECT_EQ(event["run"], "pc");

  EXPECT_EQ(*core::disconnect_computer_command(bench.app()), nullptr);
  EXPECT_EQ(bench.events("connection").back(), nullptr);
  EXPECT_EQ(bench.events("engine").back(), link_notice("connected-ended", status["pc"].get<std::string>()));
  EXPECT_FALSE(engine::flag_is_set(bench.app().state().engine.cells().connected_hold));
  EXPECT_EQ(*bench.call("connection_status"), nullptr);
  // The stop's own thread leaves the meeting.
  EXPECT_TRUE(bench.wait_for([&] {
    return bench.server.running->server->room.read([](const PhonesRoom& room) noexcept { return room.phones.empty(); });
  }));
}

// running: a session's controls in the App's engine slot, as a host publishes them.
engine::Controls running(core::App& app, std::optional<base::Receiver<engine::Command>>& commands_out) {
  auto [commands, received] = base::unbounded_channel<engine::Command>();
  commands_out.emplace(std::move(received));
  engine::Controls controls{.commands = commands, .paused = engine::make_flag(false)};
  app.state().engine.cells().controls->replace(controls);
  app.state().engine.cells().pending_restarts->store(1);  // steerable without a host
  return controls;
}

TEST(ConnectComputer, TheLinkHoldsTheSessionPausedAndItsEndGivesBackTheUsersChoice) {
  for (const bool user_paused : {false, true}) {
    ConnectionBench bench;
    ASSERT_TRUE(bench.server.running);
    std::optional<base::Receiver<engine::Command>> commands;
    engine::Controls controls = running(bench.app(), commands);
    ASSERT_TRUE(bench.call("connect_computer", {{"link", bench.server.link_text()}}));
    EXPECT_FALSE(engine::controls_paused(controls));  // a running session runs on until the link is up
    ASSERT_TRUE(bench.wait_for([&] { return bench.has_notice("connected"); }));
    EXPECT_TRUE(engine::controls_paused(controls));
    bench.app().state().engine.set_paused(user_paused);
    EXPECT_EQ(*core::disconnect_computer_command(bench.app()), nullptr);
    EXPECT_EQ(engine::controls_paused(controls), user_paused) << user_paused;
  }
}

TEST(ConnectComputer, AMeetingThatEndedThereEndsTheLink) {
  ConnectionBench bench;
  ASSERT_TRUE(bench.server.running);
  std::string link = bench.server.link_text();
  const std::size_t key = link.find('/', 8) + 1;
  link.replace(key, 32, std::string(32, '0'));  // a key the server does not have: 404
  ASSERT_TRUE(bench.call("connect_computer", {{"link", link}}));
  ASSERT_TRUE(bench.wait_for([&] { return bench.events("connection").size() >= 2; }));
  EXPECT_EQ(bench.events("connection").back(), nullptr);
  EXPECT_TRUE(bench.has_notice("connected-ended"));
  EXPECT_EQ(*bench.call("connection_status"), nullptr);
}

TEST(LinkMicrophoneWorker, ForwardsTheDefaultMicrophoneIntoTheLinksAudioUntilStopped) {
  core::testing::TestApp t;
  core::App& app = t.make_with(settings::settings_default());
  base::ManualClock sound_clock;
  auto sound = std::make_shared<platform::FakeAudioSystem>(sound_clock);
  sound->set_devices(platform::AudioDirection::Input, {{.id = "mic-1",
                                                        .name = "Desk microphone",
                                                        .format = {platform::SampleFormat::F32, 1, 16000},
                                                        .buffer_frames = 512,
                                                        .signal = [](std::uint64_t, std::uint16_t) { return 0.25; }}});
  sound->set_default(platform::AudioDirection::Input, "mic-1");
  ConnectedServices services;
  services.microphone = [sound, &sound_clock](core::App&) {
    return audio::capture_start({.capacity = 312}, {.audio = sound, .clock = &sound_clock});
  };
  auto slot = std::make_shared<AudioSlot>();
  auto [sender, receiver] = base::unbounded_channel<audio::Block>();
  slot->sender = sender;
  auto stop = std::make_shared<std::atomic<bool>>(false);
  std::thread worker([&] { link_microphone_worker(app, slot, stop, services); });
  ASSERT_TRUE(sound->wait_opens(1, 10s));
  sound->play(100ms, [&] { sound_clock.await_waiters(1); });
  // Real time: the block crosses two threads of the test's own making.
  auto block = receiver.recv_for(20s);
  ASSERT_TRUE(block);
  ASSERT_FALSE(block->empty());
  EXPECT_NEAR(block->front(), 0.25f, 0.01f);

  stop->store(true);
  std::atomic<bool> ended{false};
  std::thread waker([&] {
    while (!ended.load()) {
      t.clock.advance(100ms);  // the worker's wait for the next block is on the App's clock
      std::this_thread::sleep_for(1ms);
    }
  });
  worker.join();
  ended = true;
  waker.join();
  EXPECT_EQ(sound->running_count(), 0u);  // the capture was stopped with the worker
}

}  // namespace
}  // namespace tavro::app::sharing
