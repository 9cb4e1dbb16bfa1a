// Contributions: the improvement marks of this run: lines the user fixed or marked wrong, kept in memory
// (never written to disk) until the user sends or drops them. Kept only while the setting `improve` is on;
// switching it off drops them all.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tavro::app::core {

// ImproveMark: one marked line.
struct ImproveMark {
  std::string source;
  std::string translation;
  std::string source_language;
  std::string target_language;
  std::optional<std::string> correction;  // the user's own wording, when given
  std::string model_id;                   // "tavro" or "base": what translated the line

  friend bool operator==(const ImproveMark&, const ImproveMark&) = default;
};

struct Contributions {
  std::vector<ImproveMark> marks;
};

// improve_record: keeps `mark` when `improve` is on (with it off nothing is kept); answers how many marks
// are held.
std::size_t improve_record(Contributions& contributions, bool improve, ImproveMark mark) noexcept;

}  // namespace tavro::app::core
