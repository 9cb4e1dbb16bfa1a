/*
 * Pins down the journal of lowered sessions from text to disk: the JSON that journal_text writes,
 * what journal_parse accepts, and how journal_save and journal_load treat the file. The text cases
 * compare whole strings, so key order, spacing and float digits are part of the format. Malformed
 * text yields no entries at all, while a well-formed entry with an unusable `before` is dropped
 * alone. The file test works on one path from start to end, so its steps depend on their order.
 */
#include "duck/journal.h"

#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/files.h"
#include "duck/duck_test_support.h"

namespace tavro::duck {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::TempFolder;

TEST(JournalText, IsCompactWithKeysInOrderAndShortestFloats) {
  // In float arithmetic 0.8f * 0.2f lands next to the float nearest 0.16, so the shortest digits
  // that read back to the same value are 0.16000001.
  EXPECT_EQ(journal_text({{"17", "speakers|/usr/bin/player", 0.8f, 0.8f * 0.2f}}),
            R"([{"instance":"17","identifier":"speakers|/usr/bin/player","before":0.8,"set":0.16000001}])");
  EXPECT_EQ(journal_text({{"a", "b", 1.0f, 0.0f}, {"c", "d", 0.5f, 1e-5f}}),
            R"([{"instance":"a","identifier":"b","before":1.0,"set":0.0},)"
            R"({"instance":"c","identifier":"d","before":0.5,"set":1e-05}])");
  EXPECT_EQ(journal_text({{"q\"b\\s\n\x01", "Spieler ü", 0.25f, 0.05f}}),
            R"([{"instance":"q\"b\\s\n\u0001","identifier":"Spieler ü","before":0.25,"set":0.05}])");
  EXPECT_EQ(journal_text({}), "[]");
}

TEST(JournalParse, ReadsWhatItWroteAndWhatALenientReaderShould) {
  const std::vector<Lowered> entries = {{"17", "x|\\dev\\a", 0.8f, 0.8f * 0.2f}, {"s", "ü", 1.0f, 0.0f}};
  // The comparison is exact, floats included, so the written digits must be enough to restore the
  // same bits.
  EXPECT_EQ(journal_parse(journal_text(entries)), entries);

  const Lowered one{"a", "b", 0.5f, 0.1f};
  // In turn: free white space, keys in another order, unknown keys with nested values, and an
  // entry as a plain array in the order instance, identifier, before, set.
  for (const char* text : {
           " [ { \"instance\" : \"a\" ,\n\"identifier\":\"b\",\t\"before\":0.5,\"set\":0.1 } ] \n",
           R"([{"set":0.1,"before":0.5,"identifier":"b","instance":"a"}])",
           R"([{"instance":"a","extra":{"deep":[1,{"x":null}]},"identifier":"b","before":0.5,"more":true,"set":0.1}])",
           R"([["a","b",0.5,0.1]])",
       }) {
    EXPECT_THAT(journal_parse(text), ElementsAre(one)) << text;
  }
  EXPECT_THAT(journal_parse(R"([{"instance":"a","identifier":"b","before":1,"set":0}])"),
              ElementsAre(Lowered{"a", "b", 1.0f, 0.0f}))
      << "integers are numbers too";
}

TEST(JournalParse, ADamagedFileCountsAsEmpty) {
  for (const char* text : {
           R"([{"instance":"a","identifier":"b","before":0.5,"set":0.1},])",                // trailing comma
           R"([{"instance":"a","identifier":"b","before":0.5}])",                           // missing key
           R"([{"instance":"a","instance":"c","identifier":"b","before":0.5,"set":0.1}])",  // key twice
           R"([{"instance":"a","identifier":"b","before":NaN,"set":0.1}])",
           R"([{"instance":"a","identifier":"b","before":"0.5","set":0.1}])",  // wrong type
           R"([{"instance":1,"identifier":"b","before":0.5,"set":0.1}])",
           R"([{"instance":"a","identifier":"b","before":0.5,"set":0.1}] x)",  // trailing text
           R"([["a","b",0.5]])",
           R"([["a","b",0.5,0.1,0.2]])",
           R"([{"instance":"a","identifier":"b","before":0.5,"set":1e999}])",
           R"({"instance":"a","identifier":"b","before":0.5,"set":0.1})",
           "[{\"instance\":\"\xff\",\"identifier\":\"b\",\"before\":0.5,\"set\":0.1}]",
           "[5]",
           "",
       }) {
    EXPECT_THAT(journal_parse(text), IsEmpty()) << text;
  }
}

TEST(JournalParse, DropsEntriesWhoseEarlierVolumeIsOutOfRange) {
  // 1e39 is a valid double but above the largest float, about 3.4e38, so it costs just its own
  // entry; 1e999 in the test above exceeds even a double and voids the whole text.
  auto kept = journal_parse(R"([{"instance":"a","identifier":"i","before":1.5,"set":0.3},)"
                            R"({"instance":"b","identifier":"i","before":-0.1,"set":0.0},)"
                            R"({"instance":"c","identifier":"i","before":0.4,"set":1.5},)"
                            R"({"instance":"d","identifier":"i","before":1e39,"set":0.1}])");
  EXPECT_THAT(kept, ElementsAre(Lowered{"c", "i", 0.4f, 1.5f})) << "only `set` may lie outside 0..1";
}

TEST(JournalFile, FollowsTheListAndSurvivesFailures) {
  TempFolder folder;
  const auto path = folder.path() / "config" / "tavro" / "ducked.json";
  EXPECT_THAT(journal_load(path), IsEmpty()) << "no file: no entries";

  const std::vector<Lowered> entries = {{"a", "b", 0.8f, 0.16f}};
  journal_save(path, entries);  // the folder does not exist yet
  EXPECT_EQ(journal_load(path), entries);
  EXPECT_EQ(base::read_file(path, 4096).value(), journal_text(entries));

  // A save that cannot write leaves the old file.
  std::filesystem::create_directory(base::temp_path_for(path));
  journal_save(path, {{"x", "y", 0.5f, 0.1f}});
  EXPECT_EQ(journal_load(path), entries);
  // The blocking directory has to go, or it would also stand in the way of later saves.
  std::filesystem::remove(base::temp_path_for(path));

  journal_save(path, {});
  EXPECT_FALSE(std::filesystem::exists(path)) << "an empty list deletes the file";
  journal_save(path, {});  // deleting what is not there is no failure
  journal_save(std::nullopt, entries);
  EXPECT_FALSE(std::filesystem::exists(path));

  // The stream does not create folders; it relies on the one the first save made. Being a
  // temporary, it is closed before the load below.
  std::ofstream(path) << std::string(kJournalMaxBytes + 1, ' ');
  EXPECT_THAT(journal_load(path), IsEmpty());
}

}  // namespace
}  // namespace tavro::duck
