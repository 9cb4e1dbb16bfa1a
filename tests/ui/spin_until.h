// Waiting in a Qt test without a timer of its own: the event loop runs in short turns until a condition holds.
//
//   ASSERT_TRUE(spin_until(std::chrono::seconds(5), [&] { return answered; }));
#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>

namespace tavro::testing {

// spin_until: runs the event loop until `ready` holds (true) or `timeout` passes (false).
template <class Ready>
bool spin_until(std::chrono::milliseconds timeout, Ready ready) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace tavro::testing
