// What a user of the one shared GPU Whisper model asks for, when two requests mean the same model, and the
// ids the share hands out.
//
//   WhisperSettings wanted{.model_path = folder, .language = "ko", .accelerator = runtime::DirectMl{.device = 0}};
//   same_model(wanted, published);   // the same files on the same GPU; the language does not count
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "runtime/accelerator.h"

namespace tavro::engine {

// WhisperSettings: one user's request. The share copies `flags` and the two numbers for the code that loads
// the model and never reads them.
struct WhisperSettings {
  std::string model_path;
  std::uint8_t flags = 0;
  std::string language;
  runtime::Accelerator accelerator = runtime::Cpu{};
  std::optional<std::int32_t> first_number;
  std::optional<std::int32_t> second_number;
};

// same_model: the model paths are equal as paths, component by component ("a//b" is "a/b"), and the
// accelerators are equal (same kind; for a GPU kind the same device). The language and the rest do not count.
bool same_model(const WhisperSettings& a, const WhisperSettings& b);

// shared_whisper_id: a new id for a claim, a load ticket or a handle, from one process-wide counter that
// starts at 1 (0 means nobody). Thread-safe.
std::uint64_t shared_whisper_id();

}  // namespace tavro::engine
