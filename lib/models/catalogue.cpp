/*
 * Translates roles to their JSON words and back by scanning one shared table, so both directions
 * agree.
 */
#include "models/catalogue.h"

#include <array>
#include <utility>

namespace tavro::models {
namespace {

// Keep the size equal to the rows: a spare slot would be zero-filled as Role::Endpoint with an
// empty name, and role_from_name("") would then answer Endpoint instead of nullopt.
constexpr std::array<std::pair<Role, std::string_view>, 12> kRoleNames = {{
    {Role::Endpoint, "endpoint"},
    {Role::Recognizer, "recognizer"},
    {Role::RecognizerFallback, "recognizer-fallback"},
    {Role::RecognizerCpu, "recognizer-cpu"},
    {Role::RecognizerNemotron, "recognizer-nemotron"},
    {Role::RecognizerRuntime, "recognizer-runtime"},
    {Role::Translator, "translator"},
    {Role::Speaker, "speaker"},
    {Role::Server, "server"},
    {Role::VoiceModel, "voice-model"},
    {Role::Voice, "voice"},
    {Role::OwnVoice, "own-voice"},
}};

}  // namespace

std::string_view role_name(Role role) {
  for (const auto& [known, name] : kRoleNames) {
    if (known == role) return name;
  }
  return "endpoint";  // not reached: every role is listed
}

std::optional<Role> role_from_name(std::string_view name) {
  for (const auto& [role, known] : kRoleNames) {
    if (known == name) return role;
  }
  return std::nullopt;
}

}  // namespace tavro::models
