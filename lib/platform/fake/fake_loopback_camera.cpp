/*
 * Keeps scripted camera nodes in a map keyed by path, which the test changes and the code under
 * test reaches through find, attach and the writer that attach returns. A writer holds no node
 * state: it keeps its path and the generation the node had at attach, and hands both back to the
 * camera on write and on drop. The camera compares that generation with the node's current one, so
 * a writer from before a replacement cannot write into the new node. One mutex guards the map.
 */
#include "platform/fake/fake_loopback_camera.h"

namespace tavro::platform {

class FakeLoopbackWriter final : public LoopbackWriter {
 public:
  FakeLoopbackWriter(FakeLoopbackCamera& camera, std::string path, std::uint64_t generation)
      : camera_(camera), path_(std::move(path)), generation_(generation) {}
  ~FakeLoopbackWriter() override { camera_.detach(path_, generation_); }

  Result<void> write_frame(std::span<const std::uint8_t> bytes) override {
    return camera_.write(path_, generation_, bytes);
  }
  std::optional<std::uint32_t> readers() override { return camera_.readers_of(path_); }

 private:
  FakeLoopbackCamera& camera_;
  std::string path_;
  std::uint64_t generation_;
};

// The caller holds mutex_. An unknown path gets a default entry here, which is why the const
// queries search nodes_ themselves.
FakeLoopbackCamera::Node& FakeLoopbackCamera::node(const std::string& path) { return nodes_[path]; }

void FakeLoopbackCamera::add_node(const std::string& path, FakeNode script) {
  std::lock_guard lock(mutex_);
  Node& entry = node(path);
  // Frames and the detach count belong to the path and survive the replacement; everything else,
  // such as write errors and reader counts, starts afresh, so script those after this call.
  const auto frames = std::move(entry.frames);
  const std::size_t detaches = entry.detaches;
  entry = Node{};
  entry.script = std::move(script);
  // Each call takes a new number. A writer attached at generation 1 meets 2 after the node is
  // added again, and its writes then fail with NotFound although the path is present.
  entry.generation = ++generations_;
  entry.frames = std::move(frames);
  entry.detaches = detaches;
}

void FakeLoopbackCamera::vanish(const std::string& path) {
  std::lock_guard lock(mutex_);
  Node& entry = node(path);
  entry.present = false;
  entry.attached.reset();
}

void FakeLoopbackCamera::fail_writes(const std::string& path, std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  node(path).write_error = std::move(text);
}

void FakeLoopbackCamera::reader_start(const std::string& path) {
  std::lock_guard lock(mutex_);
  ++node(path).readers;
}

void FakeLoopbackCamera::reader_stop(const std::string& path) {
  std::lock_guard lock(mutex_);
  Node& entry = node(path);
  // The count is unsigned, so a stop without a start must leave it at 0 rather than wrap.
  if (entry.readers > 0) --entry.readers;
}

void FakeLoopbackCamera::readers_unknown(const std::string& path) {
  std::lock_guard lock(mutex_);
  node(path).readers_known = false;
}

std::vector<std::vector<std::uint8_t>> FakeLoopbackCamera::frames(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const auto found = nodes_.find(path);
  return found == nodes_.end() ? std::vector<std::vector<std::uint8_t>>{} : found->second.frames;
}

std::optional<ReaderSetup> FakeLoopbackCamera::reader_setup(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const auto found = nodes_.find(path);
  return found == nodes_.end() ? std::nullopt : found->second.reader_setup;
}

std::optional<VideoFormat> FakeLoopbackCamera::attached(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const auto found = nodes_.find(path);
  return found == nodes_.end() ? std::nullopt : found->second.attached;
}

std::size_t FakeLoopbackCamera::detaches(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const auto found = nodes_.find(path);
  return found == nodes_.end() ? 0 : found->second.detaches;
}

Result<std::string> FakeLoopbackCamera::find(std::string_view label) {
  std::lock_guard lock(mutex_);
  for (const auto& [path, entry] : nodes_) {
    if (entry.present && entry.script.label == label) return path;
  }
  return fail(ErrorKind::NotFound, std::string(kNoSuchDevice));
}

std::expected<std::unique_ptr<LoopbackWriter>, AttachError> FakeLoopbackCamera::attach(const std::string& path,
                                                                                       const VideoFormat& format,
                                                                                       const ReaderSetup& setup) {
  std::lock_guard lock(mutex_);
  const auto found = nodes_.find(path);
  // The refusals come before the node is changed, so a failed attach leaves the format and set-up
  // of an earlier writer in place.
  if (found == nodes_.end() || !found->second.present) {
    return std::unexpected(AttachError{AttachFailure::Open, "No such file or directory"});
  }
  Node& entry = found->second;
  if (entry.script.open_error) return std::unexpected(AttachError{AttachFailure::Open, *entry.script.open_error});
  if (!entry.script.loopback)
    return std::unexpected(AttachError{AttachFailure::Open, std::string(kFakeOtherDriverText)});
  // The same format as the kept one passes; only a different one is refused.
  if (entry.script.kept_format && *entry.script.kept_format != format) {
    return std::unexpected(AttachError{AttachFailure::OtherFormat, "Device or resource busy"});
  }
  entry.attached = format;
  entry.reader_setup = setup;
  return std::make_unique<FakeLoopbackWriter>(*this, path, entry.generation);
}

Result<void> FakeLoopbackCamera::write(const std::string& path, std::uint64_t generation,
                                       std::span<const std::uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  Node& entry = node(path);
  // Being gone is checked first, so a vanished node answers NotFound even while fail_writes is
  // set.
  if (!entry.present || entry.generation != generation) return fail(ErrorKind::NotFound, "No such device");
  if (entry.write_error) return fail(ErrorKind::Io, *entry.write_error);
  entry.frames.emplace_back(bytes.begin(), bytes.end());
  return {};
}

std::optional<std::uint32_t> FakeLoopbackCamera::readers_of(const std::string& path) {
  std::lock_guard lock(mutex_);
  const Node& entry = node(path);
  if (!entry.readers_known) return std::nullopt;
  return entry.readers;
}

void FakeLoopbackCamera::detach(const std::string& path, std::uint64_t generation) {
  std::lock_guard lock(mutex_);
  Node& entry = node(path);
  ++entry.detaches;
  // A late drop of an old writer still counts, but must not clear the format that a writer of the
  // newer node set.
  if (entry.generation == generation) entry.attached.reset();
}

}  // namespace tavro::platform
