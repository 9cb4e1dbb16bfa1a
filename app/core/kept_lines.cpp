#include "core/kept_lines.h"

namespace tavro::app {

std::uint64_t kept_lines_next_run(KeptLines& kept) noexcept {
  kept.lines.clear();
  return ++kept.run;
}

}  // namespace tavro::app
