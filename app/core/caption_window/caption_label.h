#pragma once
// The caption window's label, by which its code asks the windows for it.
#include <string_view>

namespace tavro::app::core {

inline constexpr std::string_view kCaptions = "captions";

}  // namespace tavro::app::core
