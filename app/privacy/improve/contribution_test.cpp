#include "privacy/improve/contribution.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/json.h"

namespace tavro::app::privacy {
namespace {

using nlohmann::json;

core::Contribution full_line(std::optional<std::string> correction = "Hello") {
  return {.source = "안녕",
          .translation = "Hi",
          .correction = std::move(correction),
          .pair = "ko-en",
          .app_version = "0.1.6",
          .model_id = "base"};
}

TEST(Contribution, ThePageGetsTheFieldOrderAndTheUploadTheByteOrder) {
  const std::vector<core::Contribution> lines = {full_line(), full_line(std::nullopt)};
  EXPECT_EQ(contributions_to_json(lines).dump(),
            R"([{"source":"안녕","translation":"Hi","correction":"Hello","pair":"ko-en","app_version":"0.1.6",)"
            R"("model_id":"base"},{"source":"안녕","translation":"Hi","pair":"ko-en","app_version":"0.1.6",)"
            R"("model_id":"base"}])");
  EXPECT_EQ(base::dump_json(contribution_to_value(full_line())),
            R"({"app_version":"0.1.6","correction":"Hello","model_id":"base","pair":"ko-en","source":"안녕",)"
            R"("translation":"Hi"})");
  EXPECT_FALSE(contribution_to_value(full_line(std::nullopt)).contains("correction"));
}

TEST(Contribution, ReadsAnObjectOrASixElementArrayAndRefusesTheRest) {
  struct Case {
    const char* what;
    json value;
    std::optional<core::Contribution> read;
    std::string error;
  };
  const json object = {{"source", "안녕"}, {"translation", "Hi"},    {"correction", "Hello"},
                       {"pair", "ko-en"},  {"app_version", "0.1.6"}, {"model_id", "base"}};
  json without = object;
  without.erase("correction");
  json null_correction = object;
  null_correction["correction"] = nullptr;
  json without_pair = object;
  without_pair.erase("pair");
  json wrong_type = object;
  wrong_type["source"] = 1;
  json wrong_correction = object;
  wrong_correction["correction"] = json::array();
  const std::vector<Case> cases = {
      {"an object", object, full_line(), ""},
      {"an object without a correction", without, full_line(std::nullopt), ""},
      {"a null correction", null_correction, full_line(std::nullopt), ""},
      {"six elements", json::array({"안녕", "Hi", "Hello", "ko-en", "0.1.6", "base"}), full_line(), ""},
      {"six with a null third", json::array({"안녕", "Hi", nullptr, "ko-en", "0.1.6", "base"}), full_line(std::nullopt),
       ""},
      {"five elements", json::array({"안녕", "Hi", "ko-en", "0.1.6", "base"}), std::nullopt,
       "invalid length 5, expected struct Contribution with 6 elements"},
      {"seven elements", json::array({"a", "b", nullptr, "c", "d", "e", "f"}), std::nullopt,
       "invalid length 7, expected struct Contribution with 6 elements"},
      {"a missing member", without_pair, std::nullopt, "missing field `pair`"},
      {"a number for a text", wrong_type, std::nullopt, "invalid type: integer `1`, expected a string"},
      {"a list for the correction", wrong_correction, std::nullopt, "invalid type: sequence, expected a string"},
      {"an array element of the wrong type", json::array({"a", "b", nullptr, true, "d", "e"}), std::nullopt,
       "invalid type: boolean `true`, expected a string"},
      {"a text", "line", std::nullopt, R"(invalid type: string "line", expected struct Contribution)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto read = contribution_from_json(c.value);
    if (c.read) {
      ASSERT_TRUE(read) << read.error().message;
      EXPECT_EQ(*read, *c.read);
    } else {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().kind, ErrorKind::InvalidInput);
      EXPECT_EQ(read.error().message, c.error);
    }
  }
}

core::Candidate candidate(std::string source, std::string translation, std::optional<std::string> correction) {
  return {.source = std::move(source),
          .translation = std::move(translation),
          .source_language = "ko",
          .target_language = "en",
          .correction = std::move(correction),
          .model_id = "tavro"};
}

TEST(ImprovePreview, MasksEachTextAndLeavesOutBlankLinesAndCorrections) {
  const std::vector<core::Candidate> waiting = {
      candidate("김민지 씨 010-1234-5678", "Ms Kim Minji at 010-1234-5678", "  "),
      candidate("  ", "blank source", "x"),
      candidate("회의", "I met Zorvan", "I met Ketil at 3"),
      candidate("회의 ", "meeting", std::nullopt),
  };
  const MaskOptions options{.terms = mask_terms("Kim Minji = 김민지", {}), .masking = true};
  const std::vector<core::Contribution> lines = improve_preview_lines(waiting, options, "0.1.6");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (core::Contribution{.source = "[name] 씨 [number]",
                                          .translation = "Ms [name] at [number]",
                                          .correction = std::nullopt,
                                          .pair = "ko-en",
                                          .app_version = "0.1.6",
                                          .model_id = "tavro"}));
  EXPECT_EQ(lines[1].translation, "I met [name]");
  EXPECT_EQ(lines[1].correction, "I met [name] at [number]");
  EXPECT_EQ(lines[2].source, "회의 ");  // untrimmed
  EXPECT_EQ(lines[2].correction, std::nullopt);

  const std::vector<core::Contribution> plain =
      improve_preview_lines(waiting, {.terms = options.terms, .masking = false}, "0.1.6");
  ASSERT_EQ(plain.size(), 3u);
  EXPECT_EQ(plain[0].translation, "Ms Kim Minji at 010-1234-5678");
}

}  // namespace
}  // namespace tavro::app::privacy
