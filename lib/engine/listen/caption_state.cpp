/*
 * Renders the recognizer's text state as one line of text, with describe_state using
 * describe_piece for each finished and partial piece. Neither takes a lock, so whoever describes
 * the state inside a Shared must hold its mutex for the whole call.
 */
#include "engine/listen/caption_state.h"

namespace tavro::engine {
namespace {

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string optional_number(const std::optional<std::uint64_t>& value) {
  // Keeps a present zero, "Some(0)", apart from no value.
  return value ? "Some(" + std::to_string(*value) + ")" : "None";
}

// A template because the finished pieces sit in a deque and the partial ones in a vector.
template <class List>
std::string pieces(const List& list) {
  std::string out = "[";
  bool first = true;
  for (const Piece& piece : list) {
    if (!first) out += ", ";
    first = false;
    out += describe_piece(piece);
  }
  return out + "]";
}

}  // namespace

std::string describe_piece(const Piece& piece) {
  std::string span = "None";
  if (piece.span)
    span = "Some((" + std::to_string(piece.span->first) + ", " + std::to_string(piece.span->second) + "))";
  return "Piece { text: " + quoted(piece.text) + ", at: " + std::to_string(piece.at) + ", span: " + span +
         ", language: " + (piece.language ? "Some(" + quoted(*piece.language) + ")" : std::string("None")) + " }";
}

std::string describe_state(const State& state) {
  std::string endpoints = "[";
  for (std::size_t i = 0; i < state.endpoints.size(); ++i) {
    if (i) endpoints += ", ";
    endpoints += std::to_string(state.endpoints[i]);
  }
  endpoints += "]";
  // Fields are listed by hand in the order State declares them; a new field stays out of the text
  // until it is added here.
  return "State { finals: " + pieces(state.finals) + ", partial: " + pieces(state.partial) +
         ", sent: " + std::to_string(state.sent) + ", final_to: " + std::to_string(state.final_to) +
         ", finalize_to: " + std::to_string(state.finalize_to) + ", taken_to: " + std::to_string(state.taken_to) +
         ", since: " + optional_number(state.since) + ", session: " + std::to_string(state.session) +
         ", endpoints: " + endpoints + ", forced_to: " + std::to_string(state.forced_to) + " }";
}

}  // namespace tavro::engine
