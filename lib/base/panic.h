// The panic entry: the program's fatal internal errors (a failed check) and the failures it recovers from at a
// thread's root or a command's edge both pass one process-wide hook, which sees where they happened, so that
// the program can leave a record of them (the crash records install theirs at start).
//
//   TAVRO_CHECK(index < size);               // false: the hook, then the process aborts
//   tavro::panic("the queue lost its head");  // the same, unconditionally
//   base::panic_note(text);                   // a recovered failure: the hook, and the program goes on
//   PanicHook previous = base::panic_hook_exchange(&my_hook);   // my_hook calls `previous` when done
//
// An exception that nobody catches ends in std::terminate, whose handler (installed with the first hook,
// chaining the one before) also passes the hook. Fatal signals do not: they leave no hook call.
#pragma once

#include <source_location>
#include <string_view>

namespace tavro::base {

// PanicInfo: what the hook is given. `message` may hold user text: the hook must not store it.
struct PanicInfo {
  std::source_location location;
  std::string_view message;
  bool fatal = true;  // false: the failure was caught and the program goes on
};

using PanicHook = void (*)(const PanicInfo& info);

// panic_hook_default: a fatal one writes "panic at {file}:{line}:{column}: {message}" to stderr; a recovered
// one writes nothing (its catcher logs its own line).
void panic_hook_default(const PanicInfo& info);

// panic_hook_exchange: `hook` (null: the default) becomes the one hook; the one it replaces is returned
// (never null). Any thread.
PanicHook panic_hook_exchange(PanicHook hook);

// panic_note: a recovered failure at `where`: the hook runs and returns.
void panic_note(std::string_view message, std::source_location where = std::source_location::current());

// panic: a fatal internal error at `where`: the hook runs, then the process aborts.
[[noreturn]] void panic(std::string_view message, std::source_location where = std::source_location::current());

}  // namespace tavro::base

namespace tavro {
using base::panic;
}

// TAVRO_CHECK: panics at the check's place when `condition` is false.
#define TAVRO_CHECK(condition) ((condition) ? static_cast<void>(0) : ::tavro::base::panic("check failed: " #condition))
