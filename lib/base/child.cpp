#include "base/child.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string_view>
#include <utility>

#include "base/thread.h"

extern char** environ;

namespace tavro::base {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) reset(other.release());
  return *this;
}

int UniqueFd::release() { return std::exchange(fd_, -1); }

void UniqueFd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

std::string describe_exit(const ExitStatus& status) {
  if (status.signal) return "signal " + std::to_string(*status.signal);
  return "exit code " + std::to_string(status.code.value_or(-1));
}

namespace {

constexpr const char* kCannotStart = "the program could not be started";

// What the child writes to the status pipe when it cannot reach exec; nothing arrives when exec succeeds.
enum class Stage : int { Setup, Chdir, Exec };
struct ChildFailure {
  Stage stage;
  int error;
};

// Everything the forked child needs, built (and allocated) by the caller before the fork.
struct Prepared {
  std::string path;
  std::vector<std::string> arg_storage;
  std::vector<std::string> env_storage;
  std::vector<char*> argv;
  std::vector<char*> envp;
  std::string cwd;                     // empty: stay
  int stdio_source[3] = {-1, -1, -1};  // descriptor that becomes 0, 1, 2; -1 inherits
  int status_fd = -1;
  pid_t parent = 0;
  sigset_t empty_mask;
};

bool has_nul(std::string_view s) { return s.find('\0') != std::string_view::npos; }

// Runs in the forked child: async-signal-safe calls only, no allocation, no locks.
[[noreturn]] void run_child(const Prepared& p) {
  auto report = [&p](Stage stage, int error) {
    ChildFailure failure{stage, error};
    [[maybe_unused]] auto n = ::write(p.status_fd, &failure, sizeof failure);
    ::_exit(127);
  };
  if (::setpgid(0, 0) != 0) report(Stage::Setup, errno);
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) report(Stage::Setup, errno);
  // The parent may have died before prctl took effect; then no signal will come.
  if (::getppid() != p.parent) ::_exit(127);

  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig != SIGKILL && sig != SIGSTOP) ::sigaction(sig, &default_action, nullptr);
  }
  ::sigprocmask(SIG_SETMASK, &p.empty_mask, nullptr);

  for (int target = 0; target < 3; ++target) {
    if (p.stdio_source[target] >= 0 && ::dup2(p.stdio_source[target], target) < 0) report(Stage::Setup, errno);
  }
  // Descriptors other libraries opened without O_CLOEXEC must not leak into the program.
  ::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);

  if (!p.cwd.empty() && ::chdir(p.cwd.c_str()) != 0) report(Stage::Chdir, errno);
  ::execve(p.path.c_str(), p.argv.data(), p.envp.data());
  report(Stage::Exec, errno);
  ::_exit(127);  // not reached
}

// The process-wide thread that forks every child (see child.h for why one thread).
class Spawner {
 public:
  // fork: forks a child that runs `prepared`; returns its pid, or -errno.
  [[nodiscard]] static Result<pid_t> fork(const Prepared& prepared) {
    Spawner& s = instance();
    TAVRO_TRY(s.ensure_started());
    Job job{&prepared};
    std::unique_lock lock(s.mutex_);
    s.jobs_.push_back(&job);
    s.work_.notify_one();
    s.done_.wait(lock, [&job] { return job.done; });
    if (job.pid < 0) {
      return fail(job.error == ENOMEM || job.error == EAGAIN ? ErrorKind::Unavailable : ErrorKind::Internal,
                  kCannotStart);
    }
    return job.pid;
  }

 private:
  struct Job {
    const Prepared* prepared;
    pid_t pid = -1;
    int error = 0;
    bool done = false;
  };

  // Never destroyed: the thread must outlive every child, so it lives as long as the process.
  static Spawner& instance() {
    static Spawner* spawner = new Spawner;
    return *spawner;
  }

  [[nodiscard]] Result<void> ensure_started() {
    std::lock_guard lock(start_mutex_);
    if (thread_.joinable()) return {};
    ThreadOptions options;
    options.name = "tavro-spawn";
    auto thread = spawn_thread(std::move(options), [this] { run(); });
    if (!thread) return fail(ErrorKind::Unavailable, kCannotStart);
    thread_ = std::move(*thread);
    return {};
  }

  void run() {
    // Blocked here, no signal handler of the program can run in a child before it resets them.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    std::unique_lock lock(mutex_);
    for (;;) {
      work_.wait(lock, [this] { return !jobs_.empty(); });
      Job* job = jobs_.front();
      jobs_.pop_front();
      lock.unlock();
      pid_t pid = ::fork();
      if (pid == 0) run_child(*job->prepared);
      int error = errno;
      lock.lock();
      job->pid = pid;
      job->error = error;
      job->done = true;
      done_.notify_all();
    }
  }

  std::mutex start_mutex_;
  Thread thread_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable done_;
  std::deque<Job*> jobs_;
};

// Moves `fd` to a number above the standard streams so that the child's dup2 onto 0..2 cannot clobber it.
bool lift_above_stdio(UniqueFd& fd) {
  if (fd.get() >= 3) return true;
  int lifted = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, 3);
  if (lifted < 0) return false;
  fd.reset(lifted);
  return true;
}

bool make_pipe(UniqueFd& read_end, UniqueFd& write_end) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  read_end.reset(fds[0]);
  write_end.reset(fds[1]);
  return lift_above_stdio(read_end) && lift_above_stdio(write_end);
}

std::string_view env_name(std::string_view entry) { return entry.substr(0, entry.find('=')); }

// The child's environment: this program's, with the changes applied.
std::vector<std::string> child_environment(const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    std::string_view entry(*e);
    if (!changes.contains(std::string(env_name(entry)))) env.emplace_back(entry);
  }
  for (const auto& [name, value] : changes) {
    if (value) env.push_back(name + "=" + *value);
  }
  return env;
}

// The first regular executable file named `program` in the PATH of `env`. Relative PATH entries are
// skipped: they would depend on the working folder.
[[nodiscard]] Result<std::string> search_path(const std::string& program, const std::vector<std::string>& env) {
  std::string_view path = "/usr/local/bin:/usr/bin:/bin";
  for (const auto& entry : env) {
    if (env_name(entry) == "PATH") path = std::string_view(entry).substr(5);
  }
  bool denied = false;
  while (true) {
    std::size_t colon = path.find(':');
    std::string_view dir = path.substr(0, colon);
    if (!dir.empty() && dir.front() == '/') {
      std::string candidate(dir);
      if (candidate.back() != '/') candidate += '/';
      candidate += program;
      struct stat st {};
      if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        denied = true;
      }
    }
    if (colon == std::string_view::npos) break;
    path.remove_prefix(colon + 1);
  }
  return fail(denied ? ErrorKind::InvalidInput : ErrorKind::NotFound, kCannotStart);
}

Error failure_error(const ChildFailure& failure) {
  switch (failure.stage) {
    case Stage::Chdir: return {ErrorKind::NotFound, "the working folder could not be entered"};
    case Stage::Exec:
      switch (failure.error) {
        case ENOENT:
        case ENOTDIR:
        case ELOOP:
        case ENAMETOOLONG: return {ErrorKind::NotFound, kCannotStart};
        case ENOMEM:
        case EAGAIN:
        case EMFILE:
        case ENFILE: return {ErrorKind::Unavailable, kCannotStart};
        default:  // EACCES, ENOEXEC, EISDIR, EPERM, ETXTBSY, E2BIG, ELIBBAD, ...
          return {ErrorKind::InvalidInput, kCannotStart};
      }
    case Stage::Setup: break;
  }
  return {ErrorKind::Unavailable, kCannotStart};
}

ExitStatus decode_wait_status(int status) {
  if (WIFSIGNALED(status)) return {.code = std::nullopt, .signal = WTERMSIG(status)};
  return {.code = WEXITSTATUS(status), .signal = std::nullopt};
}

void reap_blocking(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

struct Child::State {
  pid_t pid = 0;
  UniqueFd pidfd;
  UniqueFd stdio[3];
  std::mutex mutex;
  std::optional<ExitStatus> status;

  // Signals the group, or the child alone when it left its group. Caller holds `mutex`.
  [[nodiscard]] Result<void> signal_locked(int sig) {
    if (status) return {};
    if (::kill(-pid, sig) == 0) return {};
    if (errno == ESRCH && ::kill(pid, sig) == 0) return {};
    if (errno == ESRCH) return {};
    return fail(ErrorKind::Internal, "the child process could not be signalled");
  }

  // Reaps the child if it has ended. Caller holds `mutex`.
  [[nodiscard]] Result<std::optional<ExitStatus>> reap_locked() {
    if (status) return status;
    int raw = 0;
    pid_t got;
    while ((got = ::waitpid(pid, &raw, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (got < 0) return fail(ErrorKind::Internal, "the child process was reaped elsewhere");
    if (got == 0) return std::optional<ExitStatus>{};
    status = decode_wait_status(raw);
    return status;
  }

  [[nodiscard]] Result<std::optional<ExitStatus>> reap() {
    std::lock_guard lock(mutex);
    return reap_locked();
  }

  // Blocks until the pidfd says the child ended or `timeout` passed (nullopt: no limit).
  void await_exit(std::optional<std::chrono::nanoseconds> timeout) {
    int fd;
    {
      std::lock_guard lock(mutex);
      if (status) return;
      fd = pidfd.get();
    }
    pollfd pfd{.fd = fd, .events = POLLIN, .revents = 0};
    if (!timeout) {
      while (::poll(&pfd, 1, -1) < 0 && errno == EINTR) {
      }
      return;
    }
    auto deadline = std::chrono::steady_clock::now() + *timeout;
    for (;;) {
      auto left = std::max(deadline - std::chrono::steady_clock::now(), std::chrono::nanoseconds(0));
      auto secs = std::chrono::duration_cast<std::chrono::seconds>(left);
      timespec ts{.tv_sec = static_cast<time_t>(secs.count()), .tv_nsec = static_cast<long>((left - secs).count())};
      if (::ppoll(&pfd, 1, &ts, nullptr) >= 0 || errno != EINTR) return;
    }
  }
};

Child::Child() = default;
Child::Child(std::unique_ptr<State> state) : state_(std::move(state)) {}
Child::Child(Child&&) noexcept = default;

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    Child dropped(std::move(*this));
    state_ = std::move(other.state_);
  }
  return *this;
}

Child::~Child() {
  if (!state_) return;
  std::lock_guard lock(state_->mutex);
  if (state_->status) return;
  (void)state_->signal_locked(SIGKILL);  // a child that has ended already is reaped all the same
  reap_blocking(state_->pid);
}

std::int32_t Child::pid() const { return state_ ? state_->pid : 0; }

UniqueFd Child::take_stdin() { return state_ ? std::move(state_->stdio[0]) : UniqueFd(); }
UniqueFd Child::take_stdout() { return state_ ? std::move(state_->stdio[1]) : UniqueFd(); }
UniqueFd Child::take_stderr() { return state_ ? std::move(state_->stdio[2]) : UniqueFd(); }

Result<void> Child::kill() {
  if (!state_) return {};
  std::lock_guard lock(state_->mutex);
  return state_->signal_locked(SIGKILL);
}

Result<void> Child::terminate() {
  if (!state_) return {};
  std::lock_guard lock(state_->mutex);
  return state_->signal_locked(SIGTERM);
}

Result<ExitStatus> Child::wait() {
  if (!state_) return fail(ErrorKind::InvalidInput, "there is no child process");
  for (;;) {
    auto reaped = TAVRO_TRY(state_->reap());
    if (reaped) return *reaped;
    state_->await_exit(std::nullopt);
  }
}

Result<std::optional<ExitStatus>> Child::wait_for(Duration timeout) {
  if (!state_) return fail(ErrorKind::InvalidInput, "there is no child process");
  auto reaped = state_->reap();
  if (!reaped || *reaped) return reaped;
  state_->await_exit(timeout);
  return state_->reap();
}

Result<std::optional<ExitStatus>> Child::try_wait() {
  if (!state_) return fail(ErrorKind::InvalidInput, "there is no child process");
  return state_->reap();
}

Result<Child> start_child(const ChildOptions& options) {
  const Error invalid{ErrorKind::InvalidInput, "the child process options are not valid"};
  if (options.program.empty() || has_nul(options.program)) return std::unexpected(invalid);
  for (const auto& arg : options.args) {
    if (has_nul(arg)) return std::unexpected(invalid);
  }
  for (const auto& [name, value] : options.env) {
    if (name.empty() || name.find('=') != std::string::npos || has_nul(name) || (value && has_nul(*value))) {
      return std::unexpected(invalid);
    }
  }
  if (has_nul(options.working_folder.native())) return std::unexpected(invalid);

  Prepared p;
  p.env_storage = child_environment(options.env);
  if (options.program.find('/') == std::string::npos) {
    auto found = TAVRO_TRY(search_path(options.program, p.env_storage));
    p.path = std::move(found);
  } else if (options.program.front() == '/') {
    p.path = options.program;
  } else {
    return fail(ErrorKind::InvalidInput, "the program path must be absolute");
  }
  p.arg_storage.push_back(options.program);
  p.arg_storage.insert(p.arg_storage.end(), options.args.begin(), options.args.end());
  for (auto& a : p.arg_storage) p.argv.push_back(a.data());
  p.argv.push_back(nullptr);
  for (auto& e : p.env_storage) p.envp.push_back(e.data());
  p.envp.push_back(nullptr);
  p.cwd = options.working_folder.native();
  p.parent = ::getpid();
  sigemptyset(&p.empty_mask);

  // Descriptors: the child's ends are closed here once the child holds them; the parent's ends go to Child.
  auto state = std::make_unique<Child::State>();
  UniqueFd child_end[3];
  UniqueFd null_fd;
  const Stdio modes[3] = {options.stdin_mode, options.stdout_mode, options.stderr_mode};
  const Error no_resources{ErrorKind::Unavailable, kCannotStart};
  for (int i = 0; i < 3; ++i) {
    if (modes[i] == Stdio::Null) {
      if (!null_fd) {
        null_fd.reset(::open("/dev/null", O_RDWR | O_CLOEXEC));
        if (!null_fd || !lift_above_stdio(null_fd)) return std::unexpected(no_resources);
      }
      p.stdio_source[i] = null_fd.get();
    } else if (modes[i] == Stdio::Pipe) {
      bool made = i == 0 ? make_pipe(child_end[i], state->stdio[i]) : make_pipe(state->stdio[i], child_end[i]);
      if (!made) return std::unexpected(no_resources);
      p.stdio_source[i] = child_end[i].get();
    }
  }
  UniqueFd status_read;
  UniqueFd status_write;
  if (!make_pipe(status_read, status_write)) return std::unexpected(no_resources);
  p.status_fd = status_write.get();

  auto pid = TAVRO_TRY(Spawner::fork(p));
  status_write.reset();
  for (auto& fd : child_end) fd.reset();
  null_fd.reset();
  state->pid = pid;

  // EOF: exec succeeded (the pipe is close-on-exec). A record: the child failed and is exiting.
  ChildFailure failure{};
  ssize_t got;
  while ((got = ::read(status_read.get(), &failure, sizeof failure)) < 0 && errno == EINTR) {
  }
  if (got < 0) ::kill(-pid, SIGKILL);
  if (got != 0) {
    reap_blocking(pid);
    if (got != static_cast<ssize_t>(sizeof failure)) return std::unexpected(no_resources);
    return std::unexpected(failure_error(failure));
  }

  state->pidfd.reset(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  if (!state->pidfd) {
    ::kill(-pid, SIGKILL);
    reap_blocking(pid);
    return std::unexpected(no_resources);
  }
  return Child(std::move(state));
}

}  // namespace tavro::base
