#include "translate/cloud_translator.h"

namespace tavro::translate {

Error to_error(const CloudError& error) { return Error{ErrorKind::Unavailable, error.display()}; }

CloudResult cloud_translate(CloudTranslator& translator, std::span<const ChatMessage> messages,
                            std::int32_t max_tokens) {
  return translator.generate(messages, max_tokens);
}

CloudResult cloud_translate_stream(CloudTranslator& translator, std::span<const ChatMessage> messages,
                                   std::int32_t max_tokens, const PieceCallback& on_text) {
  if (!on_text) return translator.generate_stream(messages, max_tokens, [](std::string_view) {});
  return translator.generate_stream(messages, max_tokens, on_text);
}

void BoostRoutes::set(std::string_view pair, std::uint8_t value) {
  std::lock_guard lock(mutex_);
  routes_.insert_or_assign(std::string(pair), value);
}

void BoostRoutes::set_switches(bool first, bool second) {
  std::lock_guard lock(mutex_);
  first_ = first;
  second_ = second;
}

bool boost_route_allows(const BoostRoutes& routes, std::string_view pair) {
  std::string reversed;
  if (const std::size_t dash = pair.find('-'); dash != std::string_view::npos) {
    reversed = std::string(pair.substr(dash + 1)) + "-" + std::string(pair.substr(0, dash));
  }
  std::lock_guard lock(routes.mutex_);
  auto found = routes.routes_.find(pair);
  if (found == routes.routes_.end() && !reversed.empty()) found = routes.routes_.find(reversed);
  if (found == routes.routes_.end()) return true;
  if (found->second == 1) return false;
  return routes.first_ ? routes.second_ : true;
}

void boost_routes_flag_on(BoostRoutes& routes) {
  std::lock_guard lock(routes.mutex_);
  routes.first_ = true;
}

void boost_routes_flag_set(BoostRoutes& routes, bool on) {
  std::lock_guard lock(routes.mutex_);
  routes.second_ = on;
}

}  // namespace tavro::translate
