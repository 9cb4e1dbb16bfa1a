/*
 * Runs the notes window against the fixture's windows and emitter, checking its rectangle,
 * visibility, protection and the messages sent to the caption window. Each test makes an App with
 * a caption position and an open caption window, then sets that window's geometry or state before
 * calling notes_window_set, because opening depends on the caption window being shown.
 */
#include "core/caption_window/notes_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/testing/window_fixture.h"

namespace tavro::app::core {
namespace {

using ::testing::ElementsAre;
using Sent = testing::FakeEmitter::Sent;

class NotesWindow : public testing::WindowFixture {
 protected:
  App& make(const std::string& position, double scale = 1.0) {
    settings::Settings s = settings::settings_default();
    s.caption_position = position;
    s.hide_from_screen_capture = false;
    App& app = t.make_with(s);
    // Gives physical pixels: at 1.5 the monitor of 1920 by 1080 becomes 2880 by 1620.
    const auto side = [scale](double v) { return static_cast<std::uint32_t>(v * scale); };
    t.windows.set_screens(
        {{Screen{.name = "DP-1",
                 .width = side(1920),
                 .height = side(1080),
                 .work = {0, 0, static_cast<std::int32_t>(side(1920)), static_cast<std::int32_t>(side(1080))},
                 .scale = scale}},
         std::optional<std::string>("DP-1")});
    open("captions", 1);
    return app;
  }
  WindowRect notes() { return t.windows.state("notes")->geometry; }
};

TEST_F(NotesWindow, OpensUnderATopStripSharingItsRightEdge) {
  App& app = make("top");
  t.windows.set_geometry("captions", {0, 0, 1920, 176});
  t.windows.set_state("captions", true, false);
  ASSERT_TRUE(notes_window_set(app, true));
  ASSERT_TRUE(t.windows.exists("notes"));
  // The right edges meet at 1920, so x is 1920 - 340 = 1580, and the top is the strip's bottom,
  // 176.
  EXPECT_EQ(notes(), (WindowRect{1580, 176, 340, 460}));
  auto state = *t.windows.state("notes");
  EXPECT_TRUE(state.visible);
  EXPECT_TRUE(state.focused);
  EXPECT_FALSE(state.content_protected);
  EXPECT_THAT(t.emitter.sent(), ElementsAre(Sent{"captions", "notes-window", {{"open", true}}}));

  // The strip moves: a shown notes window follows it; a hidden one does not.
  t.windows.set_geometry("captions", {0, 0, 300, 100});
  notes_window_follow(app);
  // A strip only 300 wide narrows the window from 340 to 300 and puts it at x 0, under the strip's
  // bottom at 100.
  EXPECT_EQ(notes(), (WindowRect{0, 100, 300, 460}));
  notes_window_hide(app);
  EXPECT_FALSE(t.windows.state("notes")->visible);
  t.windows.set_geometry("captions", {0, 0, 1920, 176});
  notes_window_follow(app);
  EXPECT_EQ(notes(), (WindowRect{0, 100, 300, 460}));
  EXPECT_EQ(t.emitter.sent().back(), (Sent{"captions", "notes-window", {{"open", false}}}));
}

TEST_F(NotesWindow, SitsAboveABottomStripAndTakesTheScale) {
  App& app = make("bottom", 1.5);
  t.windows.set_geometry("captions", {0, 1620 - 264, 2880, 264});
  t.windows.set_state("captions", true, false);
  ASSERT_TRUE(notes_window_set(app, true));
  // At 1.5 the 340 by 460 window is 510 by 690, so x is 2370 and y is 1356 - 690 = 666.
  EXPECT_EQ(notes(), (WindowRect{2880 - 510, 1620 - 264 - 690, 510, 690}));
}

TEST_F(NotesWindow, OpeningWhileTheCaptionWindowIsHiddenOrMissingReportsItClosed) {
  App& app = make("top");
  t.windows.set_state("captions", false, false);
  ASSERT_TRUE(notes_window_set(app, true));
  EXPECT_FALSE(t.windows.exists("notes"));
  (void)t.windows.destroy("captions");
  ASSERT_TRUE(notes_window_set(app, true));
  notes_window_hide(app);
  // One message each for the hidden caption window, the destroyed one and the direct hide, though
  // no notes window was ever made.
  EXPECT_THAT(t.emitter.sent(), ElementsAre(Sent{"captions", "notes-window", {{"open", false}}},
                                            Sent{"captions", "notes-window", {{"open", false}}},
                                            Sent{"captions", "notes-window", {{"open", false}}}));
}

TEST_F(NotesWindow, ProtectionFollowsTheSettingsAndACreationFailureIsTheCommandsError) {
  App& app = make("top");
  notes_window_protect(app, true);  // no notes window: nothing
  t.windows.set_state("captions", true, false);
  t.windows.refuse_create("no window for you");
  auto refused = notes_window_set(app, true);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "no window for you");
  // Lifts the refusal, so the same call now succeeds and leaves a window to protect.
  t.windows.refuse_create(std::nullopt);
  ASSERT_TRUE(notes_window_set(app, true));
  notes_window_protect(app, true);
  EXPECT_TRUE(t.windows.state("notes")->content_protected);
}

}  // namespace
}  // namespace tavro::app::core
