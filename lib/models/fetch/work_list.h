// The first two steps of a download run: which files the components need where, and which of them are
// already in place with the catalogue's digest.
//
//   WorkList work = fetch_work_list(components, models_dir);
//   auto missing = check_targets(work.targets, cancel, report, summary.verified);
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "base/stop_flag.h"
#include "models/catalogue.h"
#include "models/fetch/fetch_error.h"
#include "models/fetch/file_sha256.h"
#include "models/fetch/publisher_record.h"

namespace tavro::models {

// FetchTarget: one file of a run and the path it must end up at (download_target).
struct FetchTarget {
  std::filesystem::path path;
  // The catalogue's file, or for one whose digest the catalogue leaves empty the same file with its
  // publisher's size and digest (resolve_records, "models/fetch/records.h"); `sha256` then holds the digest
  // of `kind`.
  const ComponentFile* file = nullptr;
  const Component* component = nullptr;
  DigestKind kind = DigestKind::Sha256;
  // A new version of the file is published: the file in place stays until the new one is verified.
  bool keep_old = false;
  // The publisher whose record the file is checked against: only its hosts may serve the download.
  std::optional<RecordQuestion> publisher;
  friend bool operator==(const FetchTarget&, const FetchTarget&) = default;
};

// WorkList: the components a run keeps, in the given order, and their files' targets, in component and
// catalogue order.
struct WorkList {
  std::vector<const Component*> components;
  std::vector<FetchTarget> targets;
  std::deque<ComponentFile> resolved;  // the files targets point at in place of the catalogue's
};

// fetch_work_list: every component that is not unpacked, and an unpacked one only while installed_path finds
// no installed copy of it; of their files all but those with `unpacks_to` whose result is already there
// (file_present). Only looks at the file system.
WorkList fetch_work_list(std::span<const Component* const> components, const std::filesystem::path& models_dir);

// check_targets: the targets that are not in place, in their order. A target is in place when its path leads
// (links followed) to a regular file of the file's size; those alone are hashed, reporting Check (done: the
// bytes hashed in this step, total: the sizes of the targets in place) at most once per 8 MiB of a file and
// at its end. One with the catalogue's digest adds 1 to `verified`; one with another digest is deleted and
// is missing, or, with keep_old, stays in place and is missing. Hashes with the target's digest kind.
// Fails with Cancelled or Io (a target that cannot be read or deleted), as file_sha256 does.
[[nodiscard]] FetchResult<std::vector<FetchTarget>> check_targets(std::span<const FetchTarget> targets,
                                                                  const base::StopFlag& cancel,
                                                                  const FetchReporter& report, std::uint64_t& verified);

}  // namespace tavro::models
