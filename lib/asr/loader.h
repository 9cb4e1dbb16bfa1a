// Loading recognizers: the engine never constructs one itself. It asks for a kind on one accelerator
// (load_recognizer), or on a list of accelerators tried in turn with a warm-up (load_recognizer_any); it asks how
// much device memory a kind needs from its files, and how fast it will run somewhere, before loading anything.
//
//   auto loaded = tavro::asr::load_recognizer_any(RecognizerKind::Parakeet, folder, language,
//                                                 tavro::runtime::accelerator_fallbacks(configured));
//   if (!loaded) return std::unexpected(loaded.error());           // Read/Model at once, else the last failure
//   if (loaded->first_failure) log_line("tavro-asr", loaded->first_failure->display());
//   use(loaded->accelerator, std::move(loaded->recognizer));
//
// Parakeet, Whisper and the speech server (Nemotron) load here.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "asr/error.h"
#include "asr/recognizer.h"
#include "base/stop_flag.h"
#include "runtime/accelerator.h"

namespace tavro::asr {

// LoadedRecognizer: what load_recognizer_any returns: where it loaded, the recognizer (warmed up), and the
// failure of the first accelerator tried before it, if one failed.
struct LoadedRecognizer {
  runtime::Accelerator accelerator;
  std::unique_ptr<Recognizer> recognizer;
  std::optional<AsrError> first_failure;
};

// SystemRecognizerFactory: makes the system recognizer (kind 2) for a language.
using SystemRecognizerFactory = std::function<AsrResult<std::unique_ptr<Recognizer>>(std::string_view language)>;

// SystemRecognizerSlot: a cell set at most once, read without locking once set. The program has one
// (system_recognizer_slot); this program registers no factory.
class SystemRecognizerSlot {
 public:
  SystemRecognizerSlot() = default;
  SystemRecognizerSlot(const SystemRecognizerSlot&) = delete;
  SystemRecognizerSlot& operator=(const SystemRecognizerSlot&) = delete;
  ~SystemRecognizerSlot();

  // set: stores `factory` and returns true; false (and nothing changes) when one was set before. Thread-safe.
  bool set(SystemRecognizerFactory factory);

  // get: the factory, or null while none is set. The factory lives as long as the slot.
  const SystemRecognizerFactory* get() const { return factory_.load(std::memory_order_acquire); }

 private:
  std::atomic<const SystemRecognizerFactory*> factory_{nullptr};
};

// system_recognizer_slot: the process-wide slot that load_recognizer consults for kind 2.
SystemRecognizerSlot& system_recognizer_slot();

// load_recognizer: one recognizer of `kind` on `accelerator`, not warmed up.
// - Parakeet: parakeet_load_files with "encoder-model.onnx" and "decoder_joint-model.onnx" (never the int8 pair
//   here); the language is not used. Its errors as it gives them.
// - System: the registered factory's answer for `language`; Model "this app has no system recognizer" without one.
// - Nemotron: nemotron_start ("asr/nemotron/nemotron.h") with `stop`, which ends its wait for the server as
//   soon as it reads true (Message "the recognizer's server start was stopped"). Its errors as it gives them.
// - Whisper: whisper_load ("asr/whisper/whisper.h") with the accelerator for both halves and uint8 weights when
//   the processor lacks VNNI. Its errors as it gives them.
// - Any other value: Model "unknown recognizer kind {n}".
[[nodiscard]] AsrResult<std::unique_ptr<Recognizer>> load_recognizer(RecognizerKind kind,
                                                                     const std::filesystem::path& folder,
                                                                     std::string_view language,
                                                                     const runtime::Accelerator& accelerator,
                                                                     const base::StopFlag* stop = nullptr);

// LoadOn: loads a recognizer on one accelerator (load_recognizer with the other arguments bound).
using LoadOn = std::function<AsrResult<std::unique_ptr<Recognizer>>(const runtime::Accelerator& accelerator)>;

// load_first_of: tries `accelerators` in order. For each, holding the DirectML load lock (gpu_load_lock; no lock
// for the CPU and CUDA) it loads with `load` and warms the result up; a failed warm-up drops the recognizer and
// counts as that accelerator's failure. The first success is returned with the first failure before it. A Read
// or Model failure is returned at once (another accelerator cannot help); Inference and Message failures move
// on. When the list ends the last failure is returned; an empty list fails with Model "no accelerator to load
// on".
[[nodiscard]] AsrResult<LoadedRecognizer> load_first_of(std::span<const runtime::Accelerator> accelerators,
                                                        const LoadOn& load);

// load_recognizer_any: load_first_of with load_recognizer(kind, folder, language, ·, stop). Callers pass
// accelerator_fallbacks of the configured accelerator, or a list of one, and the session's stop flag (or null).
[[nodiscard]] AsrResult<LoadedRecognizer> load_recognizer_any(RecognizerKind kind, const std::filesystem::path& folder,
                                                              std::string_view language,
                                                              std::span<const runtime::Accelerator> accelerators,
                                                              const base::StopFlag* stop = nullptr);

// recognizer_memory_needed: the bytes `kind` needs on a device, from its files (a missing file counts 0):
// Parakeet parakeet_memory_needed; Whisper whisper_memory_needed; Nemotron the ".gguf" model's size plus
// 500,000,000 (0 without a readable one); the system recognizer 0.
std::uint64_t recognizer_memory_needed(RecognizerKind kind, const std::filesystem::path& folder);

// expected_speed: the speed `kind` would reach on `accelerator`, from the files on disk, loading nothing:
// Whisper on the CPU Limited when whisper_model_files chooses the int8 pair, else TooSlow; Nemotron Limited on
// the CPU; everything else (any kind on a GPU, Parakeet, the system recognizer) RealTime.
DeviceSpeed expected_speed(RecognizerKind kind, const std::filesystem::path& folder,
                           const runtime::Accelerator& accelerator);

}  // namespace tavro::asr
