#include "os/crash/crash_records.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <limits>
#include <memory>
#include <system_error>
#include <thread>

#include "base/files.h"
#include "os/crash/crash_panic.h"
#include "os/crash/crash_tidy.h"
#include "os/crash/own_process.h"
#include "os/report/recent_events_log.h"
#include "platform/linux/proc_processes.h"

namespace tavro::app::os {
namespace {

// A report or a run file is a few kilobytes at most (40 lines of 160 bytes); more is not one of ours.
constexpr std::size_t kRecordMaxBytes = 64 * 1024;

void remove_quietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

void folder_make(const std::filesystem::path& folder) {
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
}

// write_in_place: `bytes` into `path`, created or truncated, one write loop; a link there is not followed.
void write_in_place(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return;
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  ::close(fd);
}

// FoundRun: a run file of a process that is gone.
struct FoundRun {
  std::filesystem::file_time_type written;
  Run run;
};

}  // namespace

std::filesystem::path run_file_path(const std::filesystem::path& folder, std::uint32_t pid) {
  return folder / kRunsFolder / ("run-" + std::to_string(pid) + ".json");
}

std::optional<std::uint32_t> run_file_name_pid(std::string_view name) {
  constexpr std::string_view kStart = "run-";
  constexpr std::string_view kEnd = ".json";
  if (!name.starts_with(kStart) || !name.ends_with(kEnd) || name.size() < kStart.size() + kEnd.size()) {
    return std::nullopt;
  }
  std::string_view digits = name.substr(kStart.size(), name.size() - kStart.size() - kEnd.size());
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
  std::uint32_t pid = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return pid;
}

void run_file_write(const std::filesystem::path& folder, std::uint32_t pid, const Run& run) {
  folder_make(folder / kRunsFolder);
  // In place, not through a temporary file: it is rewritten at every engine event, and a torn file still
  // tells the next start that this run ended abnormally.
  write_in_place(run_file_path(folder, pid), run_json(run));
}

std::optional<Crash> crash_load(const std::filesystem::path& folder) {
  auto text = base::read_file(folder / kCrashReportFile, kRecordMaxBytes);
  if (!text) return std::nullopt;
  std::optional<Crash> crash = crash_parse(*text);
  if (!crash) return std::nullopt;
  return crash_tidy(std::move(*crash));
}

bool CrashRecords::configure(const std::filesystem::path& folder, std::string_view version) {
  folder_make(folder);
  bool first = false;
  std::call_once(configure_once_, [&] {
    folder_ = folder;
    version_ = std::string(version);
    configured_.store(true, std::memory_order_release);
    first = true;
  });
  return first;
}

bool CrashRecords::crash_start_check(bool in_app_marker) {
  if (!configured()) return false;
  std::optional<FoundRun> newest;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder_ / kRunsFolder, error), end; !error && it != end;
       it.increment(error)) {
    const std::filesystem::directory_entry& entry = *it;
    const std::optional<std::uint32_t> pid = run_file_name_pid(entry.path().filename().string());
    if (!pid) continue;
    // Only plain files: a link is not a run file this program wrote, and is neither followed nor deleted.
    std::error_code kind_error;
    if (!entry.is_regular_file(kind_error) || entry.is_symlink(kind_error)) continue;
    if (*pid != process_.own_pid && process_.other_running(*pid)) continue;
    std::error_code time_error;
    const std::filesystem::file_time_type written = entry.last_write_time(time_error);
    Run run;
    if (auto text = base::read_file(entry.path(), kRecordMaxBytes)) run = run_parse(*text).value_or(Run{});
    remove_quietly(entry.path());
    if (!newest || written >= newest->written) newest = FoundRun{written, std::move(run)};
  }
  const CrashKind kind = in_app_marker ? CrashKind::InAppTranslation : CrashKind::UnexpectedExit;
  if (newest) {
    crash_save(folder_, {.kind = kind,
                         .version = newest->run.version.empty() ? version_ : newest->run.version,
                         .events = std::move(newest->run.events)});
  } else if (in_app_marker) {
    crash_save(folder_, {.kind = CrashKind::InAppTranslation, .version = version_});
  }
  run_file_write(folder_, process_.own_pid, {.version = version_});
  return crash_load(folder_).has_value();
}

void CrashRecords::crash_note_event(const nlohmann::json& event, const core::RecentEvents& log,
                                    const base::Clock& clock) {
  if (!configured() || !event.is_object()) return;
  const auto kind = event.find("kind");
  if (kind == event.end() || (*kind != "notice" && *kind != "state")) return;
  std::vector<std::string> lines = recent_event_lines(log, clock);
  {
    std::lock_guard hold(snapshot_lock_);
    snapshot_ = lines;
  }
  run_file_write(folder_, process_.own_pid, {.version = version_, .events = lines});
  const auto notice = event.find("notice");
  if (*kind == "notice" && notice != event.end() && *notice == "translation-restarting") {
    crash_save(folder_, {.kind = CrashKind::TranslationServer, .version = version_, .events = std::move(lines)});
  }
}

void CrashRecords::run_file_remove() {
  if (configured()) remove_quietly(run_file_path(folder_, process_.own_pid));
}

void CrashRecords::crash_save(const std::filesystem::path& folder, const Crash& crash) {
  const bool gives_way = crash.kind == CrashKind::UnexpectedExit || crash.kind == CrashKind::TranslationServer;
  if (gives_way && crash_load(folder)) {
    if (crash.kind == CrashKind::TranslationServer && process_.count_crash) process_.count_crash();
    return;
  }
  if (process_.count_crash) process_.count_crash();
  const std::string text = crash_json(crash_tidy(crash));
  folder_make(folder);
  std::lock_guard hold(report_write_lock_);
  (void)base::write_file_atomic(folder / kCrashReportFile, text);
}

void CrashRecords::crash_discard() {
  {
    std::lock_guard hold(pending_lock_);
    pending_.reset();
  }
  if (configured()) remove_quietly(folder_ / kCrashReportFile);
}

void CrashRecords::pending_text_set(std::string text) {
  std::lock_guard hold(pending_lock_);
  pending_ = std::move(text);
}

std::optional<std::string> CrashRecords::pending_text() const {
  std::lock_guard hold(pending_lock_);
  return pending_;
}

bool CrashRecords::panic_report(const std::source_location& where) {
  if (!configured()) return false;
  if (panicked_.exchange(true)) {
    // Another thread's failure writes the report: give it time to finish before this one may end the
    // process. Bounded, so that a failure inside that very writing cannot hang.
    for (int waited = 0; waited < 200 && !panic_saved_.load(); ++waited) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // Only the first failure tries the lock, so that a second one failing beside it cannot take the events
  // away; never waiting: the failure may have come while this very thread held it.
  std::vector<std::string> events;
  if (std::unique_lock hold(snapshot_lock_, std::try_to_lock); hold.owns_lock()) events = snapshot_;
  crash_save(folder_, {.kind = CrashKind::Panic,
                       .version = version_,
                       .location = location_scrub(where.file_name(), where.line(), where.column()),
                       .events = std::move(events)});
  panic_saved_.store(true);
  return true;
}

CrashRecords& program_crash_records(std::function<void()> count_crash) {
  static CrashRecords records({.own_pid = static_cast<std::uint32_t>(::getpid()),
                               .other_running =
                                   [](std::uint32_t pid) {
                                     static const std::unique_ptr<platform::Processes> processes =
                                         platform::linux_processes();
                                     return own_process_running(*processes, pid);
                                   },
                               .count_crash = std::move(count_crash)});
  return records;
}

}  // namespace tavro::app::os
