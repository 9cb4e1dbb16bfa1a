/*
 * Checks how a wanted name or the system default becomes an open output, and which error comes
 * back when it cannot. The first tests call the helpers for matching, quoting and error text
 * directly; the ChooseTest ones open devices on a fake playback with a fixed list. They enter
 * through output_open, which starts from a setting, or output_device_open, which starts from a
 * known id and name and may fall back to a converted stream. Failures set on the fake carry over
 * to the later steps of the same test, so the order of those steps matters.
 */
#include "speech/play/opened_output.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "speech/play/audio_output.h"
#include "speech/testing/fake_output.h"

namespace tavro::speech {
namespace {

using platform::DeviceClass;
using platform::PlaybackFailure;
using testing::fake_device;

// A name equal to the wanted text hides the names that merely contain it: "speakers" gives only
// position 0 although "Speakers 2" contains it too. "headphones" equals no name, so both that
// contain it come back, in list order. The empty text is part of every name and gives all five.
TEST(NameCandidates, ExactLowerCaseMatchWinsOverParts) {
  const std::vector<std::string> names{"Speakers", "Speakers 2", "Headphones (A)", "Headphones (B)", "ÉCOUTEURS Ω"};
  struct Case {
    std::string_view wanted;
    std::vector<std::size_t> positions;
  };
  const Case cases[] = {
      {"speakers", {0}}, {"speakers 2", {1}}, {"headphones", {2, 3}}, {"(b)", {3}}, {"écouteurs ω", {4}},
      {"ω", {4}},        {"usb", {}},         {"", {0, 1, 2, 3, 4}},
  };
  for (const auto& c : cases) EXPECT_EQ(name_candidates(names, c.wanted), c.positions) << c.wanted;
}

TEST(QuotedName, EscapesQuotesBackslashesAndControls) {
  EXPECT_EQ(quoted_name("usb"), R"("usb")");
  EXPECT_EQ(quoted_name("a\"b\\c\n\x01"), R"("a\"b\\c\n\u0001")");
  EXPECT_EQ(quoted_name("ω"), "\"ω\"");
}

// The server's text is trimmed before the code is added, and the code is padded to eight
// lower-case hex digits: 0x11 reads 0x00000011. `busy` is carried over from the failure.
TEST(RenderStepError, NamesTheStepTheServersTextAndTheCode) {
  EXPECT_EQ(render_step_error("opening the device", PlaybackFailure{"Entity killed \n", 0x11, false}),
            (OutputOpenError{"opening the device in the device's own format: Entity killed (0x00000011)", false}));
  EXPECT_TRUE(render_step_error("starting the device", PlaybackFailure{"in use", 0x8889000A, true}).busy);
  EXPECT_EQ(render_step_error("x", PlaybackFailure{"y", 0x8889000A, false}).message,
            "x in the device's own format: y (0x8889000a)");
}

class ChooseTest : public testing::FakeOutputTest {
 protected:
  void SetUp() override {
    // Both "speakers" and "headphones" occur in two names, but only the first is also a whole
    // name, which gives one case that resolves and one that is ambiguous.
    playback->set_devices({fake_device("s1", "Speakers", DeviceClass::Loudspeaker),
                           fake_device("s2", "Speakers 2", DeviceClass::Loudspeaker),
                           fake_device("ha", "Headphones (A)", DeviceClass::Personal),
                           fake_device("hb", "Headphones (B)", DeviceClass::Personal),
                           fake_device("nameless", "", DeviceClass::Unclassified)});
    // The default is not the first device, so opening it cannot be confused with taking the head
    // of the list.
    playback->set_default("s2");
  }
};

TEST_F(ChooseTest, OpensTheOneDeviceNamedLikeTheSetting) {
  // "SPEAKERS " is trimmed and compared without case, so it equals "Speakers" and opens s1. A
  // setting of nothing but blanks counts as no setting and opens the default.
  const std::pair<std::optional<std::string_view>, std::string> cases[] = {
      {"SPEAKERS ", "s1"}, {"(b)", "hb"}, {std::nullopt, "s2"}, {"  \t", "s2"}, {"", "s2"}};
  for (const auto& [name, id] : cases) {
    // Counted afresh for each case because three of them open s2 and its total keeps growing.
    const auto before = playback->opened_renders(id);
    auto output = output_open(services(), name, nullptr);
    ASSERT_TRUE(output) << output.error().display();
    EXPECT_EQ(playback->opened_renders(id), before + 1) << name.value_or("(none)");
  }
}

TEST_F(ChooseTest, ChoosingErrorsSayWhy) {
  // The message quotes the name as it was searched for, in lower case and escaped: "Dock" appears
  // as \"dock\".
  const std::pair<std::string_view, std::string> cases[] = {
      {"headphones", "output device: more than one output matches; choose its full name in Settings"},
      {"USB \"Dock\"", R"(output device: no output device named like "usb \"dock\"")"},
  };
  for (const auto& [name, message] : cases) {
    auto output = output_open(services(), name, nullptr);
    ASSERT_FALSE(output);
    EXPECT_EQ(output.error().kind, SpeechErrorKind::Device);
    EXPECT_EQ(output.error().display(), message);
  }
  auto broken = output_open(services(), "\xff\xfe", nullptr);  // settings may hold any bytes
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().kind, SpeechErrorKind::Device);
  EXPECT_THAT(broken.error().text, ::testing::StartsWith("no output device named like \""));
  // From here on there is no default, so this has to follow the cases above that expect a normal
  // device list.
  playback->set_default(std::nullopt);
  auto none = output_open(services(), std::nullopt, nullptr);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), SpeechError::device("no default output device"));
  // "speakers" would match a device, so the error shows that a failed listing is reported with the
  // system's own text and not as an unmatched name.
  playback->fail_all(Error{ErrorKind::Unavailable, "Connection refused"});
  auto refused = output_open(services(), "speakers", nullptr);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), SpeechError::device("Connection refused"));
}

TEST_F(ChooseTest, FallsBackToTheConvertedStreamAndJoinsBothFailures) {
  auto queue = std::make_shared<OutputQueue>();
  playback->fail_renders(PlaybackFailure{"Not supported", 0x13, false});
  auto converted = output_device_open(services(), {"s1", "Speakers"}, queue);
  ASSERT_TRUE(converted) << converted.error().message;
  EXPECT_TRUE((*converted)->stream);
  EXPECT_FALSE((*converted)->render);
  EXPECT_EQ((*converted)->rate, 48000u);
  EXPECT_EQ((*converted)->device_class, DeviceClass::Loudspeaker);

  // The render failure set earlier still applies, so both attempts fail. `busy` ends up true
  // although only the second attempt reported it.
  playback->fail_converted(PlaybackFailure{"Entity killed", 0x11, true});
  auto both = output_device_open(services(), {"s1", "Speakers"}, queue);
  ASSERT_FALSE(both);
  EXPECT_EQ(both.error(), (OutputOpenError{"opening the device in the device's own format: Not supported (0x00000013)"
                                           "; then in a converted format: Entity killed",
                                           true}));
  auto no_id = output_device_open(services(), {"", "Speakers"}, queue);
  ASSERT_FALSE(no_id);
  EXPECT_EQ(no_id.error().message, "the device was removed") << "without an identifier only the stream is tried";
}

TEST_F(ChooseTest, AFormatTavroDoesNotWriteIsPlayedConverted) {
  auto odd = fake_device("odd", "Odd", DeviceClass::Unclassified);
  // 44100 differs from the 48000 of the other devices opened here, which shows that the converted
  // stream runs at the device's own rate.
  odd.format = {platform::DeviceEncoding::Other, "u8", 2, 44100, 0};
  auto busy = fake_device("busy", "Busy", DeviceClass::Unclassified);
  playback->set_devices({odd, busy});
  playback->set_busy("busy", true);
  auto queue = std::make_shared<OutputQueue>();
  auto opened = output_device_open(services(), {"odd", "Odd"}, queue);
  ASSERT_TRUE(opened) << opened.error().message;
  EXPECT_TRUE((*opened)->stream);
  EXPECT_EQ((*opened)->rate, 44100u);

  // The name is found but the device does not open, so the kind is DeviceOpen and the details sit
  // in `open`, unlike the Device errors of a failed choice.
  auto refused = output_open(services(), "busy", nullptr);
  ASSERT_FALSE(refused);
  ASSERT_EQ(refused.error().kind, SpeechErrorKind::DeviceOpen);
  EXPECT_TRUE(refused.error().open.busy);
  EXPECT_THAT(refused.error().open.message,
              ::testing::StartsWith("opening the device in the device's own format: the device is used by another"));
}

}  // namespace
}  // namespace tavro::speech
