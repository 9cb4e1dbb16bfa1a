#include "translate/translation_error.h"

#include <thread>

#include <gtest/gtest.h>

#include "translate/config/request_flag.h"

namespace tavro::translate {
namespace {

TEST(TranslationError, DisplayTexts) {
  EXPECT_EQ(TranslationError::server("cannot load /m.gguf").display(), "translation server: cannot load /m.gguf");
  EXPECT_EQ(TranslationError::request("no logits").display(), "translation request: no logits");
  EXPECT_EQ(TranslationError::stopped().display(), "translation server: stopped");
  EXPECT_TRUE(TranslationError::stopped().is_stopped());
}

TEST(TranslationError, ToErrorKeepsTheDisplayText) {
  EXPECT_EQ(to_error(TranslationError::server("cannot load /m.gguf")),
            (Error{ErrorKind::Unavailable, "translation server: cannot load /m.gguf"}));
  EXPECT_EQ(to_error(TranslationError::request("no logits")),
            (Error{ErrorKind::Unavailable, "translation request: no logits"}));
  EXPECT_EQ(to_error(TranslationError::stopped()), (Error{ErrorKind::Cancelled, "translation server: stopped"}));
}

TEST(RequestFlag, BelongsToEachThread) {
  EXPECT_EQ(thread_request_flag_get(), 0);
  thread_request_flag_set(1);
  std::uint8_t seen_elsewhere = 9;
  std::thread([&] { seen_elsewhere = thread_request_flag_get(); }).join();
  EXPECT_EQ(seen_elsewhere, 0);
  EXPECT_EQ(thread_request_flag_get(), 1);
  thread_request_flag_set(0);
}

}  // namespace
}  // namespace tavro::translate
