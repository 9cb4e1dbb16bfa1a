// The adapter-off flag: one byte per thread that asks the model requests made by this thread to run on the
// plain model, without its LoRA adapter.
//
//   {
//     AdapterOffScope plain;                       // the old value comes back however the scope ends
//     auto answer = engine.chat(messages, 300);     // runs without the adapter
//   }
//
// A request bracketed by hand would leave the byte set when it failed or returned early, and every later
// request of the thread would then run without the adapter: brackets go through AdapterOffScope.
//
// A thread that hands a request to another thread copies the value across: the model reads the flag of the
// thread that runs the generation.
#pragma once

#include <cstdint>

namespace tavro::translate {

// thread_request_flag_get: the calling thread's adapter-off byte; 0 until the thread stores another value.
// Non-zero means: run without the adapter.
std::uint8_t thread_request_flag_get();

// thread_request_flag_set: stores `value` as the calling thread's adapter-off byte.
void thread_request_flag_set(std::uint8_t value);

// AdapterOffScope: the calling thread's adapter-off byte is `value` (1: the plain model) while the scope
// lives; its end, by any path, puts the value it found back. Made and ended on one thread.
class AdapterOffScope {
 public:
  explicit AdapterOffScope(std::uint8_t value = 1) : before_(thread_request_flag_get()) {
    thread_request_flag_set(value);
  }
  ~AdapterOffScope() { thread_request_flag_set(before_); }
  AdapterOffScope(const AdapterOffScope&) = delete;
  AdapterOffScope& operator=(const AdapterOffScope&) = delete;

 private:
  std::uint8_t before_;
};

}  // namespace tavro::translate
