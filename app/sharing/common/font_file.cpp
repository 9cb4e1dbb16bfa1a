#include "sharing/common/font_file.h"

#include <map>
#include <string>

#include "assets/asset_map.h"
#include "embedded/web_assets.h"

namespace tavro::app::sharing {
namespace {

using FontTable = std::map<std::string_view, std::string>;

const FontTable& fonts() {
  static const FontTable table = [] {
    FontTable made;
    for (const std::string_view name : kFontNames)
      if (std::optional<std::string> bytes = assets::asset_bytes(embedded::web_assets(), "/fonts/" + std::string(name)))
        made.emplace(name, std::move(*bytes));
    return made;
  }();
  return table;
}

}  // namespace

std::optional<std::string_view> font_file(std::string_view name) {
  const FontTable& table = fonts();
  const auto found = table.find(name);
  if (found == table.end()) return std::nullopt;
  return std::string_view(found->second);
}

net::HttpReply font_answer(std::optional<std::string_view> bytes) {
  if (!bytes) return net::text_reply(net::kNotFound, net::kNotFoundText);
  return {std::string(net::kOk), std::string(net::kFontType), std::string(*bytes)};
}

}  // namespace tavro::app::sharing
