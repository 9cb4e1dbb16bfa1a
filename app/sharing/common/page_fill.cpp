#include "sharing/common/page_fill.h"

namespace tavro::app::sharing {

std::string page_fill(std::string_view page, const PageValues& values) {
  std::string out;
  out.reserve(page.size());
  while (!page.empty()) {
    const std::size_t open = page.find('{');
    out.append(page.substr(0, open));
    if (open == std::string_view::npos) break;
    page.remove_prefix(open);
    const std::size_t close = page.find('}');
    const auto found = close == std::string_view::npos ? values.end() : values.find(page.substr(1, close - 1));
    if (found == values.end()) {
      out.push_back('{');
      page.remove_prefix(1);
    } else {
      out.append(found->second);
      page.remove_prefix(close + 1);
    }
  }
  return out;
}

std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

void page_fill_made(PageValues& values, std::string_view made, std::string_view made_server, bool server_translation) {
  values["made"] = html_escape(server_translation ? made_server : made);
  values["on_server"] = server_translation ? "1" : "0";
  values["made_local"] = html_escape(made);
  values["made_server"] = html_escape(made_server);
}

void page_fill_look(PageValues& values, const settings::CaptionStyle& look) {
  values["font"] = look.font;
  values["spacing"] = look.spacing;
  values["contrast"] = look.contrast;
  values["theme"] = look.theme;
}

std::string_view page_theme(const core::Guarded<std::string>& slot) {
  const std::string word = slot.copy();
  if (word == "light") return "light";
  if (word == "dark") return "dark";
  return "system";
}

}  // namespace tavro::app::sharing
