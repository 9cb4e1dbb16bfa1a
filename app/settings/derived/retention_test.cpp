/*
 * Runs a table of stored texts through notes_keep_days, pairing each with the days expected or
 * none.
 */
#include "settings/derived/retention.h"

#include <string>

#include <gtest/gtest.h>

namespace tavro::app::settings {
namespace {

TEST(NotesKeepDays, OnlyAWholePositiveNumberOfDaysLimitsTheSavedNotes) {
  // The two values around 4294967295 pin the upper limit, and the twenty nines show that a much
  // longer number is refused rather than wrapped. "+" and "++3" show that one sign is dropped and
  // digits must follow.
  const std::pair<std::string, std::optional<std::uint32_t>> cases[] = {
      {"30", 30},
      {"+30", 30},
      {" 30 ", 30},
      {"\t7\n", 7},
      {"007", 7},
      {"4294967295", 4294967295u},
      {"0", std::nullopt},
      {"+0", std::nullopt},
      {"-30", std::nullopt},
      {"4294967296", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"forever", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"3 0", std::nullopt},
      {"++3", std::nullopt},
      {"30d", std::nullopt},
      {"３０", std::nullopt},  // full-width digits are no decimal number here
  };
  for (const auto& [text, expected] : cases) {
    Settings settings = settings_default();
    settings.notes_keep = text;
    EXPECT_EQ(notes_keep_days(settings), expected) << "'" << text << "'";
  }
}

}  // namespace
}  // namespace tavro::app::settings
