/*
 * Serves the App's calls from the parts it was made of, with a fallback where an optional part is
 * unset. The application state comes later: register_state takes ownership once under a lock and
 * publishes a plain pointer, which state() reads atomically without the lock. Asking too early or
 * registering twice ends the process.
 */
#include "core/app.h"

#include "base/files.h"
#include "core/fatal.h"
#include "core/records/command_handlers.h"

namespace tavro::app::core {
namespace {

// The clipboard of a shell that has none.
class NoClipboard final : public Clipboard {
 public:
  Result<void> clipboard_write_text(std::string_view) override {
    return fail(ErrorKind::Unavailable, std::string(kNoClipboard));
  }
  bool clipboard_open() override { return false; }
  Result<SavedClipboard> clipboard_save() override { return fail(ErrorKind::Unavailable, std::string(kNoClipboard)); }
  Result<PutText> clipboard_put_text(std::string_view) override {
    return fail(ErrorKind::Unavailable, std::string(kNoClipboard));
  }
  Result<void> clipboard_restore(const SavedClipboard&) override {
    return fail(ErrorKind::Unavailable, std::string(kNoClipboard));
  }
  std::uint64_t sequence() const override { return 0; }
  bool clipboard_history_clean(std::string_view, base::WallTime) override { return false; }
};

}  // namespace

// The watchdogs take the clock from parts_, not from the moved-from argument, so parts_ must stay
// declared before watchdogs_.
App::App(AppParts parts) : parts_(std::move(parts)), watchdogs_(*parts_.clock) {}

// The threads that read the App's state are joined before the state goes.
App::~App() {
  // These closes must be explicit: members are destroyed in reverse order, so owned_state_ would
  // go before records_.
  records_.band.watchers.close();
  records_.sample.timers.close();
  records_.level_emitter.close();
  records_.front_watchers.close();
  records_.changes.close();
}

Clipboard& App::clipboard() const {
  // One stateless instance serves every App without a clipboard, and the returned reference stays
  // valid after the App is gone.
  static NoClipboard none;
  return parts_.clipboard != nullptr ? *parts_.clipboard : none;
}

void App::request_exit(int code) const {
  if (parts_.exit) parts_.exit(code);
}

std::optional<std::string> App::asset(std::string_view path) const {
  if (!parts_.assets) return std::nullopt;
  return parts_.assets(path);
}

std::optional<std::string> App::env_value(std::string_view name) const {
  if (!parts_.env) return std::nullopt;
  return parts_.env(name);
}

std::optional<std::string> App::system_file(const std::filesystem::path& path) const {
  if (parts_.read_system_file) return parts_.read_system_file(path);
  auto text = base::read_file(path, 1 << 20);
  if (!text) return std::nullopt;
  return std::move(*text);
}

void App::post_to_ui(std::function<void()> work) const {
  if (parts_.post_to_ui) {
    parts_.post_to_ui(std::move(work));
  } else {
    // Here the work finishes before the call returns, so a caller must not hold a lock that the
    // work takes.
    work();
  }
}

AppState& App::state() const {
  AppState* state = state_.load();
  if (state == nullptr) fatal("the application state was asked for before set-up registered it");
  return *state;
}

// A command's call reaches the App's state through the App, which the command table's records know only by name.
AppState& CommandContext::state() const { return app.state(); }

void App::register_state(std::unique_ptr<AppState> state) {
  std::lock_guard lock(register_mutex_);
  if (owned_state_ != nullptr) fatal("the application state was registered twice");
  owned_state_ = std::move(state);
  // Published only after ownership is stored, so a reader that sees a non-null pointer gets a
  // complete state.
  state_.store(owned_state_.get());
}

Result<void> App::make_window(std::string_view label) {
  if (!parts_.make_window) return fail(ErrorKind::NotFound, "no window " + std::string(label));
  return parts_.make_window(*this, label);
}

}  // namespace tavro::app::core
