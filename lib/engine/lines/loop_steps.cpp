/*
 * Turns a recognized piece into a held line and sends it, and gives the loop neutral answers for
 * the steps that need another part. Those defaults return no cut, claim no audio and leave the
 * output alone, so a derived class overrides only the steps it fills in.
 */
#include "engine/lines/loop_steps.h"

#include <string>
#include <utility>

#include "engine/languages/language_detection.h"

namespace tavro::engine {

HeldLine held_line_of(FinishedPiece piece) {
  // A copy, because the pair itself moves into the record and must keep its source. The piece's
  // `named` is not carried over.
  std::string language = piece.pair.source;
  return HeldLine{.text = std::move(piece.text),
                  .unsure = std::move(piece.unsure),
                  .audio = std::move(piece.audio),
                  .words = std::move(piece.words),
                  .language = std::move(language),
                  .instant = piece.instant,
                  .pair = std::move(piece.pair),
                  .start = piece.start,
                  .kind = piece.kind};
}

void LoopSteps::finish_line(LineOutput& out, FinishedPiece piece) {
  // Sending an empty text would only retract; this branch also reports music while it plays.
  if (piece.text.empty()) {
    retract_or_music(out);
    return;
  }
  send_held_line(held_line_of(std::move(piece)), out);
}

std::optional<std::uint64_t> LoopSteps::shared_cut(const CutStretch&) { return std::nullopt; }

OtherSideCut LoopSteps::other_side_cut() { return {}; }

void LoopSteps::other_side_turn(LineOutput&, ReverseCheck*, bool) {}

bool LoopSteps::other_side_takes(std::span<const float>, std::uint64_t, bool, MicShare*) { return false; }

void LoopSteps::other_side_early(std::span<const float>, std::span<const asr::TimedWord>, std::string_view, bool,
                                 MicShare*) {}

void LoopSteps::other_side_growing(std::span<const float>, std::uint64_t, const Pauses&) {}

std::optional<std::uint64_t> LoopSteps::other_side_split(const CutStretch&, std::span<const float>, const Pauses&, bool,
                                                         MicShare*) {
  return std::nullopt;
}

HeardLanguage LoopSteps::heard_language_vote(LanguageWatch& watch, asr::Recognizer& recognizer,
                                             std::span<const float> samples) {
  // The `engine::` is needed: the bare name would find this three-argument member instead of the
  // free function.
  return engine::heard_language_vote(watch, recognizer, samples, std::nullopt);
}

}  // namespace tavro::engine
