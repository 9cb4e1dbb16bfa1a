// The adapter-off flag: one byte per thread that asks the model requests made by this thread to run on the
// plain model, without its LoRA adapter.
//
//   const std::uint8_t before = thread_request_flag_get();
//   thread_request_flag_set(1);
//   auto answer = engine.chat(messages, 300);     // runs without the adapter
//   thread_request_flag_set(before);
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

}  // namespace tavro::translate
