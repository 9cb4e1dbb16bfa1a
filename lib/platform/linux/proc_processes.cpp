#include "platform/linux/proc_processes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>
#include <system_error>

namespace tavro::platform {
namespace {

std::filesystem::path proc_dir(std::uint32_t pid) { return std::filesystem::path("/proc") / std::to_string(pid); }

// The first bytes of a /proc file; nullopt when it cannot be opened (the process is gone).
std::optional<std::string> read_proc_file(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text(4096, '\0');
  ssize_t n;
  while ((n = ::read(fd, text.data(), text.size())) < 0 && errno == EINTR) {
  }
  ::close(fd);
  if (n < 0) return std::nullopt;
  text.resize(static_cast<std::size_t>(n));
  return text;
}

struct StatFields {
  std::string comm;
  std::uint32_t parent_pid = 0;
};

// "pid (comm) state ppid ...": comm may hold spaces and parentheses, so it ends at the last ')'.
std::optional<StatFields> parse_stat(std::string_view stat) {
  std::size_t open = stat.find('(');
  std::size_t close = stat.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
  std::string_view rest = stat.substr(close + 1);  // " S 1234 ..."
  if (rest.size() < 4 || rest[0] != ' ' || rest[2] != ' ') return std::nullopt;
  rest.remove_prefix(3);
  StatFields fields;
  auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), fields.parent_pid);
  if (error != std::errc() || end == rest.data()) return std::nullopt;
  fields.comm = std::string(stat.substr(open + 1, close - open - 1));
  return fields;
}

std::optional<std::filesystem::path> read_exe(std::uint32_t pid) {
  std::error_code error;
  auto exe = std::filesystem::read_symlink(proc_dir(pid) / "exe", error);
  if (error || exe.empty()) return std::nullopt;
  return exe;
}

std::optional<ProcessInfo> read_process(std::uint32_t pid) {
  if (pid == 0) return std::nullopt;
  auto stat_path = proc_dir(pid) / "stat";
  auto stat = read_proc_file(stat_path);
  if (!stat) return std::nullopt;
  auto fields = parse_stat(*stat);
  if (!fields) return std::nullopt;
  ProcessInfo info;
  info.pid = pid;
  info.parent_pid = fields->parent_pid;
  if (auto exe = read_exe(pid)) {
    info.exe_path = std::move(*exe);
    info.name = info.exe_path.filename().string();
  } else {
    // Unreadable for lack of rights, a kernel thread, or gone meanwhile: only the last is left out.
    if (!read_proc_file(stat_path)) return std::nullopt;
    info.name = std::move(fields->comm);
  }
  return info;
}

std::optional<std::uint32_t> pid_of(std::string_view name) {
  std::uint32_t pid = 0;
  auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (error != std::errc() || end != name.data() + name.size() || pid == 0) return std::nullopt;
  return pid;
}

class ProcProcesses final : public Processes {
 public:
  [[nodiscard]] Result<std::vector<ProcessInfo>> snapshot() override {
    std::error_code error;
    std::filesystem::directory_iterator it("/proc", error);
    if (error) return fail(ErrorKind::Unavailable, "the process list could not be read");
    std::vector<ProcessInfo> processes;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
      if (error) return fail(ErrorKind::Unavailable, "the process list could not be read");
      auto pid = pid_of(it->path().filename().native());
      if (!pid) continue;
      if (auto info = read_process(*pid)) processes.push_back(std::move(*info));
    }
    return processes;
  }

  std::optional<ProcessInfo> find(std::uint32_t pid) override { return read_process(pid); }

  std::optional<std::filesystem::path> image_path(std::uint32_t pid) override {
    if (pid == 0) return std::nullopt;
    return read_exe(pid);
  }
};

}  // namespace

std::unique_ptr<Processes> linux_processes() { return std::make_unique<ProcProcesses>(); }

}  // namespace tavro::platform
