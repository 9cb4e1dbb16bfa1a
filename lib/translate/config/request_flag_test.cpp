/*
 * Checks that AdapterOffScope restores the byte after a normal end, an early return and an
 * exception, and that one thread's byte does not show in another.
 */
#include "translate/config/request_flag.h"

#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

TEST(AdapterOffScope, TheOldValueComesBackOnEveryPath) {
  enum class End { Normal, EarlyReturn, Exception };
  // The value 2 proves that the scope restores what it found and not just 0 or 1.
  for (const std::uint8_t before : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}}) {
    for (const End end : {End::Normal, End::EarlyReturn, End::Exception}) {
      thread_request_flag_set(before);
      auto request = [&]() -> bool {
        const AdapterOffScope plain;
        EXPECT_EQ(thread_request_flag_get(), 1);
        if (end == End::EarlyReturn) return false;
        if (end == End::Exception) throw std::runtime_error("the request failed");
        return true;
      };
      try {
        (void)request();
      } catch (const std::runtime_error&) {
      }
      EXPECT_EQ(thread_request_flag_get(), before) << "before " << int(before) << ", end " << int(end);
    }
  }
  thread_request_flag_set(0);
}

TEST(AdapterOffScope, OnlyTheCallingThreadsRequestsRunPlain) {
  const AdapterOffScope plain;
  // Neither thread's flag is 9 here, so the check fails if the other thread never stored its
  // reading.
  std::uint8_t seen = 9;
  std::thread other([&] { seen = thread_request_flag_get(); });
  other.join();
  EXPECT_EQ(seen, 0);
  EXPECT_EQ(thread_request_flag_get(), 1);
}

}  // namespace
}  // namespace tavro::translate
