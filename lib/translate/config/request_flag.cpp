/*
 * Keeps the byte in a thread_local variable, so reading and writing it needs no lock.
 */
#include "translate/config/request_flag.h"

namespace tavro::translate {

namespace {
thread_local std::uint8_t adapter_off = 0;
}  // namespace

std::uint8_t thread_request_flag_get() { return adapter_off; }

void thread_request_flag_set(std::uint8_t value) { adapter_off = value; }

}  // namespace tavro::translate
