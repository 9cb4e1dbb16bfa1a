// Finding the page asset for a request on tavro://.
//
// The request's path, still percent-encoded as the address carries it, gives the asset:
//   1. one trailing "/" is dropped and the escapes are decoded;
//   2. an empty path means "index.html"; otherwise one leading "/" is dropped;
//   3. the asset "/" + path is served when it exists. When it does not, a path whose last segment names a file
//      (it has an extension: "app.js", "font.woff2") is not found; an extensionless page address tries
//      path + ".html", then path + "/index.html", then "index.html" (the captions page), in that order.
// A path that cannot name an asset is not found, never a crash: a malformed escape; an escape that decodes to
// NUL, "/" or "\"; bytes that are not UTF-8; a backslash; a "." or ".." segment; an empty segment ("//").
//
//   auto found = request_asset_path("/settings", [&](std::string_view p) { return asset_find(map, p); });
//   // "/settings.html"
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavro::app::assets {

// request_path_decode: the path after steps 1 and 2 (no leading "/"; "index.html" for an empty one), or nullopt
// when it cannot name an asset (the cases above).
std::optional<std::string> request_path_decode(std::string_view encoded_path);

// request_asset_path: the key of the asset to serve ("/settings.html") for the encoded request path, trying the
// candidates of step 3 with `exists`; nullopt: not found.
std::optional<std::string> request_asset_path(std::string_view encoded_path,
                                              const std::function<bool(std::string_view key)>& exists);

}  // namespace tavro::app::assets
