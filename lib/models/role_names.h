// The set-up's name for what a component is for: the catalogue role's word, except that the Korean and
// fallback pieces, which share their catalogue roles with others, get names of their own. The set-up page and
// the phones' model list show components by it.
//
//   std::string_view shown = tavro::models::component_role_name(*component);   // "recognizer-korean"
#pragma once

#include <string_view>

#include "models/catalogue.h"

namespace tavro::models {

// component_role_name: by the catalogue role: Recognizer "recognizer-korean" for kWhisperId, else
// "recognizer"; RecognizerFallback "recognizer-fallback"; RecognizerCpu "recognizer-fallback-cpu" for
// kFallbackCpuId, else "recognizer-korean-cpu"; RecognizerNemotron "recognizer-korean-nemotron";
// RecognizerRuntime "recognizer-korean-runtime-cuda" when its build is exactly "cuda", else
// "recognizer-korean-runtime-cpu"; every other role its catalogue word (role_name). Never fails.
std::string_view component_role_name(const Component& component);

}  // namespace tavro::models
