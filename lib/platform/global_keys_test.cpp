#include "platform/global_keys.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/fake/fake_global_keys.h"

namespace tavro::platform {
namespace {

TEST(AcceleratorParse, TheFormsTheSettingsHold) {
  struct Case {
    std::string_view text;
    std::uint8_t modifiers;
    std::string_view key;
  };
  for (const Case& c : {Case{"CommandOrControl+Shift+9", kModControl | kModShift, "9"},
                        Case{"CommandOrControl+Alt+KeyK", kModControl | kModAlt, "K"},
                        Case{"ctrl+shift+space", kModControl | kModShift, "Space"},
                        Case{"CmdOrCtrl+Shift+Period", kModControl | kModShift, "Period"},
                        Case{"Control+Shift+Slash", kModControl | kModShift, "Slash"}, Case{"Alt+t", kModAlt, "T"},
                        Case{"Super+Digit0", kModSuper, "0"}, Case{"F7", 0, "F7"}, Case{"Alt+f4", kModAlt, "F4"},
                        Case{"Control+F24", kModControl, "F24"}, Case{"Shift+/", kModShift, "Slash"}, Case{"H", 0, "H"},
                        Case{"Escape", 0, "Escape"}, Case{"enter", 0, "Enter"}, Case{"TAB", 0, "Tab"},
                        Case{"Shift+Tab", kModShift, "Tab"}}) {
    auto parsed = accelerator_parse(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(parsed->modifiers, c.modifiers) << c.text;
    EXPECT_EQ(parsed->key, c.key) << c.text;
  }
  EXPECT_EQ(accelerator_parse("CommandOrControl+Shift+9"), accelerator_parse("Ctrl+Shift+9"));
  EXPECT_EQ(accelerator_text(*accelerator_parse("CommandOrControl+Alt+Shift+KeyK")), "Control+Shift+Alt+K");
}

TEST(AcceleratorParse, EveryKeyCodeTheSettingsPageStores) {
  for (std::string_view key : {"Comma",        "Backslash",     "Semicolon",   "Quote",          "BracketLeft",
                               "BracketRight", "Minus",         "Equal",       "Backquote",      "ArrowUp",
                               "ArrowDown",    "ArrowLeft",     "ArrowRight",  "Backspace",      "Delete",
                               "Insert",       "Home",          "End",         "PageUp",         "PageDown",
                               "PrintScreen",  "Pause",         "NumpadAdd",   "NumpadSubtract", "NumpadMultiply",
                               "NumpadDivide", "NumpadDecimal", "NumpadEnter", "Numpad0",        "Numpad5",
                               "Numpad9",      "F13",           "F24"}) {
    const std::string text = "CommandOrControl+Alt+" + std::string(key);
    auto parsed = accelerator_parse(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_EQ(parsed->modifiers, kModControl | kModAlt) << text;
    EXPECT_EQ(parsed->key, key) << text;
    // The canonical text reads back to the same pair, whatever the case it came in.
    EXPECT_EQ(accelerator_parse(accelerator_text(*parsed)), parsed) << text;
  }
  EXPECT_EQ(accelerator_parse("ctrl+alt+arrowup"), accelerator_parse("Control+Alt+ArrowUp"));
  EXPECT_EQ(accelerator_parse("Alt+Control+numpad5"), accelerator_parse("CommandOrControl+Alt+Numpad5"));
}

TEST(AcceleratorParse, TheIndicatorKeysAreWrittenBackAsTheyParse) {
  for (std::string_view text : {"Escape", "Enter", "Tab", "Control+Alt+Enter"}) {
    auto parsed = accelerator_parse(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_EQ(accelerator_text(*parsed), text);
    EXPECT_EQ(accelerator_parse(accelerator_text(*parsed)), parsed) << text;
  }
}

TEST(AcceleratorParse, AnythingElseIsInvalid) {
  for (std::string_view text : {"",
                                "Ctrl+",
                                "+9",
                                "Ctrl+Shift",
                                "Ctrl+Ctrl+9",
                                "Ctrl+Banana",
                                "Ctrl+F0",
                                "Ctrl+F25",
                                "Ctrl+F07",
                                "Ctrl+Fx",
                                "Hyper+9",
                                "Ctrl+Shift+99",
                                "Ctrl++9",
                                "Ctrl+KeyKK",
                                "Ctrl+Key1",
                                "Esc",
                                "Return",
                                "Escape+Tab",
                                "+",
                                "++",
                                "Ctrl+Alt+Ctrl+K",
                                "Ctrl+Alt+Numpad",
                                "Ctrl+Alt+Numpad10",
                                "Ctrl+Alt+NumpadX",
                                "Ctrl+Alt+Arrow",
                                "Ctrl+Alt+Fn",
                                "Ctrl+\xff\xfe",
                                "Ctrl+Alt+K\xc3",
                                "\xe2\x8c\x98+K"}) {
    auto parsed = accelerator_parse(text);
    ASSERT_FALSE(parsed) << text;
    EXPECT_EQ(parsed.error().kind, ErrorKind::InvalidInput) << text;
  }
  const std::string long_text = "Ctrl+Alt+" + std::string(1000, 'K');
  EXPECT_FALSE(accelerator_parse(long_text));
  EXPECT_FALSE(accelerator_parse(std::string(1000, '+')));
}

TEST(FakeGlobalKeys, OnlyGrabbedCombinationsReachTheHandlerAndAHeldOneIsBusy) {
  std::vector<KeyAccelerator> pressed;
  std::vector<bool> released;
  FakeGlobalKeys keys([&](const KeyAccelerator& a, bool up) {
    pressed.push_back(a);
    released.push_back(up);
  });
  const KeyAccelerator listen = *accelerator_parse("Ctrl+Shift+9");
  const KeyAccelerator taken = *accelerator_parse("Ctrl+Shift+8");
  keys.held_elsewhere(taken);
  ASSERT_TRUE(keys.grab(listen));
  auto refused = keys.grab(taken);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, kKeyBusy);
  EXPECT_TRUE(keys.press(listen));
  EXPECT_TRUE(keys.release_key(listen));
  EXPECT_FALSE(keys.press(taken));
  EXPECT_FALSE(keys.release_key(taken));
  keys.release(listen);
  EXPECT_FALSE(keys.press(listen));
  EXPECT_FALSE(keys.release_key(listen));
  ASSERT_EQ(pressed.size(), 2u);
  EXPECT_EQ(pressed[0], listen);
  EXPECT_EQ(pressed[1], listen);
  EXPECT_EQ(released, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace tavro::platform
