// The account worker: the thread "tavro-account" that refreshes the team glossary at once and then every hour
// on the App's clock, and pushes both glossaries to a running session when the team glossary's version
// changed. It holds no lock while it sleeps; stop() wakes it and joins it (the exit, and the state's end).
//
//   state->worker().start(clock, [&app, &state] { if (account_worker_round(state)) team_glossary_push(app, state); });
//   state->worker().stop();
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

#include "base/clock.h"
#include "base/error.h"
#include "base/thread.h"

namespace tavro::app::account {

class AccountState;

inline constexpr base::Duration kAccountRoundPeriod = std::chrono::seconds(3600);
inline constexpr std::string_view kAccountWorkerName = "tavro-account";

class AccountWorker {
 public:
  AccountWorker() = default;
  AccountWorker(const AccountWorker&) = delete;
  AccountWorker& operator=(const AccountWorker&) = delete;
  ~AccountWorker() { stop(); }

  // start: runs `round` at once and then every kAccountRoundPeriod on `clock` until stop(). Fails with
  // Unavailable when the thread cannot start (or after a stop); a second start changes nothing.
  [[nodiscard]] Result<void> start(base::Clock& clock, std::function<void()> round);
  // stop: ends the rounds (a round under way finishes first) and joins the thread. Again later: nothing.
  void stop();

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  base::Thread thread_;
};

// account_worker_round: one round over `state`: the team glossary refreshed under the session lock when a
// session exists (skipped when the lock is broken), a refusal "signed_out" ending the session here. Answers
// whether the held team glossary's version changed.
bool account_worker_round(AccountState& state);

}  // namespace tavro::app::account
