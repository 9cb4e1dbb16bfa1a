// The platform this program runs on, as the catalogue names platforms: a build setting (CMake's
// TAVRO_MODELS_PLATFORM, "linux-x86_64" here), never read at run time. The lookups that pick a build of a
// program ("models/lookups.h") take it as their default platform.
#pragma once

#include <string_view>

namespace tavro::models {

// build_platform: "linux-x86_64" in this build.
std::string_view build_platform();

}  // namespace tavro::models
