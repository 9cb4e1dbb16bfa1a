// A live session started from the settings: a record that names the tiny generated Parakeet model and a WAV
// recording becomes, through session_models, a session of the real engine that loads that model, listens to
// the recording and stops cleanly. The translation worker is the engine's fake: this is about what the
// settings hand the engine.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "engine/listen/capture_input.h"
#include "engine/listen/live_session_loop.h"
#include "engine/live_session.h"
#include "engine/models/models_in_order.h"
#include "engine/testing/fake_services.h"
#include "settings/session/session_builders.h"
#include "test_paths.h"

namespace tavro::app::settings {
namespace {

using engine::Event;
using engine::SessionStatus;

// A 16 kHz mono 16-bit WAV file: a second of a quiet tone.
std::string tone_wav() {
  std::string data;
  for (int i = 0; i < 16000; ++i) {
    const auto v = static_cast<std::int16_t>(3000 * std::sin(2 * 3.14159265 * 440 * i / 16000.0));
    data += static_cast<char>(v & 0xFF);
    data += static_cast<char>((v >> 8) & 0xFF);
  }
  auto le = [](std::uint32_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
  };
  const auto size = static_cast<std::uint32_t>(data.size());
  return "RIFF" + le(36 + size, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(16000, 4) + le(32000, 4) +
         le(2, 2) + le(16, 2) + "data" + le(size, 4) + data;
}

bool is_status(const Event& event, const SessionStatus& status) {
  const auto* s = std::get_if<Event::Status>(&event.value);
  return s != nullptr && s->status == status;
}

bool recognition_on_cpu(const Event& event) {
  const auto* notice = std::get_if<Event::Notice>(&event.value);
  if (notice == nullptr) return false;
  const auto* on = std::get_if<engine::Notice::RecognitionOn>(&notice->notice.value);
  return on != nullptr && on->accelerator == "CPU";
}

TEST(SessionFromSettings, StartsListensToTheRecordingAndStops) {
  base::testing::TempFolder folder;
  Settings settings = settings_default();
  settings.asr_model = TAVRO_PARAKEET_FIXTURE;
  settings.llama_server = folder.file("llama/llama-server").string();  // the fake worker starts no server
  settings.translation_model = folder.file("translate.gguf").string();
  settings.recording = folder.file("demo.wav", tone_wav()).string();
  settings.speakers = false;
  SettingsServices services;
  services.policy = [] { return Policy{}; };

  auto setup = session_models(settings, services);
  ASSERT_TRUE(setup) << setup.error().message;
  ASSERT_EQ(setup->config.audio_source.recording->size(), 16000u);

  engine::testing::FakeEngine fake;
  engine::SessionLoopOptions options;
  options.load_recognizers = engine::session_models_loader({});
  engine::EngineServices engine_services = fake.services();
  engine_services.session_loop = std::make_shared<engine::LiveSessionLoop>(std::move(options));
  engine_services.audio = std::make_shared<engine::CaptureAudio>(audio::CaptureSystem{});
  auto session = engine::live_session_start(std::move(setup->config), engine_services);
  ASSERT_TRUE(session) << session.error().message;
  base::Receiver<Event> events = session->events();

  std::vector<Event> seen;
  const auto listening = [&] {
    return std::any_of(seen.begin(), seen.end(), [](const Event& e) {
      return is_status(e, SessionStatus{SessionStatus::Listening{.device = "recording"}});
    });
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!listening() && std::chrono::steady_clock::now() < deadline) {
    if (auto event = events.recv_for(std::chrono::milliseconds(200))) seen.push_back(std::move(*event));
  }
  engine::live_session_stop(*session);
  for (Event& event : engine::testing::drain_events(events)) seen.push_back(std::move(event));

  EXPECT_TRUE(listening());
  EXPECT_THAT(engine::testing::failures(seen), ::testing::IsEmpty());
  // DirectML, which "auto" asks for, is not here: the tiny model loaded on the CPU in its place.
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), recognition_on_cpu));
}

}  // namespace
}  // namespace tavro::app::settings
