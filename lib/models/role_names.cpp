#include "models/role_names.h"

#include "models/lookups.h"

namespace tavro::models {

std::string_view component_role_name(const Component& component) {
  switch (component.role) {
    case Role::Recognizer: return component.id == kWhisperId ? "recognizer-korean" : "recognizer";
    case Role::RecognizerCpu:
      return component.id == kFallbackCpuId ? "recognizer-fallback-cpu" : "recognizer-korean-cpu";
    case Role::RecognizerNemotron: return "recognizer-korean-nemotron";
    case Role::RecognizerRuntime:
      return component.build == "cuda" ? "recognizer-korean-runtime-cuda" : "recognizer-korean-runtime-cpu";
    default: return role_name(component.role);
  }
}

}  // namespace tavro::models
