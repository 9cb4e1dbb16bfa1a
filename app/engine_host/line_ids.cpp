#include "engine_host/line_ids.h"

#include <limits>
#include <string>

#include "base/json.h"

namespace tavro::app::engine_host {

void event_id_mark(const nlohmann::json& payload, std::atomic<std::uint64_t>& next) {
  if (!payload.is_object()) return;
  const auto kind = payload.find("kind");
  if (kind == payload.end() || !kind->is_string()) return;
  const std::string& name = kind->get_ref<const std::string&>();
  if (name != "partial" && name != "draft" && name != "line" && name != "discard") return;
  const auto id = payload.find("id");
  if (id == payload.end()) return;
  const auto n = base::json_unsigned(*id);
  if (!n) return;
  const std::uint64_t wanted = *n == std::numeric_limits<std::uint64_t>::max() ? *n : *n + 1;
  std::uint64_t held = next.load();
  while (held < wanted && !next.compare_exchange_weak(held, wanted)) {
  }
}

}  // namespace tavro::app::engine_host
