#include "os/crash/running_marker.h"

#include <set>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "core/interrupted.h"

namespace tavro::app::os {
namespace {

using base::testing::read_text;

constexpr std::uint32_t kMarkerPid = 500;

class RunningMarkerTest : public ::testing::Test {
 protected:
  void SetUp() override { core::interrupted_mode_clear(); }
  RunningMarker& marker() {
    if (!marker_) marker_.emplace(kMarkerPid, [this](std::uint32_t pid) { return running.contains(pid); });
    return *marker_;
  }
  std::filesystem::path file() const { return folder / kRunningMarkerFile; }

  base::testing::TempFolder folder{"running-marker"};
  std::set<std::uint32_t> running;
  std::optional<RunningMarker> marker_;
};

TEST_F(RunningMarkerTest, TheMarkerFoundAtStartBecomesTheInterruptedMode) {
  struct Case {
    std::optional<std::string> content;  // none: no file
    std::uint8_t mode;
    bool stays;
  };
  const Case cases[] = {
      {R"({"mode":"watching","pid":77})", core::kModeWatching, false},
      {R"({"pid":77,"mode":"talk","extra":[1]})", core::kModeTalk, false},
      {R"({"mode":"in_person","pid":500})", core::kModeInPerson, false},  // this very id: an earlier run
      {R"({"mode":"online","pid":42})", core::kModeNone, true},           // another copy still runs
      {R"({"mode":"dancing","pid":77})", core::kModeNone, false},
      {R"({"mode":"online"})", core::kModeNone, false},
      {R"({"mode":"online","pid":-1})", core::kModeNone, false},
      {R"({"mode":"online","pid":4294967296})", core::kModeNone, false},
      {R"({"mode":"online","pid":77,"mode":"talk"})", core::kModeNone, false},
      {R"({"mode":1,"pid":77})", core::kModeNone, false},
      {"not json", core::kModeNone, false},
      {std::nullopt, core::kModeNone, false},
  };
  running.insert(42);
  for (const Case& c : cases) {
    marker_.reset();
    std::filesystem::remove(file());
    core::interrupted_mode_set(core::kModeOnline);  // what the check finds replaces what was there
    if (c.content) folder.write(kRunningMarkerFile, *c.content);
    marker().running_marker_check(folder.path());
    EXPECT_EQ(core::interrupted_mode(), c.mode) << c.content.value_or("(none)");
    EXPECT_EQ(std::filesystem::exists(file()), c.stays) << c.content.value_or("(none)");
  }
}

TEST_F(RunningMarkerTest, ASessionWritesTheMarkerAndOnlyItsOwnEndRemovesIt) {
  folder.write(kRunningMarkerFile, R"({"mode":"watching","pid":77})");
  marker().running_marker_check(folder.path());
  ASSERT_EQ(core::interrupted_mode(), core::kModeWatching);

  const std::uint64_t first = marker().running_marker_write(core::kModeTalk);
  EXPECT_EQ(core::interrupted_mode(), core::kModeNone);  // a new session hides the offer
  EXPECT_EQ(read_text(file()), R"({"mode":"talk","pid":500})");
  const std::uint64_t second = marker().running_marker_write(core::kModeOnline);
  EXPECT_EQ(second, first + 1);
  marker().running_marker_end(first);  // an older session's end: the newer one owns the marker
  EXPECT_EQ(read_text(file()), R"({"mode":"online","pid":500})");
  marker().running_marker_end(second);
  EXPECT_FALSE(std::filesystem::exists(file()));

  (void)marker().running_marker_write(core::kModeInPerson);
  EXPECT_TRUE(std::filesystem::exists(file()));
  marker().running_marker_remove();
  EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(RunningMarkerTest, TheFirstFolderStaysAndWithoutOneNoFileIsTouched) {
  // Preview mode never checks: sessions count, the interrupted mode clears, no file is written.
  core::interrupted_mode_set(core::kModeTalk);
  EXPECT_EQ(marker().running_marker_write(core::kModeWatching), 1u);
  EXPECT_EQ(core::interrupted_mode(), core::kModeNone);
  marker().running_marker_remove();
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));

  // The marker's folder is made when missing; a second check keeps the first folder.
  const auto nested = folder / "a" / "b";
  marker().running_marker_check(nested);
  marker().running_marker_check(folder.path());
  (void)marker().running_marker_write(core::kModeWatching);
  EXPECT_EQ(read_text(nested / kRunningMarkerFile), R"({"mode":"watching","pid":500})");
  EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST(MarkerRecord, CompactOrderedAndStrict) {
  EXPECT_EQ(marker_json({"watching", 12}), R"({"mode":"watching","pid":12})");
  EXPECT_EQ(marker_parse(R"( {"pid":12,"mode":"watching"} )"), (Marker{"watching", 12}));
  EXPECT_EQ(marker_parse(R"({"mode":"watching","pid":12} {})"), std::nullopt);
  EXPECT_EQ(marker_parse(R"(["watching",12])"), std::nullopt);
  EXPECT_EQ(marker_parse(R"({"mode":"watching","pid":1.5})"), std::nullopt);
}

}  // namespace
}  // namespace tavro::app::os
