/*
 * Writes caption pieces and the whole caption state as text with each field named. Optional values
 * appear as Some(...) or None and lists in brackets; printing the state's piece lists goes through
 * the piece printer for each element.
 */
#include "cloud/realtime/caption_state.h"

namespace tavro::cloud {
namespace {

template <class T>
void optional_out(std::ostream& out, const std::optional<T>& value) {
  if (value) {
    out << "Some(" << *value << ")";
  } else {
    out << "None";
  }
}

template <class List>
void list_out(std::ostream& out, const List& list) {
  out << "[";
  bool first = true;
  for (const auto& item : list) {
    out << (first ? "" : ", ") << item;
    first = false;
  }
  out << "]";
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Piece& piece) {
  out << "Piece { text: \"" << piece.text << "\", at: " << piece.at << ", span: ";
  // A pair has no stream operator, so the span is written by hand: (3, 7) shows as Some((3, 7)).
  if (piece.span) {
    out << "Some((" << piece.span->first << ", " << piece.span->second << "))";
  } else {
    out << "None";
  }
  out << ", language: ";
  optional_out(out, piece.language);
  return out << " }";
}

// Takes no lock, so whoever prints the shared record holds its mutex meanwhile.
std::ostream& operator<<(std::ostream& out, const State& state) {
  out << "State { finals: ";
  list_out(out, state.finals);
  out << ", partial: ";
  list_out(out, state.partial);
  out << ", sent: " << state.sent << ", final_to: " << state.final_to << ", finalize_to: " << state.finalize_to
      << ", taken_to: " << state.taken_to << ", since: ";
  optional_out(out, state.since);
  out << ", session: " << state.session << ", endpoints: ";
  list_out(out, state.endpoints);
  return out << ", forced_to: " << state.forced_to << " }";
}

}  // namespace tavro::cloud
