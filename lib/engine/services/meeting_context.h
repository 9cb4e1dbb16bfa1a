// What the meeting context (materials, calendar, glossaries) hands the engine: term records of the meeting's
// material and of the text read from the screen. The meeting context owns these records; the engine stores
// and forwards them.
#pragma once

#include <string>

namespace tavro::engine {

// TermRecord: one term of the meeting's material or of a slide.
struct TermRecord {
  std::string source;  // the term as said
  std::string target;  // its translation; may be empty
  std::string note;    // may be empty

  friend bool operator==(const TermRecord&, const TermRecord&) = default;
};

}  // namespace tavro::engine
