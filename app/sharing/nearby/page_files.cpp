#include "sharing/nearby/page_files.h"

#include <span>
#include <string>

#include "assets/asset_map.h"
#include "embedded/sharing_caption_look_css.h"
#include "embedded/sharing_confirmation_viewer_js.h"
#include "embedded/sharing_listener_css.h"
#include "embedded/sharing_listener_html.h"
#include "embedded/sharing_listener_js.h"
#include "embedded/sharing_page_poll_js.h"
#include "embedded/sharing_page_theme_js.h"
#include "embedded/sharing_page_words_js.h"
#include "embedded/sharing_viewer_css.h"
#include "embedded/sharing_viewer_html.h"
#include "embedded/sharing_viewer_js.h"
#include "embedded/web_assets.h"
#include "net/reply.h"

namespace tavro::app::sharing {
namespace {

std::string_view text_of(std::span<const std::uint8_t> bytes) { return page_embedded_text(bytes); }

struct Files {
  std::string viewer_js =
      page_files_joined({text_of(embedded::sharing_page_theme_js()), text_of(embedded::sharing_page_poll_js()),
                         text_of(embedded::sharing_viewer_js())});
  std::string listener_js =
      page_files_joined({text_of(embedded::sharing_page_words_js()), text_of(embedded::sharing_page_theme_js()),
                         text_of(embedded::sharing_page_poll_js()), text_of(embedded::sharing_listener_js())});
  // Each page sheet carries the caption look rules after its own.
  std::string viewer_css =
      page_files_joined({text_of(embedded::sharing_viewer_css()), text_of(embedded::sharing_caption_look_css())});
  std::string listener_css =
      page_files_joined({text_of(embedded::sharing_listener_css()), text_of(embedded::sharing_caption_look_css())});
  std::string confirmation_js = page_files_joined(
      {text_of(embedded::sharing_page_words_js()), text_of(embedded::sharing_confirmation_viewer_js())});
};

const Files& files() {
  static const Files held;
  return held;
}

}  // namespace

std::optional<PageFile> page_file(std::string_view route, bool talk) {
  const Files& f = files();
  if (route == "tokens.css") return PageFile{page_tokens_css(), net::kCssType};
  if (talk) {
    if (route == "listener.css") return PageFile{f.listener_css, net::kCssType};
    if (route == "listener.js") return PageFile{f.listener_js, net::kScriptType};
  } else {
    if (route == "viewer.css") return PageFile{f.viewer_css, net::kCssType};
    if (route == "viewer.js") return PageFile{f.viewer_js, net::kScriptType};
    if (route == "confirmation-viewer.js") return PageFile{f.confirmation_js, net::kScriptType};
  }
  return std::nullopt;
}

std::string_view page_embedded_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string_view page_tokens_css() {
  static const std::string held = assets::asset_bytes(embedded::web_assets(), "/shared/tokens.css").value_or("");
  return held;
}

std::string page_files_joined(std::initializer_list<std::string_view> pieces) {
  std::string out;
  for (const std::string_view piece : pieces) {
    if (!out.empty()) out += '\n';
    out += piece;
    if (!piece.ends_with('\n')) out += '\n';
  }
  return out;
}

std::string_view viewer_template() { return text_of(embedded::sharing_viewer_html()); }
std::string_view listener_template() { return text_of(embedded::sharing_listener_html()); }

}  // namespace tavro::app::sharing
