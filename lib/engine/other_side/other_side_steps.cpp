#include "engine/other_side/other_side_steps.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/other_side/line_checks.h"
#include "engine/other_side/probes.h"
#include "engine/other_side/turn_steps.h"
#include "engine/other_side/word_checks.h"

namespace tavro::engine {
namespace {

HeldLine held_of(FinishedPiece piece) {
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

}  // namespace

void OtherSideSteps::finish_line(LineOutput& out, FinishedPiece piece) {
  if (piece.named && !piece.text.empty()) {
    BoostSentence sentence{.named = std::move(*piece.named),
                           .words = std::move(piece.words),
                           .audio = std::move(piece.audio),
                           .start = piece.start,
                           .instant = piece.instant,
                           .pair = std::move(piece.pair),
                           .kind = piece.kind};
    finish_boost_sentence(out, state_, queue_, std::move(sentence),
                          [this](LineOutput& line_out, FinishedPiece line) { send(line_out, std::move(line)); });
    return;
  }
  if (!state_ || piece.text.empty()) return send(out, std::move(piece));
  ReverseCheck& state = *state_;
  const std::vector<std::string> languages = {piece.pair.source, session_.source, session_.target};
  if (foreign_language_check(state, piece.words, piece.audio, languages)) {
    retract_partial(out);  // nobody in the session speaks it
    return;
  }
  // The final check of the closed stretch, reusing the live probe of the same audio.
  CheckAnswer decision = probe_final(state, piece.audio);
  if (decision.kind == CheckAnswer::Kind::OtherSide) return send_other_side(out, decision.language, std::move(piece));
  const DeviceWait wait = needs_device_check(state, decision, piece.words, piece.text, piece.audio.size());
  if (wait.wait && check_state_if_ready(&state, flag_is_set(out.music), nullptr)) {
    queue_for_check(out, state, queue_, wait.threshold, held_of(std::move(piece)));
    return;
  }
  const std::optional<std::string> language =
      line_other_side_language(state, decision, piece.words, piece.text, piece.audio);
  if (!language) return send(out, std::move(piece));
  send_other_side(out, *language, std::move(piece));
}

void OtherSideSteps::send_other_side(LineOutput& out, const std::string& language, FinishedPiece piece) {
  ReverseCheck& state = *state_;
  const std::uint64_t end = piece.start + piece.audio.size();
  DeviceTranscript heard = device_transcript(state, language, piece.audio);
  // Without the device's words the line keeps its own, in the other side's pair.
  std::vector<asr::TimedWord> words = heard && !heard->words.empty() ? std::move(heard->words) : piece.words;
  state.other_line_end = end;
  send(out, other_side_piece(state, language, std::move(words), held_of(std::move(piece))));
}

void OtherSideSteps::other_side_growing(std::span<const float> samples, std::uint64_t start, const Pauses& pauses) {
  if (!state_) return;
  if (auto change =
          reverse_turn_probe(*state_, turn_probes_, ProbeBuffer{.samples = samples, .start = start}, pauses)) {
    turn_cut_ = change->at;
  }
  if (!state_->pending) probe_send(*state_, samples);
}

std::optional<std::uint64_t> OtherSideSteps::shared_cut(const CutStretch& segment) {
  const auto inside = [&](std::uint64_t at) { return at > segment.start && at < segment.start + segment.length; };
  if (turn_cut_ && !inside(*turn_cut_) && *turn_cut_ <= segment.start) turn_cut_.reset();  // the stretch moved on
  if (turn_cut_ && inside(*turn_cut_)) return turn_cut_;
  if (state_ && state_->other_line_end && inside(*state_->other_line_end)) return state_->other_line_end;
  return std::nullopt;
}

OtherSideCut OtherSideSteps::other_side_cut() {
  if (!state_) return {};
  return OtherSideCut{.check_ready = check_ready(*state_), .language = std::string(state_->pack.source)};
}

void OtherSideSteps::other_side_turn(LineOutput& out, ReverseCheck* state, bool final) {
  state_ = state;
  if (!state_) return;
  apply_check_results(out, *state_, queue_, final, session_,
                      [this](LineOutput& line_out, FinishedPiece piece) { send(line_out, std::move(piece)); });
}

}  // namespace tavro::engine
