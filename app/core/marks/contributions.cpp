#include "core/marks/contributions.h"

#include <utility>

namespace tavro::app::core {

std::size_t improve_record(Contributions& contributions, bool improve, ImproveMark mark) noexcept {
  if (improve) contributions.marks.push_back(std::move(mark));
  return contributions.marks.size();
}

}  // namespace tavro::app::core
