#include "platform/linux/x11_hotkeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/thread.h"
#include "platform/linux/x11_errors.h"

namespace tavro::platform {
namespace {

// The modifiers X adds for the lock keys; every grab is repeated under each of their combinations.
constexpr std::array<unsigned, 4> kLockVariants = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
constexpr unsigned kKeptModifiers = ControlMask | ShiftMask | Mod1Mask | Mod4Mask;

unsigned x_modifiers(std::uint8_t modifiers) {
  unsigned mask = 0;
  if ((modifiers & kModControl) != 0) mask |= ControlMask;
  if ((modifiers & kModShift) != 0) mask |= ShiftMask;
  if ((modifiers & kModAlt) != 0) mask |= Mod1Mask;
  if ((modifiers & kModSuper) != 0) mask |= Mod4Mask;
  return mask;
}

// kKeySyms: the keysym of each named key (accelerator_parse's names).
constexpr std::array<std::pair<std::string_view, KeySym>, 34> kKeySyms = {{
    {"Space", XK_space},
    {"Period", XK_period},
    {"Slash", XK_slash},
    {"Escape", XK_Escape},
    {"Enter", XK_Return},
    {"Tab", XK_Tab},
    {"Comma", XK_comma},
    {"Backslash", XK_backslash},
    {"Semicolon", XK_semicolon},
    {"Quote", XK_apostrophe},
    {"BracketLeft", XK_bracketleft},
    {"BracketRight", XK_bracketright},
    {"Minus", XK_minus},
    {"Equal", XK_equal},
    {"Backquote", XK_grave},
    {"ArrowUp", XK_Up},
    {"ArrowDown", XK_Down},
    {"ArrowLeft", XK_Left},
    {"ArrowRight", XK_Right},
    {"Backspace", XK_BackSpace},
    {"Delete", XK_Delete},
    {"Insert", XK_Insert},
    {"Home", XK_Home},
    {"End", XK_End},
    {"PageUp", XK_Prior},
    {"PageDown", XK_Next},
    {"PrintScreen", XK_Print},
    {"Pause", XK_Pause},
    {"NumpadAdd", XK_KP_Add},
    {"NumpadSubtract", XK_KP_Subtract},
    {"NumpadMultiply", XK_KP_Multiply},
    {"NumpadDivide", XK_KP_Divide},
    {"NumpadDecimal", XK_KP_Decimal},
    {"NumpadEnter", XK_KP_Enter},
}};

KeySym key_sym(const std::string& key) {
  for (const auto& [name, sym] : kKeySyms) {
    if (key == name) return sym;
  }
  if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') return XK_a + (key[0] - 'A');
  if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') return XK_0 + (key[0] - '0');
  if (key.size() == 7 && key.starts_with("Numpad") && key[6] >= '0' && key[6] <= '9') return XK_KP_0 + (key[6] - '0');
  if (key.size() >= 2 && key[0] == 'F' && key[1] >= '1' && key[1] <= '9') return XK_F1 + (std::stoi(key.substr(1)) - 1);
  return NoSymbol;
}

struct Grab {
  KeyAccelerator accelerator;
  KeyCode code = 0;
  unsigned mask = 0;
};

class X11Keys final : public GlobalKeys {
 public:
  X11Keys(Display* display, KeyPressHandler handler) : display_(display), handler_(std::move(handler)) {}

  ~X11Keys() override {
    stop_.store(true);
    wake();
    thread_.join();
    x11_errors_forget(display_);
    XCloseDisplay(display_);
    ::close(wake_[0]);
    ::close(wake_[1]);
  }

  Result<void> start() {
    if (::pipe(wake_.data()) != 0) return fail(ErrorKind::Io, "no pipe for the key thread");
    // A held key repeats as presses alone, without the release between them, so that a held shortcut gives one
    // press and one release (a server without the extension repeats with releases; the down marks still hold
    // off the repeated presses).
    Bool supported = False;
    (void)XkbSetDetectableAutoRepeat(display_, True, &supported);
    auto thread = base::spawn_thread({.name = "tavro-keys"}, [this] { loop(); });
    if (!thread) return std::unexpected(thread.error());
    thread_ = std::move(*thread);
    return {};
  }

  Result<void> grab(const KeyAccelerator& accelerator) override {
    return on_thread([this, &accelerator] { return grab_here(accelerator); });
  }

  void release(const KeyAccelerator& accelerator) override {
    (void)on_thread([this, &accelerator]() -> Result<void> {
      release_here(accelerator);
      return {};
    });
  }

 private:
  struct Job {
    std::function<Result<void>()> work;
    std::optional<Result<void>> done;
  };

  // on_thread: runs `work` on the key thread and waits for its answer.
  Result<void> on_thread(std::function<Result<void>()> work) {
    auto job = std::make_shared<Job>(Job{.work = std::move(work)});
    std::unique_lock lock(mutex_);
    if (stop_.load()) return fail(ErrorKind::Unavailable, "the key thread has ended");
    jobs_.push_back(job);
    wake();
    answered_.wait(lock, [&] { return job->done.has_value(); });
    return std::move(*job->done);
  }

  void wake() {
    const char byte = 1;
    (void)!::write(wake_[1], &byte, 1);
  }

  Result<void> grab_here(const KeyAccelerator& accelerator) {
    for (const Grab& held : grabs_) {
      if (held.accelerator == accelerator) return {};
    }
    const KeySym sym = key_sym(accelerator.key);
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display_, sym);
    if (code == 0) return fail(ErrorKind::InvalidInput, "no key for " + accelerator_text(accelerator));
    const unsigned mask = x_modifiers(accelerator.modifiers);
    const Window root = DefaultRootWindow(display_);
    (void)x11_errors_take();
    for (unsigned lock_variant : kLockVariants) {
      XGrabKey(display_, code, mask | lock_variant, root, False, GrabModeAsync, GrabModeAsync);
    }
    XSync(display_, False);
    if (x11_errors_take().access_refused) {
      for (unsigned lock_variant : kLockVariants) XUngrabKey(display_, code, mask | lock_variant, root);
      XSync(display_, False);
      (void)x11_errors_take();
      return fail(ErrorKind::Unavailable, std::string(kKeyBusy));
    }
    grabs_.push_back({accelerator, code, mask});
    return {};
  }

  void release_here(const KeyAccelerator& accelerator) {
    const Window root = DefaultRootWindow(display_);
    std::erase_if(grabs_, [&](const Grab& held) {
      if (held.accelerator != accelerator) return false;
      std::erase(down_, accelerator);
      for (unsigned lock_variant : kLockVariants) XUngrabKey(display_, held.code, held.mask | lock_variant, root);
      return true;
    });
    XSync(display_, False);
  }

  void run_jobs() {
    std::deque<std::shared_ptr<Job>> jobs;
    {
      std::lock_guard lock(mutex_);
      jobs.swap(jobs_);
    }
    for (auto& job : jobs) {
      Result<void> result = job->work();
      std::lock_guard lock(mutex_);
      job->done = std::move(result);
    }
    if (!jobs.empty()) answered_.notify_all();
  }

  // on_press: the first press of a grabbed combination reaches the handler; the repeats of a held key do not.
  void on_press(const XKeyEvent& key) {
    const unsigned mask = key.state & kKeptModifiers;
    for (const Grab& held : grabs_) {
      if (held.code != key.keycode || held.mask != mask) continue;
      if (std::ranges::find(down_, held.accelerator) != down_.end()) return;
      down_.push_back(held.accelerator);
      handler_(held.accelerator, false);
      return;
    }
  }

  // on_release: the release of a key that went down as a grabbed combination, whatever modifiers are still
  // held (the user may let go of Ctrl before the key).
  void on_release(const XKeyEvent& key) {
    for (const Grab& held : grabs_) {
      if (held.code != key.keycode) continue;
      const auto at = std::ranges::find(down_, held.accelerator);
      if (at == down_.end()) continue;
      down_.erase(at);
      handler_(held.accelerator, true);
      return;
    }
  }

  void loop() {
    while (!stop_.load()) {
      std::array<pollfd, 2> fds = {pollfd{.fd = ConnectionNumber(display_), .events = POLLIN, .revents = 0},
                                   pollfd{.fd = wake_[0], .events = POLLIN, .revents = 0}};
      if (XPending(display_) == 0) (void)::poll(fds.data(), fds.size(), 500);
      if ((fds[1].revents & POLLIN) != 0) {
        std::array<char, 64> drain{};
        (void)!::read(wake_[0], drain.data(), drain.size());
      }
      run_jobs();
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == KeyPress) {
          on_press(event.xkey);
        } else if (event.type == KeyRelease) {
          on_release(event.xkey);
        }
      }
    }
    // Callers still waiting get their answer: the thread is gone.
    std::lock_guard lock(mutex_);
    for (auto& job : jobs_) job->done = fail(ErrorKind::Unavailable, "the key thread has ended");
    jobs_.clear();
    answered_.notify_all();
  }

  Display* display_;
  KeyPressHandler handler_;
  std::array<int, 2> wake_ = {-1, -1};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable answered_;
  std::deque<std::shared_ptr<Job>> jobs_;
  std::vector<Grab> grabs_;           // the key thread's own
  std::vector<KeyAccelerator> down_;  // the grabbed combinations pressed and not released yet (key thread)
  base::Thread thread_;
};

}  // namespace

Result<std::unique_ptr<GlobalKeys>> x11_global_keys(KeyPressHandler handler) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return fail(ErrorKind::Unavailable, "no X display");
  x11_errors_watch(display);
  auto keys = std::make_unique<X11Keys>(display, std::move(handler));
  TAVRO_TRY(keys->start());
  return std::unique_ptr<GlobalKeys>(std::move(keys));
}

}  // namespace tavro::platform
