/*
 * Checks the record's text format and its file. The format tests compare whole strings, because
 * member order and layout belong to the format, and then read varied and damaged texts. The file
 * test works in a temporary folder, where each step starts from what the step before left at the
 * path.
 */
#include "sharing/phones/trusted/lan_name_record.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"

namespace tavro::app::sharing {
namespace {

namespace fs = std::filesystem;

// All members are set, both optional ones included, so one lost in writing or reading breaks the
// equality.
LanNameRecord held() {
  return {.name = "pc1.lan.test",
          .key = "a2V5",
          .chain = "-----BEGIN CERTIFICATE-----\nAA==\n-----END CERTIFICATE-----\n",
          .not_before = 10,
          .not_after = 7'776'010,
          .pending = "cGVuZGluZw==",
          .address = "192.168.1.20"};
}

// Goes around trusted_save to put chosen text at the path. The temporary stream closes at the end
// of the statement, so the next line already finds the text in the file.
void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(LanNameRecordTest, FileTextKeepsTheTableOrderWithNullsAndNoFinalLineBreak) {
  EXPECT_EQ(lan_name_record_text(LanNameRecord{}),
            "{\n  \"name\": \"\",\n  \"key\": \"\",\n  \"chain\": \"\",\n  \"not_before\": 0,\n  \"not_after\": 0,\n"
            "  \"pending\": null,\n  \"address\": null\n}");
  // The line breaks inside the chain must come out as the two characters \n, or the text would not
  // be valid JSON.
  EXPECT_EQ(lan_name_record_text(held()),
            "{\n  \"name\": \"pc1.lan.test\",\n  \"key\": \"a2V5\",\n"
            "  \"chain\": \"-----BEGIN CERTIFICATE-----\\nAA==\\n-----END CERTIFICATE-----\\n\",\n"
            "  \"not_before\": 10,\n  \"not_after\": 7776010,\n  \"pending\": \"cGVuZGluZw==\",\n"
            "  \"address\": \"192.168.1.20\"\n}");
}

TEST(LanNameRecordTest, ReadsWhatItWritesAndAnyLayoutOrderOrUnknownMembers) {
  EXPECT_EQ(lan_name_record_parse(lan_name_record_text(held())), held());
  EXPECT_EQ(lan_name_record_parse(lan_name_record_text(LanNameRecord{})), LanNameRecord{});
  // A null pending reads as no key, and the unknown member is skipped together with its nested
  // array.
  const auto other_order = lan_name_record_parse(
      R"({"address":"10.0.0.7","extra":{"x":[1]},"pending":null,"not_after":5,"name":"a.example","key":"","chain":"",)"
      R"("not_before":1})");
  ASSERT_TRUE(other_order);
  EXPECT_EQ(*other_order, (LanNameRecord{.name = "a.example", .not_before = 1, .not_after = 5, .address = "10.0.0.7"}));
  // Members left out read as a fresh record's.
  EXPECT_EQ(lan_name_record_parse(R"({"name": "b.example"})"), (LanNameRecord{.name = "b.example"}));
}

TEST(LanNameRecordTest, DamagedTextIsNoRecord) {
  // Three kinds of damage: text that is not one JSON value, a value that is not an object, and a
  // known member of the wrong type. A null key belongs to the last kind, as null is accepted for
  // pending and address alone.
  for (const char* text :
       {"", "{", "[]", "\"name\"", R"({"name": 5})", R"({"not_before": -1})", R"({"not_after": 1.5})",
        R"({"pending": 7})", R"({"address": true})", R"({"key": null})", "{\"name\": \"a\"} trailing"}) {
    EXPECT_FALSE(lan_name_record_parse(text)) << text;
  }
}

TEST(LanNameRecordTest, SavedForItsOwnerOnlyAndLoadedBack) {
  base::testing::TempFolder folder;
  // The "account" folder does not exist yet, so the save has to create it.
  const fs::path path = folder.path() / "account" / "lan-name.json";
  EXPECT_FALSE(trusted_load(path));  // missing
  ASSERT_TRUE(trusted_save(path, held()));
  EXPECT_EQ(trusted_load(path), held());
  // The mask keeps the nine read, write and execute bits, which must be exactly 0600.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  // A hand-made file readable by others is narrowed on the next write.
  write(path, "{}");
  fs::permissions(path,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  ASSERT_TRUE(trusted_save(path, held()));
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  write(path, "{\"name\": ");
  EXPECT_FALSE(trusted_load(path));  // broken
  fs::remove(path);
  fs::create_directory(path);
  EXPECT_FALSE(trusted_load(path));  // unreadable as a file
}

}  // namespace
}  // namespace tavro::app::sharing
