#include "base/thread.h"

#include <cxxabi.h>

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

#include "base/log.h"
#include "base/panic.h"

namespace tavro::base {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::uint64_t, std::string> names;  // by id, which grows with each start
  std::uint64_t next_id = 1;
};

Registry& registry() {
  static Registry* instance = new Registry;  // never destroyed: detached threads may end after exit begins
  return *instance;
}

void unregister(std::uint64_t id) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.names.erase(id);
}

thread_local std::uint64_t current_id = 0;

struct Start {
  std::uint64_t id;
  std::string name;
  std::function<void()> body;
  std::function<void(const std::string&)> on_error;
};

void report(const Start& start, const char* what) {
  const std::string text = "internal error in " + start.name + ": " + what;
  panic_note(text);
  if (start.on_error) {
    try {
      start.on_error(text);
      return;
    } catch (...) {
    }
  }
  log_line("tavro", text);
}

void* thread_main(void* arg) {
  std::unique_ptr<Start> start(static_cast<Start*>(arg));
  current_id = start->id;
  // Also runs when pthread_exit unwinds the body.
  struct Leave {
    std::uint64_t id;
    ~Leave() {
      unregister(id);
      current_id = 0;
    }
  } leave{start->id};
  pthread_setname_np(pthread_self(), os_thread_name(start->name).c_str());
  try {
    start->body();
  } catch (abi::__forced_unwind&) {
    throw;  // pthread_exit / cancellation: must go on unwinding
  } catch (const std::exception& e) {
    report(*start, e.what());
  } catch (...) {
    report(*start, "unknown exception");
  }
  start->body = nullptr;  // what the body holds goes with it, before the name leaves the registry
  return nullptr;
}

}  // namespace

Thread::Thread(pthread_t handle) : handle_(handle), joinable_(true) {}

Thread::Thread(Thread&& other) noexcept : handle_(other.handle_), joinable_(std::exchange(other.joinable_, false)) {}

Thread& Thread::operator=(Thread&& other) noexcept {
  if (this != &other) {
    join();
    handle_ = other.handle_;
    joinable_ = std::exchange(other.joinable_, false);
  }
  return *this;
}

Thread::~Thread() { join(); }

bool Thread::joinable() const { return joinable_; }

void Thread::join() {
  if (!joinable_) return;
  joinable_ = false;
  // Joining itself would deadlock (EDEADLK): the thread is ending its own owner, so let it finish alone.
  if (pthread_equal(handle_, pthread_self())) {
    pthread_detach(handle_);
    return;
  }
  pthread_join(handle_, nullptr);
}

bool Thread::try_join() {
  if (!joinable_) return true;
  if (pthread_tryjoin_np(handle_, nullptr) != 0) return false;
  joinable_ = false;
  return true;
}

void Thread::detach() {
  if (!joinable_) return;
  joinable_ = false;
  pthread_detach(handle_);
}

namespace {

// refused: the failure of a start the system refused with `code` (an errno value), in the system's words.
std::unexpected<Error> refused(int code) {
  return fail(ErrorKind::Unavailable,
              "failed to start a thread: " + std::error_code(code, std::generic_category()).message());
}

}  // namespace

Result<Thread> spawn_thread(ThreadOptions options, std::function<void()> body) {
  pthread_attr_t attr;
  if (const int code = pthread_attr_init(&attr); code != 0) return refused(code);
  struct AttrGuard {
    pthread_attr_t* attr;
    ~AttrGuard() { pthread_attr_destroy(attr); }
  } attr_guard{&attr};
  if (const int code = pthread_attr_setstacksize(&attr, options.stack_size); code != 0) return refused(code);

  auto start = std::make_unique<Start>();
  start->name = options.name;
  start->body = std::move(body);
  start->on_error = std::move(options.on_error);
  Registry& r = registry();
  {
    std::lock_guard lock(r.mutex);
    start->id = r.next_id++;
    r.names.emplace(start->id, options.name);
  }
  const std::uint64_t id = start->id;
  pthread_t handle;
  if (const int code = pthread_create(&handle, &attr, &thread_main, start.get()); code != 0) {
    unregister(id);
    return refused(code);
  }
  start.release();  // thread_main owns it now
  return Thread(handle);
}

std::vector<std::string> live_thread_names() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  std::vector<std::string> names;
  names.reserve(r.names.size());
  for (const auto& [id, name] : r.names) names.push_back(name);
  return names;
}

std::string current_thread_name() {
  if (current_id == 0) return "";
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.names.find(current_id);
  return it == r.names.end() ? "" : it->second;
}

std::string os_thread_name(const std::string& name) {
  constexpr std::size_t kMax = 15;  // the kernel's 16 bytes, less the terminating NUL
  if (name.size() <= kMax) return name;
  std::size_t cut = kMax;
  // Back over the continuation bytes (10xxxxxx) of the character that straddles the cut; a character
  // has at most three.
  for (int i = 0; i < 3 && cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80; ++i) --cut;
  return name.substr(0, cut);
}

}  // namespace tavro::base
