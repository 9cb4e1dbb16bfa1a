// Putting in place copies of missing files found elsewhere on the computer: the models folder itself (files
// shared by components, an earlier install) and the folders the user names, searched by size first and by
// digest second, and linked or copied into place. The reuse step of download_component
// ("models/fetch/download_component.h").
//
//   auto reused = reuse_local_copies(models_dir, reuse_folders, missing, cancel, report);
//   if (!reused) return std::unexpected(reused.error());
//   summary.reused += *reused;   // `missing` now holds only what is still to download
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "base/stop_flag.h"
#include "models/fetch/fetch_error.h"
#include "models/fetch/work_list.h"

namespace tavro::models {

// kReuseSearchDepth: how many folder levels below a search root copies are looked for.
inline constexpr int kReuseSearchDepth = 6;

// ReuseCandidates: the paths found under each wanted size, in the order found, each path once per size.
using ReuseCandidates = std::map<std::uint64_t, std::vector<std::filesystem::path>>;

// reuse_candidates: walks each root in order, up to kReuseSearchDepth levels below it, the entries of a
// folder in ascending byte order of their names; folders reached through links are never entered. A file
// (links followed) whose length is one of `sizes` is a candidate, except one whose extension is exactly
// "part" (a download in progress). Folders that cannot be listed and entries that cannot be read add nothing.
// Reads only listings and metadata.
ReuseCandidates reuse_candidates(std::span<const std::filesystem::path> roots, std::span<const std::uint64_t> sizes);

// reuse_local_copies: puts in place each file of `missing` for which a candidate of its size (the models
// folder first, then `reuse_folders`) has its digest (the catalogue's, or the publisher's of the target's
// kind: a git blob id for a small file kept in git), and removes it from `missing`; returns how many were put
// in place. A candidate is hashed at most once per call and kind (its digest is kept for the other missing
// files of its size), reporting Check (done: the candidate's bytes hashed, total: the missing file's
// size) at most once per 8 MiB and at its end; a candidate that cannot be read is passed over, and the target
// itself is never a candidate. A match reports Reuse (done 0, total the size), then the candidate, its links
// resolved, is hard-linked at the target, or where that fails (another file system, a file already there)
// copied to the target's part path and renamed over the target.
// Fails with Cancelled (tested before every 1 MiB hashed), or Io with the candidate (it cannot be resolved),
// the target's folder (it cannot be made), the part path (the copy failed; what was copied stays for the
// next run) or the target (the rename failed). Files put in place before a failure stay; `missing` is then
// left as it was.
[[nodiscard]] FetchResult<std::uint64_t> reuse_local_copies(const std::filesystem::path& models_dir,
                                                            std::span<const std::filesystem::path> reuse_folders,
                                                            std::vector<FetchTarget>& missing,
                                                            const base::StopFlag& cancel, const FetchReporter& report);

}  // namespace tavro::models
