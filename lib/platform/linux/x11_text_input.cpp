#include "platform/linux/x11_text_input.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/linux/x11_errors.h"

namespace tavro::platform {
namespace {

// How long a run keeps its spare keys bound at least once it was taken: a client reads the changed keyboard
// mapping only when it comes to the change in its queue, and would find the keys unbound again if they were undone
// at once. The last run of a text keeps its keys until the next text or the end of the input, so that a client
// slower than that (a busy machine) still reads its characters.
constexpr std::chrono::milliseconds kBoundKeysKept{100};

std::unexpected<Error> blocked() { return fail(ErrorKind::Unavailable, std::string(kInputBlocked)); }

// LayoutKey: the key that gives a keysym in the first group, and whether it needs Shift (its second level).
struct LayoutKey {
  KeyCode code = 0;
  bool shifted = false;
};

// Layout: the keyboard mapping as it is now: the keysyms of the first two levels, and the keys without any.
struct Layout {
  std::map<Keysym, LayoutKey> keys;
  std::vector<KeyCode> spare;
  KeyCode shift = 0;
};

class X11TextInput final : public TextInput {
 public:
  explicit X11TextInput(Display* display) : display_(display) {}
  ~X11TextInput() override {
    release_kept();
    x11_errors_forget(display_);
    XCloseDisplay(display_);
  }
  X11TextInput(const X11TextInput&) = delete;
  X11TextInput& operator=(const X11TextInput&) = delete;

  Result<std::uint8_t> modifiers_held() override {
    std::lock_guard lock(mutex_);
    (void)x11_errors_take();
    std::array<char, 32> keys{};
    XQueryKeymap(display_, keys.data());
    drain();
    if (x11_errors_take().any) return blocked();
    const auto down = [&](KeySym sym) {
      const KeyCode code = XKeysymToKeycode(display_, sym);
      return code != 0 && (static_cast<unsigned char>(keys[code / 8]) & (1u << (code % 8))) != 0;
    };
    std::uint8_t held = 0;
    if (down(XK_Control_L) || down(XK_Control_R)) held |= kHeldControl;
    if (down(XK_Alt_L) || down(XK_Alt_R)) held |= kHeldAlt;
    if (down(XK_Shift_L) || down(XK_Shift_R)) held |= kHeldShift;
    if (down(XK_Super_L)) held |= kHeldSuperLeft;
    if (down(XK_Super_R)) held |= kHeldSuperRight;
    for (const KeySym sym :
         {XK_Control_L, XK_Control_R, XK_Alt_L, XK_Alt_R, XK_Shift_L, XK_Shift_R, XK_Super_L, XK_Super_R}) {
      if (const KeyCode code = XKeysymToKeycode(display_, sym); code != 0) {
        keys[code / 8] = static_cast<char>(static_cast<unsigned char>(keys[code / 8]) & ~(1u << (code % 8)));
      }
    }
    if (std::ranges::any_of(keys, [](char bits) { return bits != 0; })) held |= kHeldOtherKey;
    return held;
  }

  Result<void> send_keys(std::span<const KeyEvent> events) override {
    std::lock_guard lock(mutex_);
    release_kept();
    (void)x11_errors_take();
    const Layout layout = read_layout();
    // The events go in runs: each binds as many spare keys as its characters need, at most all of them, and a
    // run ends only where none of its bound keys is down.
    std::size_t start = 0;
    while (start < events.size()) {
      std::map<Keysym, KeyCode> bound;
      std::size_t held = 0;
      std::size_t end = start;
      for (; end < events.size(); ++end) {
        const KeyEvent& event = events[end];
        if (layout.keys.contains(event.keysym) || bound.contains(event.keysym)) {
          if (bound.contains(event.keysym)) held = event.down ? held + 1 : (held > 0 ? held - 1 : 0);
          continue;
        }
        if (bound.size() == layout.spare.size()) {
          if (held == 0 && end > start) break;  // the next run binds it
          return fail(ErrorKind::InvalidInput, "no spare key for a character");
        }
        bound.emplace(event.keysym, layout.spare[bound.size()]);
        held = event.down ? held + 1 : held;
      }
      auto sent = send_run(layout, bound, events.subspan(start, end - start), end == events.size());
      if (!sent) return sent;
      start = end;
    }
    return {};
  }

 private:
  Layout read_layout() {
    Layout layout;
    int min_code = 0, max_code = 0, per_code = 0;
    XDisplayKeycodes(display_, &min_code, &max_code);
    KeySym* syms = XGetKeyboardMapping(display_, static_cast<KeyCode>(min_code), max_code - min_code + 1, &per_code);
    if (syms == nullptr) return layout;
    for (int code = min_code; code <= max_code; ++code) {
      const KeySym* row = syms + static_cast<std::ptrdiff_t>(code - min_code) * per_code;
      bool empty = true;
      for (int level = 0; level < per_code; ++level) empty = empty && row[level] == NoSymbol;
      if (empty) {
        layout.spare.push_back(static_cast<KeyCode>(code));
        continue;
      }
      for (int level = 0; level < std::min(per_code, 2); ++level) {
        if (row[level] == NoSymbol) continue;
        // The first key that gives it wins, and an unshifted one over a shifted one.
        auto [at, added] =
            layout.keys.try_emplace(static_cast<Keysym>(row[level]), LayoutKey{static_cast<KeyCode>(code), level == 1});
        if (!added && at->second.shifted && level == 0) at->second = {static_cast<KeyCode>(code), false};
      }
    }
    XFree(syms);
    if (auto shift = layout.keys.find(XK_Shift_L); shift != layout.keys.end()) layout.shift = shift->second.code;
    return layout;
  }

  // send_run: binds the run's spare keys, sends its events and unbinds the keys again after kBoundKeysKept, or,
  // for the text's `last` run, leaves them bound until release_kept.
  Result<void> send_run(const Layout& layout, const std::map<Keysym, KeyCode>& bound, std::span<const KeyEvent> run,
                        bool last) {
    for (const auto& [sym, code] : bound) {
      std::array<KeySym, 2> both = {sym, sym};
      XChangeKeyboardMapping(display_, code, 2, both.data(), 1);
    }
    for (const KeyEvent& event : run) {
      KeyCode code = 0;
      bool shifted = false;
      if (auto found = bound.find(event.keysym); found != bound.end()) {
        code = found->second;
      } else {
        const LayoutKey& key = layout.keys.at(event.keysym);
        code = key.code;
        shifted = key.shifted && layout.shift != 0;
      }
      if (shifted && event.down) XTestFakeKeyEvent(display_, layout.shift, True, CurrentTime);
      XTestFakeKeyEvent(display_, code, event.down ? True : False, CurrentTime);
      if (shifted && !event.down) XTestFakeKeyEvent(display_, layout.shift, False, CurrentTime);
    }
    XSync(display_, False);
    const bool refused = x11_errors_take().any;
    for (const auto& entry : bound) kept_.push_back(entry.second);
    kept_since_ = std::chrono::steady_clock::now();
    if (!last) release_kept();
    drain();
    if (refused) return blocked();
    return {};
  }

  // release_kept: unbinds the spare keys the last run left bound, once they were bound kBoundKeysKept.
  void release_kept() {
    if (kept_.empty()) return;
    std::this_thread::sleep_until(kept_since_ + kBoundKeysKept);
    for (const KeyCode code : kept_) {
      std::array<KeySym, 2> none = {NoSymbol, NoSymbol};
      XChangeKeyboardMapping(display_, code, 2, none.data(), 1);
    }
    XSync(display_, False);
    (void)x11_errors_take();
    kept_.clear();
  }

  // drain: drops the events the server sent this connection (the mapping changes every client is told of).
  void drain() {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
    }
  }

  std::mutex mutex_;
  Display* display_;
  // kept_: the spare keys the last text's last run left bound, since kept_since_.
  std::vector<KeyCode> kept_;
  std::chrono::steady_clock::time_point kept_since_;
};

}  // namespace

Result<std::unique_ptr<TextInput>> x11_text_input() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return fail(ErrorKind::Unsupported, std::string(kInputUnsupported));
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (XTestQueryExtension(display, &event_base, &error_base, &major, &minor) == False) {
    XCloseDisplay(display);
    return fail(ErrorKind::Unsupported, std::string(kInputUnsupported));
  }
  x11_errors_watch(display);
  return std::unique_ptr<TextInput>(std::make_unique<X11TextInput>(display));
}

}  // namespace tavro::platform
