#include "os/crash/own_process.h"

#include "base/text.h"

namespace tavro::app::os {

bool own_process_running(platform::Processes& processes, std::uint32_t pid) {
  // The whole table, not find(): find cannot tell "no such process" from "the table cannot be read".
  auto all = processes.snapshot();
  if (!all) return true;
  for (const platform::ProcessInfo& process : *all) {
    if (process.pid != pid) continue;
    return base::ascii_lower(process.name).find("tavro") != std::string::npos;
  }
  return false;
}

}  // namespace tavro::app::os
