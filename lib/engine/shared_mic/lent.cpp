#include "engine/shared_mic/lent.h"

#include <algorithm>
#include <mutex>

namespace tavro::engine {
namespace {

constexpr std::chrono::milliseconds kBorrowersPoll{10};

}  // namespace

Lent::Lent(std::shared_ptr<LentCell> cell, std::shared_ptr<MicShare> share)
    : cell_(std::move(cell)), share_(std::move(share)) {}

template <typename Op>
decltype(auto) Lent::with_recognizer(Op&& op) const {
  base::Clock& clock = *share_->clock;
  const base::SteadyTime deadline = clock.now() + kGiveWay;
  while (share_->waiting.load() != 0 && clock.now() < deadline) clock.sleep_for(kBorrowersPoll);
  std::lock_guard lock(cell_->mutex);
  return op(*cell_->recognizer);
}

asr::AsrResult<asr::Transcript> Lent::transcribe(std::span<const float> samples) {
  return with_recognizer([&](asr::Recognizer& r) { return r.transcribe(samples); });
}

asr::AsrResult<void> Lent::warm_up() {
  return with_recognizer([](asr::Recognizer& r) { return r.warm_up(); });
}

asr::AsrResult<std::optional<asr::LanguageGuess>> Lent::detect_language(std::span<const float> samples) {
  return with_recognizer([&](asr::Recognizer& r) { return r.detect_language(samples); });
}

asr::AsrResult<std::optional<asr::LanguageGuess>> Lent::detect_language_among(std::span<const float> samples,
                                                                              std::span<const std::string> codes) {
  auto guess = detect_language(samples);
  if (!guess || !*guess || codes.empty()) return guess;
  const std::string base = asr::language_base((*guess)->code);
  if (std::find(codes.begin(), codes.end(), base) == codes.end()) return std::optional<asr::LanguageGuess>();
  return guess;
}

asr::AsrResult<void> Lent::set_language(std::string_view language) {
  return with_recognizer([&](asr::Recognizer& r) { return r.set_language(language); });
}

asr::DeviceSpeed Lent::speed() const {
  return with_recognizer([](asr::Recognizer& r) { return r.speed(); });
}

bool Lent::has_context() const {
  return with_recognizer([](asr::Recognizer& r) { return r.has_context(); });
}

void Lent::set_terms(std::span<const std::string> terms) {
  with_recognizer([&](asr::Recognizer& r) { r.set_terms(terms); });
}

void Lent::set_previous(std::string_view language, std::string_view previous) {
  with_recognizer([&](asr::Recognizer& r) { r.set_previous(language, previous); });
}

void Lent::clear() {
  with_recognizer([](asr::Recognizer& r) { r.clear(); });
}

asr::AsrResult<asr::Transcript> Lent::transcribe_stretch(std::uint64_t, std::span<const float> samples, bool) {
  return transcribe(samples);
}

std::unique_ptr<asr::Recognizer> lend_recognizer(const std::shared_ptr<MicShare>& share, MicShareMode mode,
                                                 std::unique_ptr<asr::Recognizer> recognizer) {
  if (!share || mode != MicShareMode::Lend || !recognizer) return recognizer;
  auto cell = std::make_shared<LentCell>();
  cell->recognizer = std::move(recognizer);
  {
    std::lock_guard lock(share->lent_mutex);
    share->lent = cell;
  }
  return std::make_unique<Lent>(std::move(cell), share);
}

}  // namespace tavro::engine
