// The loopback camera on Linux: a v4l2loopback node, found by its device name in sysfs and written through
// the V4L2 call table (v4l2_calls.h). See "platform/loopback_camera.h".
//
// The driver serves the readers: it hands them whole frames from its own buffers, repeats the last frame at the
// device's rate (sustain_framerate) and shows its timeout image once the writer has been silent for the
// `timeout` control's milliseconds. Attaching sets all of that up from the ReaderSetup, the timeout image through
// a second opener that maps the driver's timeout buffer (timeout_image_io), as Debian 12's module takes it.
//
// The readers: the driver's client-usage event where the module sends it; a module that refuses that
// subscription (Debian 12's) is answered by a scan of /proc for the processes of this user, other than this
// one, that hold the node open, at most every kHolderScanEvery. So a reader of another user is never seen
// there, and a process that merely holds the node open counts as a reader.
//
//   auto camera = v4l2_loopback_camera();
//   auto node = camera->find("Tavro Camera");        // "/dev/video7"
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "base/clock.h"
#include "platform/linux/v4l2_calls.h"
#include "platform/loopback_camera.h"

namespace tavro::platform {

// kLoopbackDriver: the driver name VIDIOC_QUERYCAP gives for a loopback node.
inline constexpr std::string_view kLoopbackDriver = "v4l2 loopback";
// The attach failures of our own.
inline constexpr std::string_view kAnotherDriver = "another driver";
inline constexpr std::string_view kAnotherLayout = "another layout";
inline constexpr std::string_view kNoVideoOutput = "the device offers no video output";
// kClientUsageEvent: the driver's event carrying its readers' number, a 32-bit count in the event's first bytes.
inline constexpr std::uint32_t kClientUsageEvent = 0x08000000u + 0x08E00000u + 1u;  // V4L2_EVENT_PRIVATE_START + ...
// kHolderScanEvery: how old a scan of /proc may be and still answer readers().
inline constexpr std::chrono::milliseconds kHolderScanEvery{500};

// LoopbackPaths: where the system's facts are read; tests point them at trees of their own.
struct LoopbackPaths {
  std::filesystem::path devices = "/sys/class/video4linux";  // <node>/name: the device name
  std::filesystem::path nodes = "/dev";                      // <node>: the device file
  std::filesystem::path processes = "/proc";                 // <pid>/fd/<n>: the files a process holds
};

// v4l2_loopback_camera: the loopback camera over `calls`; `calls` and `clock` must outlive it and its writers.
std::unique_ptr<LoopbackCamera> v4l2_loopback_camera(const V4l2Calls& calls = system_v4l2_calls(),
                                                     const base::Clock& clock = base::system_clock(),
                                                     LoopbackPaths paths = {});

// loopback_node_holders: how many processes owned by `uid`, other than `own_pid`, hold `node` open, read from
// `processes` (a /proc tree). Processes that end during the scan, folders of other users and folders that cannot
// be read are not counted; never fails.
std::uint32_t loopback_node_holders(const std::filesystem::path& processes, const std::filesystem::path& node,
                                    pid_t own_pid, uid_t uid);

}  // namespace tavro::platform
