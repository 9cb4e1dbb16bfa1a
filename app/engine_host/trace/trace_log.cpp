#include "engine_host/trace/trace_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "engine_host/trace/trace_record.h"

namespace tavro::app::engine_host {
namespace {

std::optional<std::string> process_env(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

struct TraceSink {
  std::once_flag once;
  std::atomic<bool> decided{false};  // spares later calls the cost of call_once itself
  std::unique_ptr<TraceFile> file;
};

// Never destroyed: threads may still trace while the process exits.
TraceSink& sink() {
  static TraceSink* const instance = new TraceSink;
  return *instance;
}

}  // namespace

std::optional<std::filesystem::path> trace_path(const base::EnvLookup& env) {
  const std::optional<std::string> value = env("TAVRO_TRACE");
  if (!value || value->empty() || value->front() != '/') return std::nullopt;
  return std::filesystem::path(*value);
}

std::optional<std::filesystem::path> trace_path() { return trace_path(process_env); }

std::unique_ptr<TraceFile> TraceFile::open(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  return std::unique_ptr<TraceFile>(new TraceFile(fd));
}

TraceFile::~TraceFile() { ::close(fd_); }

void TraceFile::write(const nlohmann::json& event, base::Clock& clock, bool caption_texts) {
  std::lock_guard lock(mutex_);
  const std::string line = trace_line(clock.wall_now(), trace_record(event, caption_texts));
  // One write for the whole line: with O_APPEND no other writer's line can land inside it.
  while (::write(fd_, line.data(), line.size()) < 0 && errno == EINTR) {
  }
}

TraceFile* trace_file() {
  TraceSink& s = sink();
  if (!s.decided.load(std::memory_order_acquire)) {
    std::call_once(s.once, [&s] {
      if (auto path = trace_path()) s.file = TraceFile::open(*path);
      s.decided.store(true, std::memory_order_release);
    });
  }
  return s.file.get();
}

bool trace_text() { return false; }

void trace_event(const nlohmann::json& event) {
  if (TraceFile* file = trace_file()) file->write(event, base::system_clock(), trace_text());
}

nlohmann::json catch_up_record(std::optional<std::uint64_t> had, std::uint64_t kept) {
  return {{"kind", "catch-up"}, {"had", had ? nlohmann::json(*had) : nlohmann::json(nullptr)}, {"kept", kept}};
}

void catch_up_trace(std::optional<std::uint64_t> had, std::uint64_t kept) { trace_event(catch_up_record(had, kept)); }

}  // namespace tavro::app::engine_host
