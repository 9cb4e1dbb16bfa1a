/*
 * Checks how the text of a server's device listing becomes one chosen device: a single line is
 * parsed, then a whole listing, and last a configured text is matched against the result. The
 * tests work on literal text and start no process, so they fix the accepted format and the exact
 * error wording.
 */
#include "translate/server/server_devices.h"

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

TEST(ServerDevices, ParsesDeviceLines) {
  // No value means that the line is not a device. Only the last group in parentheses is dropped:
  // "Tesla T4 (rev 2) (15360 MiB, 15000 MiB free)" keeps its "(rev 2)".
  const std::pair<const char*, std::optional<ServerDevice>> cases[] = {
      {"  Vulkan0: NVIDIA GeForce RTX 4070 (12282 MiB, 11000 MiB free)",
       ServerDevice{"Vulkan0", "NVIDIA GeForce RTX 4070"}},
      {"CUDA0: Tesla T4 (rev 2) (15360 MiB, 15000 MiB free)  ", ServerDevice{"CUDA0", "Tesla T4 (rev 2)"}},
      {"  Vulkan1:   Intel Arc  ", ServerDevice{"Vulkan1", "Intel Arc"}},  // nothing in parentheses at the end
      {"  Vulkan1: Intel (Arc) A770 edition", ServerDevice{"Vulkan1", "Intel (Arc) A770 edition"}},
      {"GPU 0: something", std::nullopt},       // white space in the name
      {"GPU\u00A00: something", std::nullopt},  // Unicode white space too
      {": nameless", std::nullopt},
      {"  (none)", std::nullopt},
      {"Available devices:", std::nullopt},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(device_line_parse(line), expected) << line;
}

TEST(ServerDevices, ListStartsAfterItsHeading) {
  const std::string output =
      "ggml_vulkan: Found 2 Vulkan devices: (ignored: before the list)\n"
      "Early0: not a device yet\n"
      "  Available devices:\n"
      "  Vulkan0: AMD Radeon RX 7800 XT (16368 MiB, 16000 MiB free)\n"
      "  a line that is no device\n"
      "  Vulkan1: Intel(R) UHD Graphics 770 (8000 MiB, 7000 MiB free)\n";
  // "Early0" has the shape of a device but comes before the heading. The line that is no device is
  // skipped without ending the list, so Vulkan1 is still found.
  const std::vector<ServerDevice> devices = device_list_parse(output);
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0], (ServerDevice{"Vulkan0", "AMD Radeon RX 7800 XT"}));
  EXPECT_EQ(devices[1], (ServerDevice{"Vulkan1", "Intel(R) UHD Graphics 770"}));
  EXPECT_TRUE(device_list_parse("Vulkan0: AMD Radeon\n").empty());  // no heading: no devices
}

TEST(ServerDevices, ChoosesByNameThenByDescription) {
  const std::vector<ServerDevice> devices = {{"Vulkan0", "Radeon vulkan1 edition"},
                                             {"Vulkan1", "NVIDIA GeForce RTX 4070"}};
  // The name wins over an earlier description that holds the same text.
  EXPECT_EQ(device_choose(devices, "VULKAN1")->name, "Vulkan1");
  // A description match gives the listed name, not the configured text.
  EXPECT_EQ(device_choose(devices, "  geforce rtx ")->name, "Vulkan1");
  // The message quotes the text without its outer spaces and gives each device's description
  // first, then its name.
  auto none = device_choose(devices, " Arc ");
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().display(),
            "translation server: no device named \"Arc\"; found: Radeon vulkan1 edition (Vulkan0), "
            "NVIDIA GeForce RTX 4070 (Vulkan1)");
  EXPECT_EQ(device_choose({}, "Arc").error().text, "no device named \"Arc\"; found: none");
}

}  // namespace
}  // namespace tavro::translate
