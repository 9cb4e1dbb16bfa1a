// Test support for hosts driven by the test: a journal of what host bodies did, and a body that publishes
// its start, waits on a gate the test opens, and records how it ended.
//
//   auto journal = std::make_shared<HostJournal>();
//   auto go = std::make_shared<Gate>();
//   slot.host_install([&] { return std::optional<HostBody>(journal_body(journal, "first", go)); });
//   journal->await_started("first");
//   gate_open(*go);
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/state/engine_slot.h"
#include "core/state/host_gate.h"
#include "core/state/host_run.h"

namespace tavro::app::core::testing {

class HostJournal {
 public:
  void note(std::string line) {
    {
      std::lock_guard lock(mutex_);
      lines_.push_back(std::move(line));
    }
    changed_.notify_all();
  }
  void started(const std::string& name, HostStart& start) {
    {
      std::lock_guard lock(mutex_);
      flags_[name] = start.flags;
      numbers_[name] = start.number;
      lines_.push_back(name + " starts");
    }
    changed_.notify_all();
  }
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // await_started: returns once the body `name` has started; its flags and number.
  HostFlags await_started(const std::string& name) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return flags_.contains(name); });
    return flags_.at(name);
  }
  std::uint64_t number(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return numbers_.at(name);
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
  std::map<std::string, HostFlags> flags_;
  std::map<std::string, std::uint64_t> numbers_;
};

// journal_body: notes "{name} starts", waits until `go` is open (none: returns at once), then notes
// "{name} ends" or "{name} ends stopped" (its stop flag was raised meanwhile).
inline HostBody journal_body(std::shared_ptr<HostJournal> journal, std::string name,
                             std::shared_ptr<Gate> go = nullptr) {
  return [journal = std::move(journal), name = std::move(name), go = std::move(go)](HostStart start) {
    journal->started(name, start);
    if (go) gate_wait(*go);
    journal->note(name + (engine::flag_is_set(start.flags.stop) ? " ends stopped" : " ends"));
  };
}

// install: host_install of `body`.
inline bool install(EngineSlot& slot, HostBody body) {
  return slot.host_install([&body] { return std::optional<HostBody>(std::move(body)); });
}

}  // namespace tavro::app::core::testing
