/*
 * Checks the decision rule and the status texts with tables of cases, without a runtime or a
 * model. Openers appear only as OpenerState values, so each case is a configuration, a state and
 * the expected result.
 */
#include "translate/in_process/in_process_decision.h"

#include <functional>

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

using Where = InProcessDecision::Where;

TEST(EngineStatus, WordsAndReasonTexts) {
  struct Case {
    EngineStatus status;
    const char* display;
  };
  const Case cases[] = {
      {EngineStatus::NotBuilt, "not-built: this build cannot translate in its own process"},
      {EngineStatus::CannotLoad, "cannot-load: translation in this process failed"},
      {EngineStatus::GpuChosen, "gpu-chosen: a GPU chosen by name needs the separate server"},
      {EngineStatus::InAppOff, "in-app-off: translation in this process is turned off"},
      {EngineStatus::TavroModel, "tavro-model: the Tavro model could not be loaded"},
      {EngineStatus::StoppedAnswering, "stopped-answering: translation in this process stopped answering"},
      {EngineStatus::CrashedLastTime, "crashed-last-time: the previous run ended inside translation in this process"},
  };
  // Iterates by reference because the index is worked out from the element's address; a copy would
  // not lie inside the array.
  for (const Case& c : cases) {
    EXPECT_EQ(in_process_reason(c.status, false).display(), c.display);
    // The table must stay in the order of the enum: NotBuilt is expected to be 0 and
    // CrashedLastTime 6. Inserting a status in the middle would change the meaning of numbers
    // already stored.
    EXPECT_EQ(static_cast<int>(c.status), &c - cases);  // stored as its number
  }
}

// Several cases set more than one field on purpose, so that a later rule would give a different
// answer if the order changed.
TEST(InProcessDecision, FirstRuleThatAppliesDecides) {
  const OpenerState installed{.installed = true};
  const OpenerState none{};
  // Keeps installed true, so these cases show that the status wins over an opener that is there.
  const OpenerState crashed{.installed = true, .recorded = EngineStatus::CrashedLastTime};
  auto server_because = [](EngineStatus status, bool in_memory = false) {
    return InProcessDecision{Where::Server, in_process_reason(status, in_memory)};
  };
  struct Case {
    const char* what;
    std::function<void(EngineConfig&)> set;
    OpenerState opener;
    InProcessDecision expected;
  };
  const Case cases[] = {
      {"only, installed", [](EngineConfig& c) { c.in_process_only = true; }, installed, {Where::InProcess, {}}},
      {"only, no opener", [](EngineConfig& c) { c.in_process_only = true; }, none, {Where::CannotRun, {}}},
      {"only, a status recorded", [](EngineConfig& c) { c.in_process_only = true; }, crashed, {Where::CannotRun, {}}},
      {"only beats the adapter",
       [](EngineConfig& c) {
         // The adapter alone would lead to Server, so InProcess proves that the in_process_only
         // rule comes first.
         c.in_process_only = true;
         c.adapter_path = "/a.gguf";
       },
       installed,
       {Where::InProcess, {}}},
      {"adapter: server without a reason",
       [](EngineConfig& c) {
         // Without the adapter these settings would give Server with the GpuChosen reason; the
         // expected empty reason shows that the adapter rule ends the decision earlier.
         c.in_process_wanted = true;
         c.adapter_path = "/a.gguf";
         c.device_name = "Vulkan0";
       },
       installed,
       {Where::Server, {}}},
      {"wanted with a device, whatever the opener",
       [](EngineConfig& c) {
         // The opener is installed, so skipping the device test would show up as InProcess.
         c.in_process_wanted = true;
         c.device_name = "Vulkan0";
       },
       installed, server_because(EngineStatus::GpuChosen)},
      {"wanted, a status recorded", [](EngineConfig& c) { c.in_process_wanted = true; }, crashed,
       server_because(EngineStatus::CrashedLastTime)},
      {"wanted, installed", [](EngineConfig& c) { c.in_process_wanted = true; }, installed, {Where::InProcess, {}}},
      {"wanted, no opener", [](EngineConfig& c) { c.in_process_wanted = true; }, none,
       server_because(EngineStatus::NotBuilt)},
      {"wanted, no opener, in memory",
       [](EngineConfig& c) {
         c.in_process_wanted = true;
         // Null bytes are enough, since the decision asks only whether a memory_model is
         // configured; it shows in the reason as the true flag.
         c.memory_model = MemoryModel{"tavro", nullptr};
       },
       none, server_because(EngineStatus::NotBuilt, true)},
      {"neither", [](EngineConfig&) {}, installed, {Where::Server, {}}},
      {"neither, in memory",
       [](EngineConfig& c) {
         c.memory_model = MemoryModel{"tavro", nullptr};
       },
       installed, server_because(EngineStatus::InAppOff, true)},
  };
  for (const Case& c : cases) {
    // A fresh configuration for each case keeps fields set by one from leaking into the next.
    EngineConfig config;
    c.set(config);
    EXPECT_EQ(in_process_decision(config, c.opener), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace tavro::translate
