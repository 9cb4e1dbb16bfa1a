#include "models/reuse/reuse.h"

#include <algorithm>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include "models/fetch/file_sha256.h"
#include "models/fetch/targets.h"

namespace tavro::models {
namespace fs = std::filesystem;
namespace {

struct Walk {
  std::set<std::uint64_t> sizes;
  std::map<std::uint64_t, std::set<fs::path>> seen;
  ReuseCandidates found;

  void add(const fs::path& path, std::uint64_t size) {
    if (seen[size].insert(path).second) found[size].push_back(path);
  }

  void folder(const fs::path& folder, int budget) {
    std::vector<fs::directory_entry> entries;
    std::error_code error;
    fs::directory_iterator listing(folder, error);
    if (error) return;
    while (listing != fs::directory_iterator()) {
      entries.push_back(*listing);
      listing.increment(error);
      if (error) break;  // the rest of the listing cannot be read
    }
    // std::string compares as unsigned bytes: upper case before lower case.
    std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
      return a.path().filename().native() < b.path().filename().native();
    });
    for (const fs::directory_entry& entry : entries) {
      std::error_code unreadable;
      const fs::file_status own = entry.symlink_status(unreadable);
      if (unreadable) continue;
      if (own.type() == fs::file_type::directory) {
        if (budget > 0) this->folder(entry.path(), budget - 1);
        continue;
      }
      if (entry.path().extension() == ".part") continue;
      const fs::file_status followed = fs::status(entry.path(), unreadable);
      if (unreadable || followed.type() == fs::file_type::directory || followed.type() == fs::file_type::not_found) {
        continue;
      }
      // A FIFO or device has no length of its own: only regular files can match.
      if (followed.type() != fs::file_type::regular) continue;
      const std::uintmax_t size = fs::file_size(entry.path(), unreadable);
      if (unreadable || !sizes.contains(size)) continue;
      add(entry.path(), size);
    }
  }
};

// Puts the matched candidate at the target: a hard link, else a copy through the part path.
[[nodiscard]] FetchResult<void> place(const fs::path& candidate, const fs::path& target) {
  std::error_code error;
  const fs::path resolved = fs::canonical(candidate, error);
  if (error) return io_error(candidate, error);
  const fs::path folder = target.parent_path();
  if (!fs::create_directories(folder, error) && error) return io_error(folder, error);
  fs::create_hard_link(resolved, target, error);
  if (!error) return {};
  const fs::path part = part_path(target);
  fs::copy_file(resolved, part, fs::copy_options::overwrite_existing, error);
  if (error) return io_error(part, error);
  fs::rename(part, target, error);
  if (error) return io_error(target, error);
  return {};
}

}  // namespace

ReuseCandidates reuse_candidates(std::span<const fs::path> roots, std::span<const std::uint64_t> sizes) {
  Walk walk;
  walk.sizes.insert(sizes.begin(), sizes.end());
  for (const fs::path& root : roots) walk.folder(root, kReuseSearchDepth);
  return std::move(walk.found);
}

FetchResult<std::uint64_t> reuse_local_copies(const fs::path& models_dir, std::span<const fs::path> reuse_folders,
                                              std::vector<FetchTarget>& missing, const base::StopFlag& cancel,
                                              const FetchReporter& report) {
  std::vector<fs::path> roots{models_dir};
  roots.insert(roots.end(), reuse_folders.begin(), reuse_folders.end());
  std::vector<std::uint64_t> sizes;
  for (const FetchTarget& target : missing) sizes.push_back(target.file->size);
  const ReuseCandidates candidates = reuse_candidates(roots, sizes);

  std::map<std::pair<fs::path, DigestKind>, std::string> digests;
  std::uint64_t reused = 0;
  std::vector<FetchTarget> still_missing;
  for (const FetchTarget& target : missing) {
    const ComponentFile& file = *target.file;
    std::optional<fs::path> match;
    if (const auto same_size = candidates.find(file.size); same_size != candidates.end()) {
      for (const fs::path& candidate : same_size->second) {
        if (candidate == target.path) continue;
        auto cached = digests.find({candidate, target.kind});
        if (cached == digests.end()) {
          ReportThrottle throttle;
          auto digest = file_digest(candidate, target.kind, cancel, [&](std::uint64_t hashed, bool finished) {
            if (report && throttle.due(hashed, finished)) {
              report(FetchProgress{file.name, hashed, file.size, FetchStep::Check});
            }
          });
          if (!digest) {
            if (digest.error().kind == FetchError::Kind::Cancelled) return std::unexpected(digest.error());
            continue;  // unreadable: passed over, and not kept
          }
          cached = digests.emplace(std::pair{candidate, target.kind}, std::move(*digest)).first;
        }
        if (cached->second == file.sha256) {
          match = candidate;
          break;
        }
      }
    }
    if (!match) {
      still_missing.push_back(target);
      continue;
    }
    if (report) report(FetchProgress{file.name, 0, file.size, FetchStep::Reuse});
    TAVRO_TRY(place(*match, target.path));
    ++reused;
  }
  missing = std::move(still_missing);
  return reused;
}

}  // namespace tavro::models
