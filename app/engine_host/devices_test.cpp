// The page command "devices" against a private PulseAudio daemon with two null sinks.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/program_settings/devices_json.h"
#include "platform/linux/pulse_playback.h"
#include "platform/linux/pulse_test_daemon.h"

namespace tavro::app::engine_host {
namespace {

using nlohmann::json;

// A braced list of pairs that each begin with a string becomes a JSON object. Whole arrays are
// compared below, so an extra key or another order would fail.
json record(const char* name, bool is_default) { return {{"name", name}, {"is_default", is_default}}; }

TEST(Devices, ListTheSinksWithTheDefaultMarkedAndFailWholeWhenTheServerIsGone) {
  auto daemon = platform::PulseTestDaemon::start(
      {{.name = "speakers", .description = "Desk_Speakers"}, {.name = "phones", .description = "Headphones"}});
  if (!daemon) GTEST_SKIP() << daemon.error().message;
  platform::PulseDevices devices = platform::pulse_devices({.server = daemon->server()});
  // Set after the device objects were made: the default has to be read when the list is asked for.
  ASSERT_TRUE(daemon->pactl({"set-default-sink", "phones"}));

  auto output = app::core::devices_json("output", *devices.audio, *devices.playback);
  ASSERT_TRUE(output) << output.error().message;
  // The names are the sinks' descriptions, not "speakers" and "phones".
  EXPECT_EQ(*output, json::array({record("Desk_Speakers", false), record("Headphones", true)}));

  for (const char* source : {"system", "speakers", "Mic"}) {  // only the exact "mic" lists the microphones
    SCOPED_TRACE(source);
    auto playback = app::core::devices_json(source, *devices.audio, *devices.playback);
    ASSERT_TRUE(playback) << playback.error().message;
    EXPECT_EQ(*playback, json::array({record("Desk_Speakers", false), record("Headphones", true)}));
  }
  auto mic = app::core::devices_json("mic", *devices.audio, *devices.playback);
  ASSERT_TRUE(mic) << mic.error().message;
  // Only the shape is checked; which microphones are listed is left open.
  EXPECT_TRUE(mic->is_array());

  // No socket exists at this path, and the timeout of one second keeps the test from hanging.
  platform::PulseDevices gone = platform::pulse_devices(
      {.server = "unix:" + (daemon->folder() / "no-such-socket").string(), .timeout = std::chrono::seconds(1)});
  // A server out of reach must give an error with a text for each kind of list, not an empty list
  // that would read as no devices.
  for (const char* source : {"output", "mic", "system"}) {
    SCOPED_TRACE(source);
    auto listed = app::core::devices_json(source, *gone.audio, *gone.playback);
    ASSERT_FALSE(listed);
    EXPECT_FALSE(listed.error().message.empty());
  }
}

}  // namespace
}  // namespace tavro::app::engine_host
