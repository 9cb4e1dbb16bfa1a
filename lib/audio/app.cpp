/*
 * Works out which process stands for an application and whether a capture of it still fits, by
 * reading a process table and a session list. The climb in app_root is the shared base: the level,
 * the pick, the pid list and the move check all attribute a session to the process that climb ends
 * at, so they agree with one another. No state is kept between calls, so answers fit together only
 * when related calls get the same table and sessions. Display names are worked out separately,
 * from text alone.
 */
#include "audio/app.h"

#include <algorithm>
#include <unordered_set>

#include "base/text.h"

namespace tavro::audio {
namespace {

// The length test must come first: for a shorter name size() - 4 wraps around and substr throws.
bool ends_with_exe(std::string_view name) {
  return name.size() >= 4 && base::iequals_ascii(name.substr(name.size() - 4), ".exe");
}

// The pointer refers into the table, so it holds only while that entry stays in place.
const ProcessRecord* find(const ProcessTable& table, std::uint32_t pid) {
  auto it = table.find(pid);
  return it == table.end() ? nullptr : &it->second;
}

void sort_unique(std::vector<std::uint32_t>& pids) {
  std::sort(pids.begin(), pids.end());
  pids.erase(std::unique(pids.begin(), pids.end()), pids.end());
}

}  // namespace

ProcessTable process_table(const std::vector<platform::ProcessInfo>& processes) {
  ProcessTable table;
  table.reserve(processes.size());
  for (const auto& p : processes) table[p.pid] = ProcessRecord{p.name, p.pid, p.parent_pid};
  return table;
}

ProcessTable process_snapshot(platform::Processes& processes) {
  auto all = processes.snapshot();
  if (!all) return {};
  return process_table(*all);
}

std::unordered_set<std::uint32_t> process_tree(const ProcessTable& table, std::uint32_t root) {
  // Indexing children by parent once spares a scan of the whole table for each member of the tree.
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> children;
  for (const auto& [pid, record] : table) {
    if (record.parent != pid) children[record.parent].push_back(pid);
  }
  std::unordered_set<std::uint32_t> tree = {root};
  std::vector<std::uint32_t> todo = {root};
  while (!todo.empty()) {
    const std::uint32_t member = todo.back();
    todo.pop_back();
    auto it = children.find(member);
    if (it == children.end()) continue;
    for (std::uint32_t child : it->second) {
      // Only a pid new to the tree is queued, which ends the walk even when parent links form a
      // loop.
      if (tree.insert(child).second) todo.push_back(child);
    }
  }
  return tree;
}

bool exe_names_equal(std::string_view a, std::string_view b) {
  return base::iequals_ascii(base::trim(a), base::trim(b));
}

std::uint32_t app_root(const ProcessTable& table, std::uint32_t pid) {
  std::unordered_set<std::uint32_t> visited;
  std::uint32_t current = pid;
  for (;;) {
    // In a loop of same-named processes the climb ends where it began: with 5 and 7 as each
    // other's parent, starting at 5 gives 5 and starting at 7 gives 7.
    if (!visited.insert(current).second) return current;
    const ProcessRecord* self = find(table, current);
    if (!self) return current;
    const ProcessRecord* parent = find(table, self->parent);
    if (!parent || self->parent == current) return current;
    // The web view exception looks at the child, not the parent. With player.exe 10 over
    // msedgewebview2.exe 20 over msedgewebview2.exe 30, the climb from 30 passes 20 and reaches
    // 10, then stops there if the parent of 10 has another name.
    if (!exe_names_equal(parent->exe, self->exe) && !exe_names_equal(self->exe, "msedgewebview2.exe")) return current;
    current = self->parent;
  }
}

std::uint8_t app_session_level(const ProcessTable& table, std::string_view exe,
                               const std::vector<SessionEntry>& sessions, std::uint32_t pid) {
  const ProcessRecord* self = find(table, pid);
  if (!self || !exe_names_equal(self->exe, exe)) return kNotThisApp;
  std::uint8_t level = 0;
  for (const auto& session : sessions) {
    if (!find(table, session.pid) || app_root(table, session.pid) != pid) continue;
    level = std::max<std::uint8_t>(level, session.active ? 2 : 1);
  }
  return level;
}

std::optional<std::uint32_t> app_pick(const ProcessTable& table, std::string_view exe,
                                      const std::vector<SessionEntry>& sessions, bool require_session) {
  std::vector<std::uint32_t> candidates;
  for (const auto& [pid, record] : table) {
    // A root may have another executable than the match it came from, as when a web view climbs to
    // its host; the level check below then drops it.
    if (exe_names_equal(record.exe, exe)) candidates.push_back(app_root(table, pid));
  }
  // The table has no fixed order. Sorting, together with the strict comparison below, makes ties
  // go to the lowest pid: 12 and 40 both at level 1 give 12, but 40 wins at level 2.
  sort_unique(candidates);
  std::optional<std::uint32_t> best;
  std::uint8_t best_level = 0;
  for (std::uint32_t candidate : candidates) {
    const std::uint8_t level = app_session_level(table, exe, sessions, candidate);
    // kNotThisApp is 255 and would beat every real level, so it has to be dropped before levels
    // are compared.
    if (level == kNotThisApp || (require_session && level == 0)) continue;
    if (!best || level > best_level) {
      best = candidate;
      best_level = level;
    }
  }
  return best;
}

std::vector<std::uint32_t> app_tree_pids(const ProcessTable& table, std::string_view exe,
                                         const std::vector<SessionEntry>& sessions, std::uint32_t root) {
  const ProcessRecord* self = find(table, root);
  if (!self || !exe_names_equal(self->exe, exe)) return {};
  std::vector<std::uint32_t> pids;
  for (const auto& session : sessions) {
    if (find(table, session.pid) && app_root(table, session.pid) == root) pids.push_back(session.pid);
  }
  sort_unique(pids);
  return pids;
}

bool app_moved(const ProcessTable& table, std::string_view exe, const std::vector<SessionEntry>& sessions,
               std::uint32_t pid, const std::vector<std::uint32_t>& captured_pids) {
  const std::uint8_t level = app_session_level(table, exe, sessions, pid);
  if (level == kNotThisApp) return false;
  // Only a strictly higher level counts, so two instances that both play do not pull the capture
  // back and forth.
  if (auto best = app_pick(table, exe, sessions, false); best && *best != pid) {
    const std::uint8_t best_level = app_session_level(table, exe, sessions, *best);
    if (best_level != kNotThisApp && best_level > level) return true;
  }
  // The check runs one way: a new session pid means a move, while a captured pid whose session is
  // gone does not.
  for (std::uint32_t p : app_tree_pids(table, exe, sessions, pid)) {
    if (std::find(captured_pids.begin(), captured_pids.end(), p) == captured_pids.end()) return true;
  }
  return false;
}

std::string app_display_name(std::optional<std::string_view> description, std::string_view exe) {
  if (description) {
    std::string_view trimmed = base::trim(*description);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  std::string_view name = base::trim(exe);
  const bool has_space = name.find(' ') != std::string_view::npos;
  const auto dots = std::count(name.begin(), name.end(), '.');
  // "player.bin" has a single dot and stays whole, and "my.player.exe" skips this branch and
  // becomes "my.player" below. A name ending in a dot has an empty last part and is also kept
  // whole.
  if (!has_space && dots >= 2 && !ends_with_exe(name)) {
    std::string_view last = name.substr(name.rfind('.') + 1);
    if (!last.empty()) return std::string(last);
  }
  if (ends_with_exe(name)) name.remove_suffix(4);
  return std::string(name);
}

AudioApp audio_app_from_exe(std::string_view exe) {
  return AudioApp{app_display_name(std::nullopt, exe), std::nullopt};
}

}  // namespace tavro::audio
