/*
 * Serves scripted capture devices from a table keyed by node, with pictures timed by the injected
 * clock. Opening a device gives a stream that holds the node and the device's generation; its
 * reads go back to the owner, which waits on the clock and checks that this same device is still
 * there. Adding and unplugging wake waiting reads through the condition variable. One mutex guards
 * the table, while each stream keeps its own picture time and bytes.
 */
#include "platform/fake/fake_webcams.h"

#include <utility>

namespace tavro::platform {

// One open stream. It keeps a reference to its owner and uses it even in the destructor. Its own
// fields have no lock.
class FakeWebcamStream final : public WebcamStream {
 public:
  FakeWebcamStream(FakeWebcams& owner, std::string node, std::uint64_t generation, WebcamOutput output,
                   base::SteadyTime opened)
      : owner_(owner), node_(std::move(node)), generation_(generation), output_(output), last_(opened) {}
  // Gives back the count that open() took; streams() falls only when the stream object is
  // destroyed.
  ~FakeWebcamStream() override { owner_.close(node_); }
  FakeWebcamStream(const FakeWebcamStream&) = delete;
  FakeWebcamStream& operator=(const FakeWebcamStream&) = delete;

  WebcamOutput output() const override { return output_; }
  Result<std::optional<std::span<const std::uint8_t>>> read(base::Duration wait) override {
    // last_ goes in by reference: the owner moves it forward when it hands out a picture and
    // leaves it alone otherwise.
    auto picture = TAVRO_TRY(owner_.read(node_, generation_, last_, wait));
    if (!picture) return std::optional<std::span<const std::uint8_t>>();
    bytes_ = std::move(*picture);
    // The span points into bytes_, so it is valid only until the next read that brings a picture,
    // or until the stream is destroyed.
    return std::optional<std::span<const std::uint8_t>>(bytes_);
  }

 private:
  FakeWebcams& owner_;
  std::string node_;
  std::uint64_t generation_;
  WebcamOutput output_;
  // Starts at the time of opening, so the first picture is due one full period after that.
  base::SteadyTime last_;
  std::vector<std::uint8_t> bytes_;
};

void FakeWebcams::add(const std::string& node, FakeWebcam webcam) {
  {
    std::lock_guard lock(mutex_);
    // Finds the old entry or makes a new one. The stream and open counts of an old entry carry on;
    // only the script, presence and generation change.
    Device& device = devices_[node];
    device.script = std::move(webcam);
    device.present = true;
    // A fresh number for each add, so streams opened on the device that was here before read as
    // gone, even though the node is present again.
    device.generation = ++generations_;
  }
  // Wakes reads waiting on a replaced device, so they fail now and not at their deadline.
  changed_.notify_all();
}

void FakeWebcams::unplug(const std::string& node) {
  {
    std::lock_guard lock(mutex_);
    // The entry is kept and only marked absent, so the counts and the last mode can still be asked
    // for after the unplug. An unknown node is ignored.
    if (auto found = devices_.find(node); found != devices_.end()) found->second.present = false;
  }
  changed_.notify_all();
}

void FakeWebcams::fail_listing(std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  listing_error_ = std::move(text);
}

std::size_t FakeWebcams::streams(const std::string& node) const {
  std::lock_guard lock(mutex_);
  auto found = devices_.find(node);
  return found == devices_.end() ? 0 : found->second.streams;
}

std::size_t FakeWebcams::opens(const std::string& node) const {
  std::lock_guard lock(mutex_);
  auto found = devices_.find(node);
  return found == devices_.end() ? 0 : found->second.opens;
}

std::optional<WebcamMode> FakeWebcams::opened_mode(const std::string& node) const {
  std::lock_guard lock(mutex_);
  auto found = devices_.find(node);
  return found == devices_.end() ? std::nullopt : found->second.opened_mode;
}

Result<std::vector<WebcamNode>> FakeWebcams::devices() {
  // The capture thread asks this first: from here on a manual clock waits for it between its reads.
  clock_.sleep_until(clock_.now());
  // Locked only after the sleep above, so the table is not held while the clock waits.
  std::lock_guard lock(mutex_);
  if (listing_error_) return fail(ErrorKind::Io, *listing_error_);
  std::vector<WebcamNode> nodes;
  for (const auto& [node, device] : devices_) {
    if (device.present) nodes.push_back({node, device.script.name});
  }
  return nodes;
}

Result<std::vector<WebcamMode>> FakeWebcams::modes(const std::string& node) {
  std::lock_guard lock(mutex_);
  auto found = devices_.find(node);
  if (found == devices_.end() || !found->second.present) return fail(ErrorKind::NotFound, "no such device");
  return found->second.script.modes;
}

Result<std::unique_ptr<WebcamStream>> FakeWebcams::open(const std::string& node,
                                                        const std::optional<WebcamMode>& mode) {
  std::lock_guard lock(mutex_);
  auto found = devices_.find(node);
  if (found == devices_.end() || !found->second.present) return fail(ErrorKind::NotFound, "no such device");
  Device& device = found->second;
  // A scripted failure returns before the counters, so opens() counts successful opens only.
  if (device.script.open_error) return fail(ErrorKind::Io, *device.script.open_error);
  ++device.opens;
  ++device.streams;
  // The mode is stored without checking it against the script's modes.
  device.opened_mode = mode;
  return std::make_unique<FakeWebcamStream>(*this, node, device.generation, device.script.output, clock_.now());
}

Result<std::optional<std::vector<std::uint8_t>>> FakeWebcams::read(const std::string& node, std::uint64_t generation,
                                                                   base::SteadyTime& last, base::Duration wait) {
  std::unique_lock lock(mutex_);
  // True when the device is absent or was replaced since the stream opened. It reads the table, so
  // the mutex must be held.
  const auto gone = [&] {
    auto found = devices_.find(node);
    return found == devices_.end() || !found->second.present || found->second.generation != generation;
  };
  const base::Duration period = devices_[node].script.period;
  const base::SteadyTime due = last + period;
  // Waits for the picture or the caller's limit, whichever is first. With a 33 ms period and a
  // picture just taken, a wait of 100 ms ends at 33 ms with a picture, and one of 10 ms ends at 10
  // ms with none.
  const base::SteadyTime deadline = std::min(due, base::deadline_after(clock_.now(), wait));
  clock_.wait_until(lock, changed_, deadline, gone);
  // Asked again after the wait, because the wait ends for a deadline as well as for a lost device;
  // a lost device wins over a due picture.
  if (gone()) return fail(ErrorKind::NotFound, "the device is gone");
  if (clock_.now() < due) return std::optional<std::vector<std::uint8_t>>();
  // Counted from now, not from the due time, so missed pictures are not made up: a read at 100 ms
  // after one at 0 gives one picture, and the next is due at 133 ms.
  last = clock_.now();
  return std::optional<std::vector<std::uint8_t>>(devices_[node].script.picture);
}

void FakeWebcams::close(const std::string& node) {
  std::lock_guard lock(mutex_);
  auto found = devices_.find(node);
  // The check keeps the unsigned count from wrapping below zero.
  if (found != devices_.end() && found->second.streams > 0) {
    --found->second.streams;
  }
}

}  // namespace tavro::platform
