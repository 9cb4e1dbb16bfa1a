// The table of glossary-text cases the settings pages' reader is checked against too
// (testdata/user_text_cases.json): both readers must give the same entries for every case.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/files.h"
#include "test_paths.h"
#include "translate/glossary/glossary_text.h"

namespace tavro::translate {
namespace {

// The page keeps an entry's other spellings in one list, known mishearings marked with "~"; the table lists
// the written forms first.
nlohmann::json as_table(const GlossaryEntry& e) {
  nlohmann::json also = nlohmann::json::array();
  for (const std::string& v : e.variants) also.push_back(v);
  for (const std::string& h : e.heard_as) also.push_back("~" + h);
  return {{"source", e.source}, {"target", e.target}, {"note", e.note}, {"also", also}};
}

TEST(UserTextCases, TheEngineReadsTheSharedTable) {
  auto text = base::read_file(TAVRO_GLOSSARY_TEXT_CASES, 1 << 20);
  ASSERT_TRUE(text.has_value()) << text.error().message;
  const nlohmann::json cases = nlohmann::json::parse(*text);
  ASSERT_GE(cases.size(), 10u);
  for (const nlohmann::json& c : cases) {
    nlohmann::json got = nlohmann::json::array();
    for (const GlossaryEntry& e : user_entries(c.at("text").get<std::string>())) got.push_back(as_table(e));
    EXPECT_EQ(got, c.at("entries")) << c.at("what").get<std::string>();
  }
}

}  // namespace
}  // namespace tavro::translate
