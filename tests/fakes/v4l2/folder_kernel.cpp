#include "fakes/v4l2/folder_kernel.h"

#include <chrono>
#include <cstdio>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/files.h"
#include "fakes/v4l2/capture_pictures.h"
#include "fakes/v4l2/frame_png.h"

namespace tavro::fakes {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view kCameraLabel = "Tavro Camera";
constexpr auto kLookEvery = 100ms;
constexpr auto kSaveEvery = 500ms;
constexpr int kMaxNumber = 63;
constexpr std::uint32_t kMaxSide = 1920;

void complain(const std::string& what) { std::fprintf(stderr, "test camera: devices.json: %s\n", what.c_str()); }

// number_of: a node's "number", 0 to kMaxNumber.
std::optional<int> number_of(const nlohmann::json& entry) {
  const auto found = entry.find("number");
  if (found == entry.end() || !found->is_number_unsigned() || found->get<std::uint64_t>() > kMaxNumber) {
    return std::nullopt;
  }
  return static_cast<int>(found->get<std::uint64_t>());
}

std::string text_of(const nlohmann::json& entry, const char* name) {
  const auto found = entry.find(name);
  return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// side_of: an even size from 16 to kMaxSide, or `fallback` when the entry has none.
std::optional<std::uint32_t> side_of(const nlohmann::json& entry, const char* name, std::uint32_t fallback) {
  const auto found = entry.find(name);
  if (found == entry.end()) return fallback;
  if (!found->is_number_unsigned()) return std::nullopt;
  const std::uint64_t side = found->get<std::uint64_t>();
  if (side < 16 || side > kMaxSide || side % 2 != 0) return std::nullopt;
  return static_cast<std::uint32_t>(side);
}

}  // namespace

FolderKernel::FolderKernel(fs::path folder, base::Clock& clock)
    : folder_(std::move(folder)), clock_(clock), kernel_(folder_ / "kernel", clock_) {
  std::error_code ignored;
  fs::create_directories(root() / "sys/class/video4linux", ignored);
  refresh();
  auto started = base::spawn_thread({.name = "tavro-test-camera"}, [this] { watch(); });
  if (started) watcher_ = std::move(*started);
}

FolderKernel::~FolderKernel() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  stop_changed_.notify_all();
  watcher_.join();
}

platform::LoopbackPaths FolderKernel::loopback_paths() const {
  platform::LoopbackPaths paths = kernel_.loopback_paths();
  paths.devices = root() / "sys/class/video4linux";
  return paths;
}

void FolderKernel::refresh() {
  const fs::path file = folder_ / "devices.json";
  std::error_code error;
  if (!fs::exists(file, error)) return;
  const auto text = base::read_file(file, kDevicesReadLimit);
  if (!text) return complain(text.error().message);
  const nlohmann::json script = nlohmann::json::parse(*text, nullptr, false);
  if (!script.is_object()) return complain("not a JSON object");

  std::lock_guard lock(mutex_);
  const auto entries = [&script](const char* kind) {
    const auto found = script.find(kind);
    return found != script.end() && found->is_array() ? *found : nlohmann::json::array();
  };
  for (const nlohmann::json& entry : entries("webcams")) {
    const auto number = entry.is_object() ? number_of(entry) : std::nullopt;
    if (!number) return complain("a webcam without a number from 0 to 63");
    if (numbers_.contains(*number)) continue;
    const auto width = side_of(entry, "width", 640);
    const auto height = side_of(entry, "height", 360);
    if (!width || !height) return complain("a webcam's width and height are even numbers from 16 to 1920");
    numbers_.insert(*number);
    (void)kernel_.add_capture(*number, {.card = text_of(entry, "card"),
                                        .modes = {{V4L2_PIX_FMT_YUYV, *width, *height, {{1, 30}}}},
                                        .picture = yuyv_quadrants(*width, *height)});
  }
  for (const nlohmann::json& entry : entries("loopbacks")) {
    const auto number = entry.is_object() ? number_of(entry) : std::nullopt;
    if (!number) return complain("a loopback without a number from 0 to 63");
    if (numbers_.contains(*number)) continue;
    numbers_.insert(*number);
    const std::string label = text_of(entry, "label");
    // The driver tells its readers' count, so a reader that goes is seen at once.
    const std::string node = kernel_.add_loopback(*number, {.label = label, .client_events = true});
    const fs::path names = root() / "sys/class/video4linux" / fs::path(node).filename();
    fs::create_directories(names, error);
    if (auto written = base::write_file_atomic(names / "name", label + "\n"); !written) {
      complain(written.error().message);
    }
    if (label == kCameraLabel) camera_nodes_.push_back(node);
  }
}

void FolderKernel::watch() {
  std::optional<int> reader;
  std::vector<std::uint8_t> saved;
  base::SteadyTime saved_at{};
  std::unique_lock lock(mutex_);
  while (!stop_) {
    lock.unlock();
    refresh();
    watch_once(reader, saved, saved_at);
    lock.lock();
    (void)clock_.wait_for(lock, stop_changed_, kLookEvery, [this] { return stop_; });
  }
  lock.unlock();
  if (reader) kernel_.reader_close(*reader);
}

void FolderKernel::watch_once(std::optional<int>& reader, std::vector<std::uint8_t>& saved,
                              base::SteadyTime& saved_at) {
  std::error_code error;
  const bool watching = fs::exists(folder_ / "watching", error);
  if (!watching) {
    if (reader) kernel_.reader_close(*reader);
    reader.reset();
    return;
  }
  if (!reader) {
    std::optional<std::string> node;
    {
      std::lock_guard lock(mutex_);
      if (!camera_nodes_.empty()) node = camera_nodes_.front();
    }
    if (!node) return;
    const int opened = kernel_.reader_open(*node);
    if (opened < 0) return;
    reader = opened;
  }
  if (clock_.now() - saved_at < kSaveEvery) return;
  const auto frame = kernel_.reader_take(*reader);
  if (!frame || *frame == saved) return;
  if (auto written = frame_png_write(*frame, folder_ / "frame.png"); !written) {
    std::fprintf(stderr, "test camera: frame.png: %s\n", written.error().message.c_str());
    return;
  }
  saved = *frame;
  saved_at = clock_.now();
}

}  // namespace tavro::fakes
