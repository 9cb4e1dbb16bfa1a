// The product's identity, as the program and its pages name it.
#pragma once

#include <string_view>

namespace tavro::app::core {

// The product name the pages read from window.TAVRO_NAME.
inline constexpr std::string_view kProductName = "Tavro";
// The running version, read as a semantic version when the application context is built.
inline constexpr std::string_view kVersionText = "0.1.6";
// The application's identifier: the name of its folders.
inline constexpr std::string_view kAppIdentifier = "tavro";
inline constexpr std::string_view kPackageName = "tavro-app";
inline constexpr std::string_view kPackageDescription =
    "Tavro for Windows, macOS, Linux, iPhone and Android: live captions and translation on the device";

}  // namespace tavro::app::core
