#include "settings/derived/speed.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::app::settings {
namespace {

using engine::SpeedTier;
using nlohmann::json;

Settings translating() {
  Settings settings = settings_default();
  settings.llama_server = " /opt/llama/llama-server ";
  settings.translation_model = "/models/translate.gguf";
  settings.translation_gpu = "RTX\t";
  return settings;
}

// apply: the settings after a speed reading's patch, as the apply path would store them.
Settings apply_reading(Settings settings, const SpeedReading& reading) {
  settings.speed_tier = reading.patch.at("speed_tier").get<std::string>();
  settings.speed_measured_for = reading.patch.at("speed_measured_for").get<std::string>();
  settings.speed_readings = reading.patch.at("speed_readings").get<std::vector<std::string>>();
  return settings;
}

TEST(SpeedClasses, ExactWordsOnlyInTheirOrder) {
  struct Case {
    std::vector<std::string> readings;
    std::vector<SpeedTier> tiers;
  };
  const Case cases[] = {
      {{"slow", "fast", "real-time"}, {SpeedTier::Slow, SpeedTier::RealTime}},
      {{"Slow", "REAL-TIME", " delayed", "delayed "}, {}},
      {{"delayed", "delayed", "slow"}, {SpeedTier::Delayed, SpeedTier::Delayed, SpeedTier::Slow}},
      {{}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(speed_classes(c.readings), c.tiers) << ::testing::PrintToString(c.readings);
}

TEST(SpeedReadings, TheKeyNamesWhatTheReadingWasTakenWith) {
  EXPECT_EQ(speed_key(translating()), "tiers-3|/opt/llama/llama-server|/models/translate.gguf|RTX");
  EXPECT_EQ(speed_key(settings_default()), "tiers-3|||");
}

TEST(SpeedReadings, ReadingsDecideOnceTheyAgreeOrAreFastOrMany) {
  struct Case {
    std::vector<SpeedTier> readings;
    std::optional<SpeedTier> decided;
    std::vector<std::string> kept;  // while undecided
  };
  const Case cases[] = {
      {{SpeedTier::Slow}, std::nullopt, {"slow"}},
      {{SpeedTier::Slow, SpeedTier::Slow}, SpeedTier::Slow, {}},
      {{SpeedTier::RealTime}, SpeedTier::RealTime, {}},
      {{SpeedTier::Slow, SpeedTier::Delayed}, std::nullopt, {"slow", "delayed"}},
      {{SpeedTier::Slow, SpeedTier::Delayed, SpeedTier::Slow}, SpeedTier::Delayed, {}},
      {{SpeedTier::Delayed, SpeedTier::Slow, SpeedTier::RealTime}, SpeedTier::RealTime, {}},
  };
  for (const Case& c : cases) {
    Settings settings = translating();
    SpeedReading reading;
    for (SpeedTier tier : c.readings) {
      reading = speed_reading_patch(settings, tier);
      settings = apply_reading(settings, reading);
    }
    SCOPED_TRACE(reading.patch.dump());
    EXPECT_EQ(reading.decided, c.decided);
    EXPECT_EQ(settings.speed_tier, c.decided ? std::string(engine::speed_tier_name(*c.decided)) : "");
    EXPECT_EQ(settings.speed_readings, c.kept);
    EXPECT_EQ(settings.speed_measured_for, speed_key(translating()));
    EXPECT_EQ(current_speed_tier(settings), c.decided);
  }
}

TEST(SpeedReadings, AReadingTakenWithAnotherModelIsNoLongerCurrent) {
  Settings settings = apply_reading(translating(), speed_reading_patch(translating(), SpeedTier::Slow));
  settings.translation_model = "/models/other.gguf";
  EXPECT_FALSE(speed_reading_current(settings));
  const SpeedReading reading = speed_reading_patch(settings, SpeedTier::Slow);
  EXPECT_FALSE(reading.decided);  // a fresh list: the earlier "slow" does not count
  EXPECT_EQ(reading.patch, (json{{"speed_tier", ""},
                                 {"speed_measured_for", "tiers-3|/opt/llama/llama-server|/models/other.gguf|RTX"},
                                 {"speed_readings", {"slow"}}}));

  Settings stored = translating();
  stored.speed_readings = {"slow", "fast"};  // an unknown word is dropped
  stored.speed_measured_for = speed_key(stored);
  EXPECT_EQ(speed_reading_patch(stored, SpeedTier::Delayed).patch["speed_readings"], (json{"slow", "delayed"}));
}

TEST(SpeedReadings, AnOldRealTimeReadingStaysCurrent) {
  Settings settings = translating();
  settings.speed_measured_for = "tiers-2|/opt/llama/llama-server|/models/translate.gguf|RTX";
  settings.speed_tier = "real-time";
  EXPECT_TRUE(speed_reading_current(settings));
  settings.speed_tier = "slow";
  EXPECT_FALSE(speed_reading_current(settings));
}

TEST(SpeedAdvice, BoostAndNotesFollowTheCurrentTierAndThePolicy) {
  struct Case {
    std::string tier;
    bool current;
    std::string_view advice;
    bool notes_slow;
  };
  const Case cases[] = {
      {"slow", true, "recommended", true},      {"delayed", true, "optional", false},
      {"real-time", true, "not_needed", false}, {"fast", true, "unmeasured", false},
      {"", true, "unmeasured", false},          {"slow", false, "unmeasured", false},
  };
  for (const Case& c : cases) {
    Settings settings = translating();
    settings.speed_tier = c.tier;
    settings.speed_measured_for = c.current ? speed_key(settings) : "tiers-3|old";
    SCOPED_TRACE(c.tier + (c.current ? " current" : " old"));
    EXPECT_EQ(boost_advice(settings, Policy{}), c.advice);
    EXPECT_EQ(boost_advice(settings, Policy{.offline = true}), "forbidden");
    EXPECT_EQ(boost_advice(settings, Policy{.disable_cloud = true}), "forbidden");
    EXPECT_EQ(notes_slow(settings), c.notes_slow);
    settings.caption_language = "same";
    EXPECT_FALSE(notes_slow(settings));
  }
}

TEST(SpeedAdvice, ASessionMeasuresUntilATierIsKnownAndStopsDraftingWhenSlow) {
  struct Case {
    std::string tier;
    std::string caption_language;
    SessionSpeed speed;
  };
  const Case cases[] = {
      {"", "translated", {.tier = std::nullopt, .measure = true, .fast_enough = true, .translate_live = true}},
      {"", "same", {.tier = std::nullopt, .measure = false, .fast_enough = true, .translate_live = false}},
      {"slow",
       "translated",
       {.tier = SpeedTier::Slow, .measure = false, .fast_enough = false, .translate_live = false}},
      {"delayed",
       "translated",
       {.tier = SpeedTier::Delayed, .measure = false, .fast_enough = true, .translate_live = true}},
  };
  for (const Case& c : cases) {
    Settings settings = translating();
    settings.speed_tier = c.tier;
    settings.speed_measured_for = speed_key(settings);
    settings.caption_language = c.caption_language;
    EXPECT_EQ(session_speed(settings), c.speed) << c.tier << " " << c.caption_language;
  }
}

}  // namespace
}  // namespace tavro::app::settings
