// Emitter: events from the core to the pages.
//
// An event is a kebab-case name ("settings", "mode-switched") and a JSON payload, delivered to every window
// or to the window of one label, where the page's `listen(event, handler)` receives the parsed payload. The
// page bridge implements it ("ui/page_host/page_events.h"); tests use the recording fake
// ("core/testing/fake_emitter.h"). Any thread.
//
//   (void)app.emitter().emit_all("resume", nullptr);
//   (void)app.emitter().emit_to("captions", "band", {{"locked", true}});
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.h"

namespace tavro::app::core {

class Emitter {
 public:
  virtual ~Emitter() = default;

  // emit_all: sends the event to every open window. Fails with the bridge's error text; windows without a
  // page yet miss it.
  [[nodiscard]] virtual Result<void> emit_all(std::string_view event, const nlohmann::json& payload) = 0;
  // emit_to: sends the event to the window `label` only. Fails with NotFound "the window is not open" when
  // there is none.
  [[nodiscard]] virtual Result<void> emit_to(std::string_view label, std::string_view event,
                                             const nlohmann::json& payload) = 0;
};

// DroppingEmitter: delivers nothing and answers success; for code run without pages.
class DroppingEmitter final : public Emitter {
 public:
  [[nodiscard]] Result<void> emit_all(std::string_view, const nlohmann::json&) override { return {}; }
  [[nodiscard]] Result<void> emit_to(std::string_view, std::string_view, const nlohmann::json&) override { return {}; }
};

}  // namespace tavro::app::core
