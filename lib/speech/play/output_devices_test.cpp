/*
 * Checks on plain strings, without an audio system, which names device_default_mark marks as the
 * default.
 */
#include "speech/play/output_devices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::speech {
namespace {

using ::testing::ElementsAre;

TEST(DeviceDefaultMark, MarksTheDefaultsNameByteForByte) {
  struct Case {
    const char* what;
    std::optional<std::string> default_name;
    std::vector<OutputDeviceEntry> want;
  };
  // "speakers" differs from the first name only in case and "Speakers " only by a trailing blank,
  // so a comparison that folded case or trimmed would mark more than one entry. The wanted lists
  // also fix the order, which has to stay that of the names.
  const std::vector<std::string> names = {"Speakers", "USB Headset", "speakers", "Speakers "};
  const Case cases[] = {
      {"no default device",
       std::nullopt,
       {{"Speakers", false}, {"USB Headset", false}, {"speakers", false}, {"Speakers ", false}}},
      {"the default among them",
       "Speakers",
       {{"Speakers", true}, {"USB Headset", false}, {"speakers", false}, {"Speakers ", false}}},
      {"a default not listed",
       "HDMI",
       {{"Speakers", false}, {"USB Headset", false}, {"speakers", false}, {"Speakers ", false}}},
      {"an empty default name",
       "",
       {{"Speakers", false}, {"USB Headset", false}, {"speakers", false}, {"Speakers ", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(device_default_mark(names, c.default_name), c.want);
  }
  // Two devices of the default's name are both marked.
  EXPECT_THAT(device_default_mark({"Headset", "Headset"}, "Headset"),
              ElementsAre(OutputDeviceEntry{"Headset", true}, OutputDeviceEntry{"Headset", true}));
  // A default without a listed device adds no entry of its own.
  EXPECT_TRUE(device_default_mark({}, "Speakers").empty());
}

}  // namespace
}  // namespace tavro::speech
