#include "context/jargon/term_meanings.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "context/context_commands.h"
#include "context/jargon/jargon_list.h"
#include "core/app.h"
#include "core/commands/dispatch.h"
#include "core/testing/test_app.h"

namespace tavro::app::context::jargon {
namespace {
using nlohmann::json;

constexpr std::string_view kKpiEnglish =
    "Key performance indicator: a number a team tracks to see if it is reaching a goal.";

TEST(TermMeanings, EveryTermInTheLanguageOrElseEnglish) {
  struct Case {
    std::string lang;
    std::string kpi;
  };
  const std::vector<Case> cases = {
      {"ko", "핵심 성과 지표예요. 목표에 다가가고 있는지 보려고 팀이 챙기는 숫자예요."},
      {"en", std::string(kKpiEnglish)},
      {"fr", std::string(kKpiEnglish)},
      {"EN", std::string(kKpiEnglish)},
      {"", std::string(kKpiEnglish)},
  };
  for (const Case& c : cases) {
    const json meanings = term_meanings(c.lang);
    ASSERT_TRUE(meanings.is_object()) << c.lang;
    EXPECT_EQ(meanings.size(), 181u) << c.lang;
    EXPECT_EQ(meanings.value("KPI", ""), c.kpi) << c.lang;
  }
  for (const std::string lang : {"ja", "zh", "es"}) {
    const json meanings = term_meanings(lang);
    EXPECT_EQ(meanings.size(), 181u) << lang;
    for (const JargonListEntry& entry : jargon_list_read(lang))
      EXPECT_EQ(meanings.value(entry.term, ""), entry.meaning);
  }
}

TEST(TermMeanings, KeysInByteOrder) {
  std::vector<std::string> keys;
  const json meanings = term_meanings("ko");
  for (const auto& [key, value] : meanings.items()) keys.push_back(key);
  ASSERT_EQ(keys.size(), 181u);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 4),
            (std::vector<std::string>{"3PL", "5S", "8D", "ACV"}));
  EXPECT_LT(std::ranges::find(keys, "YoY"), std::ranges::find(keys, "accrual")) << "upper case before lower case";
  EXPECT_EQ(keys.back(), "품의") << "the Korean terms come last";
  EXPECT_EQ(std::vector<std::string>(keys.end() - 8, keys.end()),
            (std::vector<std::string>{"결재", "고도화", "내재화", "손익분기", "온보딩", "이관", "전결", "품의"}));
}

TEST(TermMeanings, TheCommandAnswersTheMapOfItsLanguage) {
  core::testing::TestApp t;
  core::App& app = t.make_with(settings::settings_default());
  core::CommandHandlers handlers;
  ASSERT_TRUE(context_commands_add(handlers));
  std::vector<Result<json>> got;
  core::InvokeReply reply("term_meanings", [&](Result<json> answer) { got.push_back(std::move(answer)); });
  ASSERT_TRUE(core::dispatch_command(
      app, core::InvokeCall{"term_meanings", core::CallArguments{json{{"lang", "ko"}}}, "captions", reply}, handlers));
  ASSERT_EQ(got.size(), 1u);
  ASSERT_TRUE(got[0]) << got[0].error().message;
  EXPECT_EQ(*got[0], term_meanings("ko"));
}

}  // namespace
}  // namespace tavro::app::context::jargon
