#include "models/role_names.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "models/lookups.h"
#include "models/manifest.h"

namespace tavro::models {
namespace {

TEST(ComponentRoleName, NamesTheKoreanAndFallbackPiecesApart) {
  const std::pair<const char*, const char*> cases[] = {
      {"parakeet-v3", "recognizer"},
      {"parakeet-v3-phone", "recognizer"},
      {"whisper-large-v3-turbo", "recognizer-korean"},
      {"parakeet-v2", "recognizer-fallback"},
      {"parakeet-v2-cpu", "recognizer-fallback-cpu"},
      {"whisper-large-v3-turbo-cpu", "recognizer-korean-cpu"},
      {"nemotron-korean", "recognizer-korean-nemotron"},
      {"nemotron-runtime-cpu", "recognizer-korean-runtime-cpu"},
      {"nemotron-runtime-cuda", "recognizer-korean-runtime-cuda"},
      {"gemma-4-e4b", "translator"},
      {"titanet-small", "speaker"},
      {"llama-linux-cpu", "server"},
      {"kokoro-82m", "voice-model"},
      {"voice-ko", "voice"},
      {"own-voice", "own-voice"},
      {"endpoint-v3.1", "endpoint"},
  };
  for (const auto& [id, expected] : cases) {
    const Component* component = find_component(manifest(), id);
    ASSERT_NE(component, nullptr) << id;
    EXPECT_EQ(component_role_name(*component), expected) << id;
  }
}

TEST(ComponentRoleName, IdsAreComparedByteForByte) {
  // Only the exact ids take the Korean and fallback names; a near spelling keeps its role's common word.
  const struct {
    Role role;
    std::string id;
    std::string_view expected;
  } cases[] = {
      {Role::Recognizer, "whisper-large-v3-turbo", "recognizer-korean"},
      {Role::Recognizer, "Whisper-large-v3-turbo", "recognizer"},
      {Role::Recognizer, "whisper-large-v3-turbo ", "recognizer"},
      {Role::Recognizer, std::string("whisper-large-v3-turbo\0", 23), "recognizer"},
      {Role::RecognizerCpu, "parakeet-v2-cpu", "recognizer-fallback-cpu"},
      {Role::RecognizerCpu, "PARAKEET-V2-CPU", "recognizer-korean-cpu"},
      {Role::RecognizerCpu, "parakeet-v2", "recognizer-korean-cpu"},
  };
  for (const auto& c : cases) {
    Component component;
    component.role = c.role;
    component.id = c.id;
    EXPECT_EQ(component_role_name(component), c.expected) << c.id;
  }
}

TEST(ComponentRoleName, OnlyTheExactBuildCudaIsTheCudaRuntime) {
  Component runtime;
  runtime.role = Role::RecognizerRuntime;
  for (const auto& [build, expected] :
       {std::pair<std::optional<std::string>, std::string_view>{"cuda", "recognizer-korean-runtime-cuda"},
        {"cuda12", "recognizer-korean-runtime-cpu"},
        {"CUDA", "recognizer-korean-runtime-cpu"},
        {std::nullopt, "recognizer-korean-runtime-cpu"}}) {
    runtime.build = build;
    EXPECT_EQ(component_role_name(runtime), expected) << build.value_or("(none)");
  }
}

}  // namespace
}  // namespace tavro::models
