// The publishers' records kept beside a component: for the files whose size and digest the catalogue leaves
// empty, what their publishers said when they were last installed (fetch/publisher_record.h). The presence
// check reads it, so that an installed component is known without the network, and so does the next install,
// which asks again only when a file is missing; a digest that differs from the kept one is then a new version.
//
// One small JSON file per component, "{id}.record.json" in the component's folder:
//   {"component": "voice-en", "files": [{"name": "af_heart.bin", "url": "https://…", "revision": "main",
//    "size": 523264, "digest": "…", "kind": "sha256"}]}
//
//   if (auto kept = tavro::models::read_kept_record(component, models_dir)) {
//     if (const KeptFile* entry = kept->find(file)) use(entry->record);
//   }
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "models/catalogue.h"
#include "models/fetch/publisher_record.h"

namespace tavro::models {

// KeptFile: one file's record, with the address it was asked for.
struct KeptFile {
  std::string name;
  std::string url;
  std::string revision;
  FileRecord record;

  friend bool operator==(const KeptFile&, const KeptFile&) = default;
};

struct KeptRecord {
  std::string component;  // the component's id
  std::vector<KeptFile> files;

  // find: the entry for `file` (its name and address), or nullptr.
  const KeptFile* find(const ComponentFile& file) const;
  // put: adds `entry`, replacing the one of the same name.
  void put(KeptFile entry);

  friend bool operator==(const KeptRecord&, const KeptRecord&) = default;
};

// kept_record_path: "{id}.record.json" in the component's folder.
std::filesystem::path kept_record_path(const Component& component, const std::filesystem::path& models_dir);

// read_kept_record: the component's kept record, or nullopt when there is none, it cannot be read, is larger
// than 256 KiB, does not parse strictly (every field, a size in range, a digest of its kind) or is another
// component's. Blocks on the file system.
std::optional<KeptRecord> read_kept_record(const Component& component, const std::filesystem::path& models_dir);

// kept_record_text: the record as written.
std::string kept_record_text(const KeptRecord& record);

// write_kept_record: writes the record atomically at kept_record_path, making the folder first. Fails with
// Io "could not write the file" (or the folder's error).
[[nodiscard]] Result<void> write_kept_record(const Component& component, const std::filesystem::path& models_dir,
                                             const KeptRecord& record);

// known_file: `file` as far as this build knows it: the catalogue's entry when its size and digest are there
// (availability.h), else the entry with the kept record's size and digest (kind: `kind`), else nullopt.
std::optional<ComponentFile> known_file(const ComponentFile& file, const std::optional<KeptRecord>& kept,
                                        DigestKind* kind = nullptr);

}  // namespace tavro::models
