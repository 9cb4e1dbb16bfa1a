// The share code: a share address as a QR code (error correction M, a quiet zone of four modules) drawn as
// one small SVG text, which the pages scale. The phones server's status shows its link with it too.
//
//   std::optional<std::string> svg = share_code_svg("http://192.168.1.10:54321/<token>/");
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavro::app::sharing {

// share_code_svg: <svg xmlns viewBox="0 0 S S" shape-rendering="crispEdges"> with a white S×S rectangle and
// one black path of "M{x+4},{y+4}h1v1h-1z" per dark module, rows first, S the module count plus 8; no line
// breaks and no size. None when the text fits no QR version (or the encoder fails).
std::optional<std::string> share_code_svg(std::string_view text);

}  // namespace tavro::app::sharing
