// The display adapters against a stand-in for lspci: a shell script put first on the query's PATH.
#include "os/report/display_adapters.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/testing/temp_folder.h"

namespace tavro::app::os {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::string_view kIntel =
    "Slot:\t00:02.0\nClass:\tVGA compatible controller\nVendor:\tIntel Corporation\n"
    "Device:\tUHD Graphics 620\nSVendor:\tLenovo\nSDevice:\tThinkPad\nRev:\t07\nDriver:\ti915\nModule:\ti915\n";

TEST(AdapterLines, EachDisplayRecordGivesItsLine) {
  struct Case {
    const char* what;
    std::string output;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"vendor, device and driver", std::string(kIntel), {"Intel Corporation UHD Graphics 620, driver i915"}},
      {"no driver: the name alone",
       "Class:\t3D controller\nVendor:\tNVIDIA Corporation\nDevice:\tGA107M\n",
       {"NVIDIA Corporation GA107M"}},
      {"an empty vendor: the device alone",
       "Class:\tDisplay controller\nVendor:\t\nDevice:\tVirtio GPU\nDriver:\tvirtio-pci\n",
       {"Virtio GPU, driver virtio-pci"}},
      {"no name at all is skipped", "Class:\tVGA compatible controller\nDriver:\tbochs\n", {}},
      {"no class is skipped", "Vendor:\tIntel Corporation\nDevice:\tUHD Graphics 620\n", {}},
      {"another class is skipped",
       "Class:\tAudio device\nVendor:\tIntel Corporation\nDevice:\tHD Audio\nDriver:\tsnd_hda_intel\n",
       {}},
      {"records in order, CR LF ends, lines without a colon passed over",
       "Class:\tHost bridge\r\nVendor:\tIntel\r\n\r\nodd line\r\n" + std::string(kIntel) +
           "\n\nClass:\t3D controller\nVendor:\tNVIDIA Corporation\nDevice:\tGA107M\nDriver:\tnvidia\n",
       {"Intel Corporation UHD Graphics 620, driver i915", "NVIDIA Corporation GA107M, driver nvidia"}},
      {"the first of a key counts",
       "Class:\tVGA compatible controller\nVendor:\tA\nDevice:\tB\nDevice:\tC\nDriver:\tx\nDriver:\ty\n",
       {"A B, driver x"}},
      {"invalid UTF-8 replaced",
       "Class:\tVGA compatible controller\nVendor:\tAc\xff me\nDevice:\tG\n",
       {"Ac\xEF\xBF\xBD me G"}},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(adapter_lines(c.output), c.lines);
  }
}

class FakeLspci : public ::testing::Test {
 protected:
  // Writes the tool: `body` runs under /bin/sh.
  void tool(const std::string& body) {
    const fs::path script = folder_ / "lspci";
    base::testing::write_text(script, "#!/bin/sh\n" + body + "\n");
    fs::permissions(script, fs::perms::owner_all);
  }

  AdapterQuery query() const {
    AdapterQuery query;
    const char* path = std::getenv("PATH");
    query.env["PATH"] = folder_.path().string() + ":" + (path != nullptr ? path : "/usr/bin:/bin");
    return query;
  }

  base::testing::TempFolder folder_{"tavro-lspci"};
};

TEST_F(FakeLspci, TheToolsRecordsWhateverItsExitCode) {
  tool("[ \"$1 $2\" = '-vmm -k' ] || exit 3\nprintf '" + std::string(kIntel) + "'\nexit 1");
  EXPECT_THAT(display_adapters(query()), ElementsAre("Intel Corporation UHD Graphics 620, driver i915"));
}

TEST_F(FakeLspci, NoToolGivesNoLines) {
  AdapterQuery nowhere = query();
  nowhere.env["PATH"] = folder_.path().string();  // holds no lspci
  EXPECT_THAT(display_adapters(nowhere), IsEmpty());
}

TEST_F(FakeLspci, AHugeOutputKeepsItsWholeRecords) {
  // Thousands of records beyond what is read: the records before the cut count, the cut one does not.
  tool("i=0\nwhile [ $i -lt 20000 ]; do printf '" + std::string(kIntel) + "\\n'; i=$((i+1)); done");
  const std::vector<std::string> lines = display_adapters(query());
  ASSERT_FALSE(lines.empty());
  EXPECT_LT(lines.size(), 20000u);
  for (const std::string& line : lines) EXPECT_EQ(line, "Intel Corporation UHD Graphics 620, driver i915");
}

TEST_F(FakeLspci, AHangIsEndedAtTheLimitWithNoLines) {
  const fs::path started = folder_ / "started";
  ASSERT_EQ(::mkfifo(started.c_str(), 0600), 0);
  tool("printf '" + std::string(kIntel) + "'\necho up > '" + started.string() + "'\nexec sleep 600");
  base::ManualClock clock;
  AdapterQuery hanging = query();
  hanging.clock = &clock;  // the default limit, on a clock the test moves
  std::vector<std::string> lines = {"not yet"};
  std::thread asker([&] { lines = display_adapters(hanging); });
  {
    std::ifstream wait_for_start(started);  // opens once the tool writes
    std::string up;
    std::getline(wait_for_start, up);
  }
  clock.advance(kAdapterQueryLimit);
  asker.join();
  EXPECT_THAT(lines, IsEmpty()) << "what it printed before hanging does not count";
}

}  // namespace
}  // namespace tavro::app::os
