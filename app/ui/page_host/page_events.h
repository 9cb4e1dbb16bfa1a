// PageEvents: the program's Emitter over the page bridges: an event goes to the open windows' pages, which
// receive it through the bridge's signal (see "ui/page_host/page_bridge.h"). Any thread; the delivery itself
// happens on the user interface thread, in the order events were sent.
//
// A window's page receives only the events it listens to; a window whose page has not connected its bridge yet
// misses them.
//
//   PageEvents events;
//   (void)events.emit_all("settings", settings_json);            // every open window
//   (void)events.emit_to("captions", "band", {{"locked", true}});  // NotFound "the window is not open" if none
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "core/emitter.h"

namespace tavro::app::ui {

class PageBridge;

class PageEvents final : public core::Emitter {
 public:
  [[nodiscard]] Result<void> emit_all(std::string_view event, const nlohmann::json& payload) override;
  [[nodiscard]] Result<void> emit_to(std::string_view label, std::string_view event,
                                     const nlohmann::json& payload) override;

  // add, remove: the bridge of the window `label` comes and goes (user interface thread, by the bridge itself).
  void add(const std::string& label, PageBridge* bridge);
  void remove(const std::string& label, const PageBridge* bridge);

 private:
  std::mutex mutex_;
  std::map<std::string, PageBridge*, std::less<>> bridges_;  // guarded: a bridge leaves under the lock
};

}  // namespace tavro::app::ui
