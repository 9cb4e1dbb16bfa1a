// A real loopback device, where one exists: the node labelled "Tavro Camera", or the one TAVRO_TEST_LOOPBACK
// names (a device path, or a label). Frames go in through the writer and come out through v4l2-ctl as a reader
// takes them. Machines without the v4l2loopback module loaded (CI) skip this with the reason.
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/child.h"
#include "base/testing/temp_folder.h"
#include "platform/linux/v4l2_loopback.h"

namespace tavro::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::size_t kV4l2LoopbackDeviceFrame = 1280 * 720 * 3 / 2;

std::vector<std::uint8_t> no_signal_picture() {
  std::vector<std::uint8_t> picture(kV4l2LoopbackDeviceFrame, 30);
  for (std::size_t i = 1280 * 720; i < kV4l2LoopbackDeviceFrame; i += 2) {
    picture[i] = 0x82;
    picture[i + 1] = 0x7F;
  }
  return picture;
}

std::optional<fs::path> v4l2_ctl() {
  for (const char* folder : {"/usr/bin", "/bin", "/usr/local/bin"}) {
    if (fs::exists(fs::path(folder) / "v4l2-ctl")) return fs::path(folder) / "v4l2-ctl";
  }
  return std::nullopt;
}

// Reads `count` frames from `node` as a reader into `file`; the exit status' description, "" on success.
std::string read_frames(const fs::path& program, const std::string& node, int count, const fs::path& file) {
  base::ChildOptions options;
  options.program = program.string();
  options.args = {"-d", node, "--stream-mmap", "--stream-count=" + std::to_string(count),
                  "--stream-to=" + file.string()};
  options.stdout_mode = base::Stdio::Null;
  options.stderr_mode = base::Stdio::Null;
  auto child = base::start_child(options);
  if (!child) return child.error().message;
  auto status = child->wait_for(60s);
  if (!status) return status.error().message;
  if (!*status) return "v4l2-ctl took more than 60 s";
  return (*status)->success() ? "" : base::describe_exit(**status);
}

TEST(LoopbackDevice, FramesReachARealReaderAndNoSignalFollowsTheWriter) {
  auto camera = v4l2_loopback_camera();
  const char* named = ::getenv("TAVRO_TEST_LOOPBACK");
  const std::string wanted = named && *named ? named : "Tavro Camera";
  std::string node = wanted;
  if (!wanted.starts_with('/')) {
    auto found = camera->find(wanted);
    if (!found) {
      GTEST_SKIP() << "no loopback device labelled \"" << wanted
                   << "\" (the v4l2loopback module is not loaded here; TAVRO_TEST_LOOPBACK names another)";
    }
    node = *found;
  }
  const auto program = v4l2_ctl();
  if (!program) GTEST_SKIP() << "no v4l2-ctl (Debian's v4l-utils) to read the device as a reader";

  const ReaderSetup setup{
      .frames_per_second = 30, .repeat_last_frame = true, .stale_ms = 1000, .stale_picture = no_signal_picture()};
  auto writer =
      camera->attach(node, {.width = 1280, .height = 720, .pixels = PixelFormat::Nv12, .bytes_per_line = 1280}, setup);
  ASSERT_TRUE(writer) << writer.error().text;

  // Counter-stamped frames at the device's rate, while a reader streams.
  std::atomic<bool> writing{true};
  std::atomic<std::uint32_t> most_readers{0};
  std::thread feeder([&] {
    std::vector<std::uint8_t> frame(kV4l2LoopbackDeviceFrame, 128);
    for (std::uint64_t counter = 1; writing.load(); ++counter) {
      std::memcpy(frame.data(), &counter, sizeof counter);
      ASSERT_TRUE((*writer)->write_frame(frame));
      if (auto readers = (*writer)->readers(); readers && *readers > most_readers) most_readers = *readers;
      std::this_thread::sleep_for(33ms);  // a real device's pace, not a timer under test
    }
  });
  base::testing::TempFolder folder{"tavro-loopback"};
  const std::string streamed = read_frames(*program, node, 10, folder / "frames.nv12");
  writing = false;
  feeder.join();
  ASSERT_EQ(streamed, "");
  const std::string bytes = base::testing::read_text(folder / "frames.nv12");
  ASSERT_GE(bytes.size(), 10 * kV4l2LoopbackDeviceFrame);
  std::uint64_t previous = 0;
  for (std::size_t i = 0; i < 10; ++i) {
    std::uint64_t counter = 0;
    std::memcpy(&counter, bytes.data() + i * kV4l2LoopbackDeviceFrame, sizeof counter);
    EXPECT_GE(counter, previous) << "frame " << i;  // in order; repeats allowed where the writer was late
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[i * kV4l2LoopbackDeviceFrame + 1000]), 128);
    previous = counter;
  }
  EXPECT_GE(most_readers.load(), 1u);

  // The driver's own timeout, on the device's clock: the no-signal picture once the writer is silent.
  std::this_thread::sleep_for(1500ms);
  ASSERT_EQ(read_frames(*program, node, 1, folder / "silent.nv12"), "");
  const std::string silent = base::testing::read_text(folder / "silent.nv12");
  ASSERT_GE(silent.size(), kV4l2LoopbackDeviceFrame);
  EXPECT_EQ(std::vector<std::uint8_t>(silent.begin(), silent.begin() + kV4l2LoopbackDeviceFrame), setup.stale_picture);
}

}  // namespace
}  // namespace tavro::platform
