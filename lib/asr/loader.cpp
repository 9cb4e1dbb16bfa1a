/*
 * Turns a recognizer kind into a loaded recognizer, and estimates its memory and speed from the
 * files without loading. load_recognizer_any binds its arguments into a callback for
 * load_first_of, which loads and warms up on one accelerator after another until one succeeds or
 * an error ends the search. The state shared between calls here is the process-wide system
 * recognizer slot, which must be filled before a System load.
 */
#include "asr/loader.h"

#include <system_error>
#include <variant>

#include "asr/nemotron/files.h"
#include "asr/nemotron/nemotron.h"
#include "asr/parakeet/parakeet.h"
#include "asr/whisper/files.h"
#include "asr/whisper/whisper.h"
#include "base/stop_flag.h"
#include "runtime/cpu_features.h"
#include "runtime/gpu_turns.h"

namespace tavro::asr {
namespace {

constexpr std::uint64_t kNemotronServerBytes = 500'000'000;

bool stops_loading(const AsrError& error) {
  return error.kind == AsrError::Kind::Read || error.kind == AsrError::Kind::Model;
}

std::uint64_t nemotron_memory_needed(const std::filesystem::path& folder) {
  auto model = nemotron_find_model(folder);
  if (!model) return 0;
  std::error_code error;
  const auto size = std::filesystem::file_size(*model, error);
  // file_size returns a huge value on failure, so error has to be looked at before the sum. A
  // 2,000,000,000-byte model gives 2,500,000,000.
  return error ? 0 : static_cast<std::uint64_t>(size) + kNemotronServerBytes;
}

}  // namespace

SystemRecognizerSlot::~SystemRecognizerSlot() { delete factory_.load(std::memory_order_acquire); }

bool SystemRecognizerSlot::set(SystemRecognizerFactory factory) {
  auto owned = std::make_unique<const SystemRecognizerFactory>(std::move(factory));
  const SystemRecognizerFactory* expected = nullptr;
  // The exchange succeeds only from null, so of several racing callers one wins and the others'
  // copies are freed by owned. The release order pairs with the acquire in get, so a reader sees a
  // finished factory.
  if (!factory_.compare_exchange_strong(expected, owned.get(), std::memory_order_acq_rel)) return false;
  // Ownership has passed to the slot; without this the factory would be deleted here and again by
  // the slot.
  owned.release();
  return true;
}

SystemRecognizerSlot& system_recognizer_slot() {
  static SystemRecognizerSlot slot;
  return slot;
}

AsrResult<std::unique_ptr<Recognizer>> load_recognizer(RecognizerKind kind, const std::filesystem::path& folder,
                                                       std::string_view language,
                                                       const runtime::Accelerator& accelerator,
                                                       const base::StopFlag* stop) {
  switch (kind) {
    case RecognizerKind::Parakeet: {
      auto parakeet = TAVRO_TRY(parakeet_load_files(folder, accelerator, kParakeetEncoderFile, kParakeetDecoderFile));
      return std::make_unique<Parakeet>(std::move(parakeet));
    }
    case RecognizerKind::System: {
      const SystemRecognizerFactory* factory = system_recognizer_slot().get();
      if (factory == nullptr) return std::unexpected(AsrError::model("this app has no system recognizer"));
      return (*factory)(language);
    }
    case RecognizerKind::Whisper: {
      auto whisper = TAVRO_TRY(whisper_load(folder, language, accelerator, accelerator, runtime::lacks_vnni()));
      return std::make_unique<Whisper>(std::move(whisper));
    }
    case RecognizerKind::Nemotron: {
      // stop goes to this kind only; it does not interrupt loading the others.
      auto nemotron = TAVRO_TRY(nemotron_start(folder, language, accelerator, {.stop = stop}));
      return std::make_unique<Nemotron>(std::move(nemotron));
    }
  }
  return std::unexpected(AsrError::model("unknown recognizer kind " + std::to_string(static_cast<unsigned>(kind))));
}

AsrResult<LoadedRecognizer> load_first_of(std::span<const runtime::Accelerator> accelerators, const LoadOn& load) {
  std::optional<AsrError> first_failure;
  std::optional<AsrError> last_failure;
  for (const auto& accelerator : accelerators) {
    AsrResult<std::unique_ptr<Recognizer>> attempt;
    {
      // The lock covers loading and warm-up and is given up before the outcome is judged, so each
      // turn takes its own.
      auto lock = runtime::gpu_load_lock(accelerator);
      attempt = load(accelerator);
      // A null success would be dereferenced by the warm-up below; as a Message failure it lets
      // the next accelerator be tried.
      if (attempt && *attempt == nullptr) attempt = std::unexpected(AsrError::message("the loader gave no recognizer"));
      if (attempt) {
        // Storing the error destroys the recognizer while the lock is still held.
        if (auto warmed = (*attempt)->warm_up(); !warmed) attempt = std::unexpected(std::move(warmed.error()));
      }
    }
    if (attempt) {
      return LoadedRecognizer{
          .accelerator = accelerator, .recognizer = std::move(*attempt), .first_failure = std::move(first_failure)};
    }
    if (stops_loading(attempt.error())) return std::unexpected(std::move(attempt.error()));
    // Copied, not moved, because the same error is still needed for last_failure.
    if (!first_failure) first_failure = attempt.error();
    last_failure = std::move(attempt.error());
  }
  // Each turn returns or sets last_failure, so it is empty only for an empty list.
  if (!last_failure) return std::unexpected(AsrError::model("no accelerator to load on"));
  return std::unexpected(std::move(*last_failure));
}

AsrResult<LoadedRecognizer> load_recognizer_any(RecognizerKind kind, const std::filesystem::path& folder,
                                                std::string_view language,
                                                std::span<const runtime::Accelerator> accelerators,
                                                const base::StopFlag* stop) {
  // Capturing by reference is enough, since load is called only before load_first_of returns.
  return load_first_of(accelerators, [&](const runtime::Accelerator& accelerator) {
    return load_recognizer(kind, folder, language, accelerator, stop);
  });
}

std::uint64_t recognizer_memory_needed(RecognizerKind kind, const std::filesystem::path& folder) {
  switch (kind) {
    case RecognizerKind::Parakeet: return parakeet_memory_needed(folder);
    case RecognizerKind::Whisper: return whisper_memory_needed(folder);
    case RecognizerKind::Nemotron: return nemotron_memory_needed(folder);
    case RecognizerKind::System: return 0;
  }
  return 0;
}

DeviceSpeed expected_speed(RecognizerKind kind, const std::filesystem::path& folder,
                           const runtime::Accelerator& accelerator) {
  // Asked first, so for a GPU the Whisper files are not looked at.
  if (runtime::is_gpu(accelerator)) return DeviceSpeed::RealTime;
  switch (kind) {
    case RecognizerKind::Whisper: {
      const auto files = whisper_model_files(folder, accelerator);
      // Both halves must be the int8 files; one alone gives TooSlow.
      return files.first == kWhisperEncoderInt8File && files.second == kWhisperDecoderInt8File ? DeviceSpeed::Limited
                                                                                               : DeviceSpeed::TooSlow;
    }
    case RecognizerKind::Nemotron: return DeviceSpeed::Limited;
    case RecognizerKind::Parakeet:
    case RecognizerKind::System: break;
  }
  return DeviceSpeed::RealTime;
}

}  // namespace tavro::asr
