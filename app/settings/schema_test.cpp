#include "settings/schema.h"

#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "settings/apply.h"
#include "settings/record.h"
#include "test_paths.h"

namespace tavro::app::settings {
namespace {

using nlohmann::json;

TEST(SettingsSchema, DescribesEveryKeyInStoredOrderWithItsDefault) {
  const auto schema = settings_schema();
  const json defaults = settings_to_json(settings_default());
  const auto keys = settings_keys();
  ASSERT_EQ(schema.size(), keys.size());
  std::size_t i = 0;
  for (const auto& [key, entry] : schema.items()) {
    EXPECT_EQ(key, keys[i++]);
    EXPECT_EQ(json(entry.at("default")), defaults.at(key)) << key;
    EXPECT_EQ(entry.at("applies"), is_live_key(key) ? "live" : "restart") << key;
  }
}

TEST(SettingsSchema, NamesTypesAndTheSliderRanges) {
  const auto schema = settings_schema();
  const std::pair<const char*, const char*> types[] = {
      {"smart_turn", R"({"type": "bool", "default": true, "applies": "restart"})"},
      {"caption_size", R"({"type": "u32", "default": 30, "applies": "live", "min": 20, "max": 44})"},
      {"window_opacity", R"({"type": "number", "default": 1.0, "applies": "live", "min": 0.3, "max": 1.0})"},
      {"whisper_rate", R"({"type": "number", "default": 1.2, "applies": "restart", "min": 0.8, "max": 2.0})"},
      {"caption_window", R"({"type": "geometry", "default": null, "applies": "live"})"},
      {"term_packs", R"({"type": "list", "default": ["business", "idioms", "ko-slang"], "applies": "restart"})"},
      {"participants", R"({"type": "u64", "default": 0, "applies": "restart"})"},
      {"prepare_at_open", R"({"type": "optional_bool", "default": null, "applies": "live"})"},
  };
  for (const auto& [key, want] : types) EXPECT_EQ(json(schema.at(key)), json::parse(want)) << key;
  // Whole-number ranges are written as integers.
  EXPECT_TRUE(schema.at("caption_size").at("min").is_number_integer());
  EXPECT_THAT(settings_schema_text(), ::testing::EndsWith("}\n"));
}

TEST(SettingsSchema, IsTheGoldenFileThePagesTestsRead) {
  // The pages' node tests read this copy; a change of the table shows here first.
  std::ifstream in(std::string(TAVRO_SETTINGS_TESTDATA) + "/settings-schema.json", std::ios::binary);
  std::stringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(settings_schema_text(), golden.str());
}

}  // namespace
}  // namespace tavro::app::settings
