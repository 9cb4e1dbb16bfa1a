#include "engine/services/loading_status.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

std::vector<std::string> loading_texts(base::Receiver<Event>& rx) {
  std::vector<std::string> texts;
  while (auto event = rx.try_recv()) {
    const auto& status = std::get<Event::Status>(event->value).status;
    texts.push_back(std::get<SessionStatus::Loading>(status.value).what);
  }
  return texts;
}

TEST(LoadingStatusOnce, EachTextOncePerSession) {
  auto [tx, rx] = base::unbounded_channel<Event>();
  LoadingStatus status;
  loading_status_once(status, tx, "speech recognition");
  loading_status_once(status, tx, "translation model");
  loading_status_once(status, tx, "speech recognition");
  EXPECT_EQ(loading_texts(rx), (std::vector<std::string>{"speech recognition", "translation model"}));
}

TEST(LoadingStatusOnce, ThreadsRacingForOneTextSendItOnce) {
  auto [tx, rx] = base::unbounded_channel<Event>();
  LoadingStatus status;
  std::vector<std::thread> loaders;
  for (int i = 0; i < 4; ++i) {
    loaders.emplace_back(
        [&status, events = tx]() mutable { loading_status_once(status, events, "speech recognition"); });
  }
  for (auto& loader : loaders) loader.join();
  EXPECT_EQ(loading_texts(rx).size(), 1u);
}

TEST(LoadingStatusOnce, ATextSentToNobodyStillCounts) {
  auto [tx, rx] = base::unbounded_channel<Event>();
  rx.reset();
  LoadingStatus status;
  loading_status_once(status, tx, "translation model");
  EXPECT_EQ(status.reported(), std::vector<std::string>{"translation model"});
}

}  // namespace
}  // namespace tavro::engine
