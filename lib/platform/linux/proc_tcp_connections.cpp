#include "platform/linux/proc_tcp_connections.h"

#include <unordered_map>

#include "platform/linux/proc_tcp_table.h"

namespace tavro::platform {
namespace {

class ProcTcpConnections final : public TcpConnections {
 public:
  explicit ProcTcpConnections(std::filesystem::path proc) : proc_(std::move(proc)) {}

  [[nodiscard]] Result<std::vector<TcpRow>> rows(std::span<const std::uint32_t> owners) override {
    auto v4 = proc_file_text(proc_ / "net" / "tcp");
    if (!v4) return std::unexpected(Error{ErrorKind::Unavailable, "the socket table could not be read"});
    std::vector<TcpRow> rows = proc_tcp_rows(*v4, false);
    if (auto v6 = proc_file_text(proc_ / "net" / "tcp6")) {  // absent when IPv6 is off
      std::vector<TcpRow> more = proc_tcp_rows(*v6, true);
      rows.insert(rows.end(), more.begin(), more.end());
    }
    // The first asked process that holds an inode owns it (a child can inherit its parent's socket).
    std::unordered_map<std::uint64_t, std::uint32_t> holder;
    for (std::uint32_t pid : owners) {
      auto inodes = socket_inodes_of(pid, proc_);
      if (!inodes) continue;  // ended during the scan
      for (std::uint64_t inode : *inodes) holder.try_emplace(inode, pid);
    }
    for (TcpRow& row : rows) {
      if (row.inode == 0) continue;
      if (auto found = holder.find(row.inode); found != holder.end()) row.owner = found->second;
    }
    return rows;
  }

 private:
  const std::filesystem::path proc_;
};

}  // namespace

std::unique_ptr<TcpConnections> linux_tcp_connections(std::filesystem::path proc) {
  return std::make_unique<ProcTcpConnections>(std::move(proc));
}

}  // namespace tavro::platform
