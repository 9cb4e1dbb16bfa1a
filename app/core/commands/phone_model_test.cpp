#include "core/commands/phone_model.h"

#include <limits>

#include <gtest/gtest.h>

#include "settings/file.h"

namespace tavro::app::core {
namespace {

using nlohmann::json;

settings::Settings with_recognizer(std::string text) {
  settings::Settings s = settings::settings_default();
  s.phone_recognizer = std::move(text);
  return s;
}

TEST(PhoneModelStateRead, EachKeyTakesItsValueOnlyWhenItsTypeFits) {
  struct Case {
    const char* what;
    json platform;
    PhoneModelState want;
  };
  const Case cases[] = {
      {"the desktop: no object", nullptr, {}},
      {"not an object", json::array({"downloading"}), {}},
      {"every key",
       {{"state", "downloading"},
        {"capable", true},
        {"ready", true},
        {"progress", 0.25},
        {"reason", "network"},
        {"active", true}},
       {"downloading", "network", 0.25, true, true, true}},
      {"wrong types",
       {{"state", 3}, {"capable", "yes"}, {"ready", 1}, {"progress", "0.5"}, {"reason", false}, {"active", nullptr}},
       {}},
      {"an integer progress past 1", {{"progress", 7}}, {.progress = 1}},
      {"an unsigned progress of 1", {{"progress", 1u}}, {.progress = 1}},
      {"a negative progress", {{"progress", -0.5}}, {.progress = 0}},
      {"a NaN progress", {{"progress", std::numeric_limits<double>::quiet_NaN()}}, {.progress = 0}},
  };
  for (const Case& c : cases) {
    const PhoneModelState got = phone_model_state_read(c.platform);
    EXPECT_EQ(got.state, c.want.state) << c.what;
    EXPECT_EQ(got.reason, c.want.reason) << c.what;
    EXPECT_EQ(got.progress, c.want.progress) << c.what;
    EXPECT_EQ(got.capable, c.want.capable) << c.what;
    EXPECT_EQ(got.ready, c.want.ready) << c.what;
    EXPECT_EQ(got.active, c.want.active) << c.what;
  }
}

TEST(PhoneRecognizerChoice, TrimsUnicodeBlanksAndLowersAscii) {
  const std::pair<const char*, std::string_view> cases[] = {
      {"", "auto"},
      {"  ", "auto"},
      {"AUTO", "auto"},
      {" CoreML ", "coreml"},
      {"\u3000coreml\u00a0", "coreml"},
      {"Parakeet", "parakeet"},
      {"whisper\n", "whisper"},
      {"System", "system"},
      {"foo bar", "system"},
      {"core ml", "system"},
      {"ＣＯＲＥＭＬ", "system"},
  };
  for (const auto& [text, word] : cases) {
    EXPECT_EQ(phone_recognizer_word(phone_recognizer_choice(text)), word) << '"' << text << '"';
  }
}

TEST(PhoneModelLanguage, OnlyTheModelsTwoLetterLanguagesAreSupported) {
  const std::pair<const char*, bool> cases[] = {
      {"en-US", true},  {"ZH_Hans", true}, {"ko", true},         {"Es", true}, {"ja-JP-x", true},
      {"pt-BR", false}, {"eng", false},    {"", false},          {"e", false}, {"-en", false},
      {"fr", false},    {"en_", true},     {"e\xc3\xa9", false},
  };
  for (const auto& [code, supported] : cases) EXPECT_EQ(phone_model_language_supported(code), supported) << code;
}

TEST(PhoneModelStatus, TheDesktopsStateWithAndWithoutALiveSession) {
  struct Case {
    const char* recognizer;
    bool live;
    const char* mode;
    const char* in_use;
  };
  const Case cases[] = {
      {"", false, "auto", "system"},           {"", true, "auto", "system"},
      {" CoreML ", false, "coreml", "coreml"}, {" CoreML ", true, "coreml", "system"},
      {"System", false, "system", "system"},   {"foo bar", false, "system", "system"},
      {"whisper", false, "whisper", "system"}, {"parakeet", false, "parakeet", "system"},
  };
  for (const Case& c : cases) {
    const json got = phone_model_status(with_recognizer(c.recognizer), phone_model_state_read(), c.live);
    const json want = {{"state", "unsupported"},     {"progress", 0.0},   {"reason", ""},
                       {"capable", false},           {"mode", c.mode},    {"in_use", c.in_use},
                       {"language_supported", true}, {"cellular", false}, {"size_mb", 612}};
    EXPECT_EQ(got, want) << c.recognizer << (c.live ? " live" : "");
  }
}

TEST(PhoneModelStatus, InUseFollowsTheSessionOrTheChoiceAndTheModel) {
  struct Case {
    const char* what;
    const char* recognizer;
    PhoneModelState state;
    bool live;
    const char* in_use;
  };
  const PhoneModelState on_device{.state = "ready", .capable = true, .ready = true};
  const PhoneModelState running{.state = "ready", .capable = true, .ready = true, .active = true};
  const Case cases[] = {
      {"auto, capable and ready", "auto", on_device, false, "coreml"},
      {"auto, capable, not ready", "auto", {.state = "absent", .capable = true}, false, "system"},
      {"auto, ready, not capable", "auto", {.state = "ready", .ready = true}, false, "system"},
      {"system with the model ready", "system", on_device, false, "system"},
      {"live with the model active", "system", running, true, "coreml"},
      {"live with the model not active", "coreml", on_device, true, "system"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(phone_model_status(with_recognizer(c.recognizer), c.state, c.live)["in_use"], c.in_use) << c.what;
  }
}

TEST(PhoneModelStatus, TheCellularFlagAndTheSpokenLanguageFollowTheSettings) {
  const PhoneModelState on_device{.state = "ready", .capable = true, .ready = true};
  settings::Settings s = with_recognizer("auto");
  s.phone_model_cellular = true;
  const json english = phone_model_status(s, on_device, false);
  EXPECT_EQ(english["language_supported"], true);
  EXPECT_EQ(english["in_use"], "coreml");
  EXPECT_EQ(english["cellular"], true);
}

TEST(PhoneModelLog, TheRuleDecidesWhenTheLineIsWritten) {
  using C = PhoneRecognizerChoice;
  struct Case {
    const char* what;
    PhoneModelState state;
    C choice;
    bool asked;
    bool written;
  };
  const PhoneModelState desktop;
  const PhoneModelState downloading{.state = "downloading", .progress = 0.5, .capable = true};
  const PhoneModelState waiting{.state = "waiting_wifi", .capable = true};
  const PhoneModelState absent{.state = "absent", .capable = true};
  const PhoneModelState failed{.state = "failed", .reason = "space", .capable = true};
  const PhoneModelState ready{.state = "ready", .capable = true, .ready = true};
  const PhoneModelState busy_not_capable{.state = "downloading"};
  const Case cases[] = {
      {"the desktop, asked", desktop, C::Auto, true, false},
      {"the desktop, not asked", desktop, C::Coreml, false, false},
      {"asked, capable, absent", absent, C::System, true, true},
      {"asked, capable, ready", ready, C::Auto, true, false},
      {"asked, capable, downloading", downloading, C::System, true, true},
      {"asked, not capable, busy", busy_not_capable, C::System, true, true},
      {"asked, not capable, idle", PhoneModelState{.state = "absent"}, C::Auto, true, false},
      {"not asked, auto, absent", absent, C::Auto, false, true},
      {"not asked, coreml, failed", failed, C::Coreml, false, true},
      {"not asked, coreml, ready", ready, C::Coreml, false, false},
      {"not asked, auto, absent but not capable", PhoneModelState{.state = "absent"}, C::Auto, false, false},
      {"not asked, system, absent", absent, C::System, false, false},
      {"not asked, whisper, waiting", waiting, C::Whisper, false, true},
      {"not asked, parakeet, downloading", downloading, C::Parakeet, false, true},
  };
  for (const Case& c : cases) EXPECT_EQ(phone_model_log_wanted(c.state, c.choice, c.asked), c.written) << c.what;
}

TEST(PhoneModelLog, TheLineGoesToStandardErrorOnlyWhenWanted) {
  settings::Settings s = with_recognizer("auto");
  s.phone_model_cellular = true;
  ::testing::internal::CaptureStderr();
  phone_model_log_state(s, true, PhoneModelState{.state = "waiting_wifi", .capable = true});
  phone_model_log_state(s, false, PhoneModelState{.state = "absent", .capable = true});
  phone_model_log_state(s, true);  // the desktop's state
  phone_model_log_state(s, false);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "tavro: phone recognizer model download state=waiting_wifi asked=true cellular=true\n"
            "tavro: phone recognizer model download state=absent asked=false cellular=true\n");
}

}  // namespace
}  // namespace tavro::app::core
