// content_type_for: the content type a page asset is served with, by the extension of its path.
#pragma once

#include <string_view>

namespace tavro::app::assets {

// content_type_for: by the extension of the path's last segment, in any case: ".html" "text/html;
// charset=utf-8", ".css" "text/css; charset=utf-8", ".js" "text/javascript; charset=utf-8", ".json"
// "application/json; charset=utf-8", ".txt" "text/plain; charset=utf-8", ".woff2" "font/woff2"; anything
// else "application/octet-stream" (which no page loads as a script or a style).
std::string_view content_type_for(std::string_view path);

// path_has_extension: whether the path's last segment names a file kind: it holds a "." after its first
// character ("app.js", "a.b"; not "settings" nor ".hidden").
bool path_has_extension(std::string_view path);

}  // namespace tavro::app::assets
