#include "os/usage/usage_file.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"

namespace tavro::app::os {
namespace {

using base::testing::read_text;
using base::testing::TempFolder;
using base::testing::write_text;

core::UsageDay full_record() {
  return {.day = 20'500,
          .pair_seconds = {{"ko-en", 29}, {"en-ko", 1829}},
          .crashes = 3,
          .waiting = core::UsageWaiting{
              .summary = {.id = "00ff", .platform = "linux", .pairs = {{"en-ja", 7}, {"de-fr", 2}}, .crashes = 1},
              .tries = 2}};
}

bool same(const core::UsageDay& a, const core::UsageDay& b) {
  return a.day == b.day && a.pair_seconds == b.pair_seconds && a.crashes == b.crashes && a.waiting == b.waiting;
}

TEST(UsageFileTest, WritesCompactJsonInItsMemberOrder) {
  EXPECT_EQ(usage_day_text(full_record()),
            R"({"day":20500,"seconds":{"en-ko":1829,"ko-en":29},"crashes":3,"waiting":{"summary":{"id":"00ff",)"
            R"("platform":"linux","pairs":[{"pair":"en-ja","minutes":7},{"pair":"de-fr","minutes":2}],"crashes":1},)"
            R"("tries":2}})");
  EXPECT_EQ(usage_day_text({}), R"({"day":0,"seconds":{},"crashes":0,"waiting":null})");
}

TEST(UsageFileTest, ReadsBackWhatItWrote) {
  for (const core::UsageDay& record : {full_record(), core::UsageDay{}}) {
    const auto back = usage_day_parse(usage_day_text(record));
    ASSERT_TRUE(back);
    EXPECT_TRUE(same(*back, record));
  }
}

struct ParseCase {
  std::string name;
  std::string text;
  bool readable;
};

TEST(UsageFileTest, ReadsOnlyWholeRecords) {
  const std::string summary = R"({"id":"ab","platform":"linux","pairs":[{"pair":"en-ko","minutes":3}],"crashes":0})";
  const std::vector<ParseCase> cases = {
      {"empty object", "{}", true},
      {"white space around", " \n{\"day\":1}\n ", true},
      {"unknown member at the top", R"({"day":1,"extra":[1,{"x":2}]})", true},
      {"unknown member in waiting", R"({"waiting":{"summary":)" + summary + R"(,"tries":1,"more":true}})", true},
      {"waiting null", R"({"waiting":null})", true},
      {"key repeated in seconds", R"({"seconds":{"en-ko":5,"en-ko":9}})", true},
      {"unknown member in the summary",
       R"({"waiting":{"summary":{"id":"ab","platform":"linux","pairs":[],"crashes":0,"user":"x"},"tries":1}})", false},
      {"unknown member in a pair",
       R"({"waiting":{"summary":{"id":"ab","platform":"linux","pairs":[{"pair":"en-ko","minutes":3,"x":1}],)"
       R"("crashes":0},"tries":1}})",
       false},
      {"summary member missing", R"({"waiting":{"summary":{"id":"ab","platform":"linux","pairs":[]},"tries":1}})",
       false},
      {"pair member missing",
       R"({"waiting":{"summary":{"id":"ab","platform":"linux","pairs":[{"pair":"en-ko"}],"crashes":0},"tries":1}})",
       false},
      {"tries missing", R"({"waiting":{"summary":)" + summary + "}}", false},
      {"summary missing", R"({"waiting":{"tries":1}})", false},
      {"day twice", R"({"day":1,"day":2})", false},
      {"tries twice", R"({"waiting":{"summary":)" + summary + R"(,"tries":1,"tries":2}})", false},
      {"id twice",
       R"({"waiting":{"summary":{"id":"ab","id":"cd","platform":"linux","pairs":[],"crashes":0},"tries":1}})", false},
      {"day a text", R"({"day":"1"})", false},
      {"day negative", R"({"day":-1})", false},
      {"day a fraction", R"({"day":1.5})", false},
      {"day beyond 64 bits", R"({"day":18446744073709551616})", false},
      {"day at 64 bits", R"({"day":18446744073709551615})", true},
      {"crashes beyond 32 bits", R"({"crashes":4294967296})", false},
      {"crashes at 32 bits", R"({"crashes":4294967295})", true},
      {"tries beyond 32 bits", R"({"waiting":{"summary":)" + summary + R"(,"tries":4294967296}})", false},
      {"minutes beyond 32 bits",
       R"({"waiting":{"summary":{"id":"a","platform":"l","pairs":[{"pair":"en-ko","minutes":4294967296}],)"
       R"("crashes":0},"tries":1}})",
       false},
      {"seconds a list", R"({"seconds":[1]})", false},
      {"seconds value a text", R"({"seconds":{"en-ko":"5"}})", false},
      {"waiting a number", R"({"waiting":3})", false},
      {"pairs an object", R"({"waiting":{"summary":{"id":"a","platform":"l","pairs":{},"crashes":0},"tries":1}})",
       false},
      {"text after the object", R"({"day":1}x)", false},
      {"second object", R"({"day":1}{"day":2})", false},
      {"not an object", "[1]", false},
      {"empty", "", false},
      {"cut short", R"({"day":1,"seconds":{"en-)", false},
      {"not UTF-8", "{\"seconds\":{\"\xff\":1}}", false},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(usage_day_parse(c.text).has_value(), c.readable);
  }
  EXPECT_EQ(usage_day_parse(R"({"seconds":{"en-ko":5,"en-ko":9}})")->pair_seconds.at("en-ko"), 9u);
}

TEST(UsageFileTest, AFileThatIsNotARecordReadsAsTheEmptyRecord) {
  TempFolder folder;
  EXPECT_TRUE(same(usage_day_read(folder.path()), {}));  // missing
  const std::vector<std::string> bad = {"{\"day\":", std::string("\0\x01\xfe", 3), std::string(1000, '{'),
                                        R"({"day":5}trailing)"};
  for (const std::string& bytes : bad) {
    write_text(folder.path() / kUsageFileName, bytes);
    EXPECT_TRUE(same(usage_day_read(folder.path()), {}));
  }
  // A file past the bound is not read at all.
  write_text(folder.path() / kUsageFileName, R"({"day":5,"x":")" + std::string(kMaxUsageFileBytes, 'a') + "\"}");
  EXPECT_TRUE(same(usage_day_read(folder.path()), {}));
}

TEST(UsageFileTest, WritesMakeTheFolderAndReadBack) {
  TempFolder folder;
  const std::filesystem::path records = folder.path() / "a" / "b";
  usage_day_write(records, full_record());
  EXPECT_TRUE(same(usage_day_read(records), full_record()));
  EXPECT_EQ(read_text(records / kUsageFileName), usage_day_text(full_record()));
}

TEST(UsageFileTest, AWriteThatFailsLeavesTheOldFileWhole) {
  TempFolder folder;
  usage_day_write(folder.path(), full_record());
  // The new content cannot be put beside the file: the write fails half-way, before the old file is touched.
  std::filesystem::create_directory(folder.path() / "usage.json.tmp");
  core::UsageDay changed = full_record();
  changed.crashes = 9;
  usage_day_write(folder.path(), changed);
  EXPECT_EQ(read_text(folder.path() / kUsageFileName), usage_day_text(full_record()));
}

}  // namespace
}  // namespace tavro::app::os
