// FolderKernel: the kernel stand-in of a whole program that a test drives from a folder (a build with the test
// seams, TAVRO_TEST_CAMERA): a FakeV4l2Kernel whose nodes a file of the folder scripts, with a reader that
// watches while the test wants one and saves what it sees for a person to look at.
//
// The folder:
//   devices.json  {"webcams": [{"number": 0, "card": "Test Webcam", "width": 640, "height": 360}],
//                  "loopbacks": [{"number": 7, "label": "Tavro Camera"}]}
//                 read again at every refresh: a node it names is added then and stays (nodes are only added,
//                 so a test adds the camera's node once its set-up "loaded the module"). A webcam streams the
//                 four-quadrant test picture of capture_pictures.h in YUYV at its size, 30 times a second.
//   root/         stands for "/": each loopback's name goes to root/sys/class/video4linux/<node>/name, as sysfs
//                 shows it, so that the set-up state read under root/ sees the device.
//   watching      while this file exists, a reader watches the first loopback labelled "Tavro Camera" and the
//                 newest frame it takes is saved as frame.png (at most twice a second, when it changed).
//   kernel/       the stand-in's own files (the device files, the readers' /proc links).
//
//   FolderKernel kernel(folder, base::system_clock());
//   auto camera = platform::v4l2_loopback_camera(kernel.calls(), clock, kernel.loopback_paths());
#pragma once

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/thread.h"
#include "fakes/v4l2/fake_v4l2_kernel.h"

namespace tavro::fakes {

// kDevicesReadLimit: a devices.json larger than this is not read.
inline constexpr std::size_t kDevicesReadLimit = 64 * 1024;

class FolderKernel {
 public:
  // FolderKernel: the stand-in over `folder` (made when missing), refreshed once, and its watcher thread
  // "tavro-test-camera" started; `clock` must outlive it.
  FolderKernel(std::filesystem::path folder, base::Clock& clock);
  // ~FolderKernel: stops and joins the watcher, closing its reader.
  ~FolderKernel();
  FolderKernel(const FolderKernel&) = delete;
  FolderKernel& operator=(const FolderKernel&) = delete;

  // refresh: adds the nodes devices.json names that are not there yet. A file that is missing, too large or
  // not of the form above adds nothing (one line on stderr says why, when it is there).
  void refresh();

  const platform::V4l2Calls& calls() const { return kernel_.calls(); }
  // loopback_paths: the device names under root/'s sysfs, the device files and readers in kernel/.
  platform::LoopbackPaths loopback_paths() const;
  std::filesystem::path root() const { return folder_ / "root"; }

 private:
  void watch();
  void watch_once(std::optional<int>& reader, std::vector<std::uint8_t>& saved, base::SteadyTime& saved_at);

  const std::filesystem::path folder_;
  base::Clock& clock_;
  FakeV4l2Kernel kernel_;
  mutable std::mutex mutex_;
  std::condition_variable stop_changed_;
  bool stop_ = false;
  std::set<int> numbers_;                  // the nodes added, by number
  std::vector<std::string> camera_nodes_;  // the device files of the loopbacks labelled "Tavro Camera"
  base::Thread watcher_;
};

}  // namespace tavro::fakes
