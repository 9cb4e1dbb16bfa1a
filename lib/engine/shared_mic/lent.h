// Lending a session's recognizer through the one-microphone share. The lending session keeps using the
// recognizer through the Lent that lend_recognizer returns; a borrower reaches the same recognizer through the
// share (recognize_on_lent). Every operation the session runs first gives way to waiting borrowers, for at most
// 1 s, so that a borrower's short check is not starved by the session's own recognition.
//
//   set.main = lend_recognizer(config.mic_share, config.mic_share_mode, std::move(set.main));
#pragma once

#include <chrono>
#include <memory>

#include "asr/recognizer.h"
#include "engine/mic_share.h"

namespace tavro::engine {

// kGiveWay: how long a Lent operation waits for the borrowers before it takes the recognizer by its lock.
inline constexpr std::chrono::seconds kGiveWay{1};

// Lent: the lent recognizer as the lending session sees it. Everything is forwarded under the cell's lock
// except: detect_language_among is detect_language with the guess kept only when its base code is one of the
// codes exactly (any guess for no codes); transcribe_stretch is transcribe of the same samples; it is neither
// streaming nor in process, and stream_push, heard_language, cut_point and advance_to do nothing.
class Lent final : public asr::Recognizer {
 public:
  Lent(std::shared_ptr<LentCell> cell, std::shared_ptr<MicShare> share);

  std::string describe() const override { return "Lent"; }
  [[nodiscard]] asr::AsrResult<asr::Transcript> transcribe(std::span<const float> samples) override;
  [[nodiscard]] asr::AsrResult<void> warm_up() override;
  [[nodiscard]] asr::AsrResult<std::optional<asr::LanguageGuess>> detect_language(
      std::span<const float> samples) override;
  [[nodiscard]] asr::AsrResult<std::optional<asr::LanguageGuess>> detect_language_among(
      std::span<const float> samples, std::span<const std::string> codes) override;
  [[nodiscard]] asr::AsrResult<void> set_language(std::string_view language) override;
  asr::DeviceSpeed speed() const override;
  bool has_context() const override;
  void set_terms(std::span<const std::string> terms) override;
  void set_previous(std::string_view language, std::string_view previous) override;
  void clear() override;
  bool is_streaming() const override { return false; }
  bool in_process() const override { return false; }
  void stream_push(std::uint64_t, std::span<const float>) override {}
  [[nodiscard]] asr::AsrResult<asr::Transcript> transcribe_stretch(std::uint64_t offset, std::span<const float> samples,
                                                                   bool partial) override;

 private:
  // with_recognizer: gives way to the waiting borrowers (at most kGiveWay), then runs `op` under the cell's lock.
  template <typename Op>
  decltype(auto) with_recognizer(Op&& op) const;

  std::shared_ptr<LentCell> cell_;
  std::shared_ptr<MicShare> share_;
};

// lend_recognizer: with mode Lend and a share, puts the recognizer into a new cell, makes it the share's lent
// cell (the last session to lend wins) and returns its Lent; otherwise returns the recognizer unchanged.
std::unique_ptr<asr::Recognizer> lend_recognizer(const std::shared_ptr<MicShare>& share, MicShareMode mode,
                                                 std::unique_ptr<asr::Recognizer> recognizer);

}  // namespace tavro::engine
