/*
 * Runs a caller's round on a background thread until told to stop, and provides the round that
 * refreshes the team glossary. The mutex guards the stop flag and the thread handle but is
 * released while a round runs, so a slow refresh does not hold up stop().
 */
#include "account/account_worker.h"

#include <optional>
#include <string>
#include <utility>

#include "account/account_state.h"
#include "account/team_glossary.h"

namespace tavro::app::account {

using tavro::account::AccountError;

Result<void> AccountWorker::start(base::Clock& clock, std::function<void()> round) {
  std::lock_guard lock(mutex_);
  if (stopping_) return fail(ErrorKind::Unavailable, "the account worker has stopped");
  if (thread_.joinable()) return {};
  auto started =
      base::spawn_thread({.name = std::string(kAccountWorkerName)}, [this, &clock, round = std::move(round)] {
        std::unique_lock held(mutex_);
        while (!stopping_) {
          held.unlock();
          round();
          held.lock();
          (void)clock.wait_for(held, wake_, kAccountRoundPeriod, [this] { return stopping_; });
        }
      });
  if (!started) return fail(ErrorKind::Unavailable, "the account worker could not start");
  thread_ = std::move(*started);
  return {};
}

void AccountWorker::stop() {
  {
    // The flag changes under the mutex, so the worker cannot test it, miss the wake and then sleep
    // a full period. The join comes after the lock is released because the worker must take it
    // again to leave its loop.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

namespace {

std::optional<std::string> held_version(AccountState& state) {
  auto team = state.team().copy();
  return team ? std::optional(std::move(team->version)) : std::nullopt;
}

}  // namespace

bool account_worker_round(AccountState& state) {
  const std::optional<std::string> before = held_version(state);
  const auto refreshed = state.with_session([&](AccountRecord& record) -> tavro::account::AccountResult<void> {
    if (!record.signed_in()) return {};
    return team_glossary_refresh(state, record);
  });
  // The outer layer is empty when the session lock is broken, the inner one holds the refresh's
  // own failure.
  if (refreshed && !*refreshed) {
    const AccountError& error = refreshed->error();
    if (error.kind == AccountError::Kind::Refused && error.code == "signed_out") {
      (void)signed_out_by_service(state, error);
    }
  }
  return held_version(state) != before;
}

}  // namespace tavro::app::account
