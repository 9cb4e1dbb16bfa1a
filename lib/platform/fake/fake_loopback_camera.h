// FakeLoopbackCamera: loopback camera nodes for tests. The test scripts the nodes (a loopback node, another
// driver's node of the same name, a node that keeps a foreign format, a node that vanishes or whose writes fail),
// starts and stops readers, and reads back every frame written, in order. See "platform/loopback_camera.h".
//
//   FakeLoopbackCamera camera;
//   camera.add_node("/dev/video7", "Tavro Camera");
//   ... code under test attaches and writes ...
//   camera.reader_start("/dev/video7");
//   EXPECT_EQ(camera.frames("/dev/video7").size(), 1u);
//   camera.vanish("/dev/video7");          // writes fail as gone, find no longer sees it
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/loopback_camera.h"

namespace tavro::platform {

// kFakeOtherDriverText: the attach failure of a node of another driver.
inline constexpr std::string_view kFakeOtherDriverText = "no loopback device";

// FakeNode: one scripted node.
struct FakeNode {
  std::string label = {};
  bool loopback = true;                                   // false: another driver's node (attach fails with Open)
  std::optional<VideoFormat> kept_format = std::nullopt;  // a format another program set: attaching another fails
  std::optional<std::string> open_error = std::nullopt;   // attach fails with Open and this text
};

// FakeLoopbackCamera: thread-safe; must outlive the writers it makes.
class FakeLoopbackCamera final : public LoopbackCamera {
 public:
  // add_node: a node at `path` (replacing one there), found by its label. Nodes are searched in path order.
  void add_node(const std::string& path, FakeNode node);
  void add_node(const std::string& path, const std::string& label) { add_node(path, FakeNode{.label = label}); }
  // vanish: the node goes: find no longer sees it and its writers' writes fail as gone (kind NotFound).
  void vanish(const std::string& path);
  // fail_writes: every write on the node fails with kind Io and `text`; none lets them work again.
  void fail_writes(const std::string& path, std::optional<std::string> text);
  // reader_start, reader_stop: one reader more or less on the node.
  void reader_start(const std::string& path);
  void reader_stop(const std::string& path);
  // readers_unknown: readers() answers none on the node, as a driver that does not tell.
  void readers_unknown(const std::string& path);

  // frames: every frame written on the node, in order (kept across a vanish).
  std::vector<std::vector<std::uint8_t>> frames(const std::string& path) const;
  // attached: the format of the node's live writer; none when no writer is attached.
  std::optional<VideoFormat> attached(const std::string& path) const;
  // reader_setup: the set-up the node's last writer attached with; none before any attach.
  std::optional<ReaderSetup> reader_setup(const std::string& path) const;
  // detaches: how many writers of the node have been dropped.
  std::size_t detaches(const std::string& path) const;

  Result<std::string> find(std::string_view label) override;
  std::expected<std::unique_ptr<LoopbackWriter>, AttachError> attach(const std::string& node, const VideoFormat& format,
                                                                     const ReaderSetup& setup) override;

 private:
  friend class FakeLoopbackWriter;
  struct Node {
    FakeNode script;
    bool present = true;
    std::uint64_t generation = 0;  // a node added again at the same path is another node to old writers
    std::optional<std::string> write_error;
    std::uint32_t readers = 0;
    bool readers_known = true;
    std::optional<VideoFormat> attached;
    std::optional<ReaderSetup> reader_setup;
    std::size_t detaches = 0;
    std::vector<std::vector<std::uint8_t>> frames;
  };
  Result<void> write(const std::string& path, std::uint64_t generation, std::span<const std::uint8_t> bytes);
  std::optional<std::uint32_t> readers_of(const std::string& path);
  void detach(const std::string& path, std::uint64_t generation);
  Node& node(const std::string& path);

  mutable std::mutex mutex_;
  std::map<std::string, Node> nodes_;
  std::uint64_t generations_ = 0;
};

}  // namespace tavro::platform
