/*
 * Passes fatal and recovered failures through one atomic hook pointer and aborts after the fatal
 * ones. The slot starts at the default hook and null is replaced on exchange, so callers invoke it
 * unchecked.
 */
#include "base/panic.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>

namespace tavro::base {
namespace {

std::atomic<PanicHook> hook_slot{&panic_hook_default};
std::terminate_handler previous_terminate = nullptr;
std::once_flag terminate_once;

// A terminate handler receives no arguments, so the location reported is this function's, not the
// throw's.
[[noreturn]] void panic_terminate() {
  hook_slot.load()({.location = std::source_location::current(), .message = "terminate called", .fatal = true});
  if (previous_terminate != nullptr) previous_terminate();
  std::abort();
}

}  // namespace

void panic_hook_default(const PanicInfo& info) {
  if (!info.fatal) return;
  // One formatted write, no allocation: the process may be in any state.
  std::fprintf(stderr, "panic at %s:%u:%u: %.*s\n", info.location.file_name(),
               static_cast<unsigned>(info.location.line()), static_cast<unsigned>(info.location.column()),
               static_cast<int>(info.message.size()), info.message.data());
  std::fflush(stderr);
}

PanicHook panic_hook_exchange(PanicHook hook) {
  // Installed once: a second time would save panic_terminate as its own predecessor, and it would
  // then call itself without end.
  std::call_once(terminate_once, [] { previous_terminate = std::set_terminate(&panic_terminate); });
  return hook_slot.exchange(hook != nullptr ? hook : &panic_hook_default);
}

void panic_note(std::string_view message, std::source_location where) {
  hook_slot.load()({.location = where, .message = message, .fatal = false});
}

void panic(std::string_view message, std::source_location where) {
  hook_slot.load()({.location = where, .message = message, .fatal = true});
  std::abort();
}

}  // namespace tavro::base
