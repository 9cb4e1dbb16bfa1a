#include "models/platform.h"

#ifndef TAVRO_MODELS_PLATFORM
#error "TAVRO_MODELS_PLATFORM names the catalogue platform of this build (lib/models/CMakeLists.txt sets it)"
#endif

namespace tavro::models {

std::string_view build_platform() { return TAVRO_MODELS_PLATFORM; }

}  // namespace tavro::models
