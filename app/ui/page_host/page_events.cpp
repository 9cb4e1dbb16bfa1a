#include "ui/page_host/page_events.h"

#include <QMetaObject>

#include "base/json.h"
#include "core/windows/windows.h"
#include "ui/page_host/page_bridge.h"

namespace tavro::app::ui {
namespace {

// post: queues the event for `bridge` on its thread; dropped with the bridge if it goes first.
void post(PageBridge* bridge, std::string event, std::shared_ptr<const std::string> payload) {
  QMetaObject::invokeMethod(
      bridge, [bridge, event = std::move(event), payload] { bridge->deliver_event(event, *payload); },
      Qt::QueuedConnection);
}

}  // namespace

Result<void> PageEvents::emit_all(std::string_view event, const nlohmann::json& payload) {
  const auto text = std::make_shared<const std::string>(base::dump_json(payload));
  std::lock_guard lock(mutex_);
  for (const auto& [label, bridge] : bridges_) post(bridge, std::string(event), text);
  return {};
}

Result<void> PageEvents::emit_to(std::string_view label, std::string_view event, const nlohmann::json& payload) {
  const auto text = std::make_shared<const std::string>(base::dump_json(payload));
  std::lock_guard lock(mutex_);
  const auto found = bridges_.find(label);
  if (found == bridges_.end()) return fail(ErrorKind::NotFound, std::string(core::kWindowNotOpen));
  post(found->second, std::string(event), text);
  return {};
}

void PageEvents::add(const std::string& label, PageBridge* bridge) {
  std::lock_guard lock(mutex_);
  bridges_[label] = bridge;
}

void PageEvents::remove(const std::string& label, const PageBridge* bridge) {
  std::lock_guard lock(mutex_);
  const auto found = bridges_.find(label);
  if (found != bridges_.end() && found->second == bridge) bridges_.erase(found);
}

}  // namespace tavro::app::ui
