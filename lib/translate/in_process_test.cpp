#include "translate/in_process.h"

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

Opened refuse(const char* why) { return std::unexpected(TranslationError::server(why)); }

TEST(InProcessOpenerSlot, KeepsTheFirstOpener) {
  // The slot is the process's: this is the only test in this program that fills it.
  in_process_opener_install({});  // an empty function is no opener
  EXPECT_FALSE(in_process_opener_get().has_value());

  in_process_opener_install([](const EngineConfig&, auto, const auto&) { return refuse("first"); });
  in_process_opener_install([](const EngineConfig&, auto, const auto&) { return refuse("second"); });
  auto opener = in_process_opener_get();
  ASSERT_TRUE(opener.has_value());
  std::atomic<std::uint8_t> stop{0};
  auto opened = (*opener)(EngineConfig{}, std::nullopt, stop);
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error().text, "first");
}

}  // namespace
}  // namespace tavro::translate
