// A name a line says and the rendering its translation is missing, as a line's event carries it; the
// renderings are found and narrowed in "engine/lines/term_mentions.h".
#pragma once

#include <string>

namespace tavro::engine {

// TermMention: a name the source says and the rendering its translation is missing.
struct TermMention {
  std::string name;
  std::string rendering;

  friend bool operator==(const TermMention&, const TermMention&) = default;
};

}  // namespace tavro::engine
