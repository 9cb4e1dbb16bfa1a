/*
 * Keeps what publishers said about a component's files in a JSON record and uses it to fill in
 * catalogue entries that lack a size and digest. Reading is all or nothing: the document is parsed
 * under a size and depth limit, and each entry is checked before it joins the record. Writing
 * turns the record back into text and replaces the file atomically. Both go through the same path
 * function, so a record is found where it was written.
 */
#include "models/kept_record.h"

#include <algorithm>
#include <system_error>

#include <nlohmann/json.hpp>

#include "base/files.h"
#include "base/json.h"
#include "models/availability.h"
#include "models/installed.h"

namespace tavro::models {
namespace fs = std::filesystem;
namespace {

using nlohmann::json;

constexpr std::size_t kMaxKeptRecord = 256 * 1024;

std::optional<std::string> text(const json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// Checks everything before building the result, as the strings are moved out only in the last
// line. A size of 0 is refused, which also covers a missing, negative or textual size.
std::optional<KeptFile> kept_file(const json& entry) {
  if (!entry.is_object()) return std::nullopt;
  auto name = text(entry, "name");
  auto url = text(entry, "url");
  auto revision = text(entry, "revision");
  auto digest = text(entry, "digest");
  auto kind_name = text(entry, "kind");
  const auto size_at = entry.find("size");
  // 0 stands for a size that is missing or not an unsigned integer: a record never names it.
  const std::uint64_t size = size_at != entry.end() ? base::json_unsigned(*size_at).value_or(0) : 0;
  if (!name || !url || !revision || !digest || !kind_name) return std::nullopt;
  const auto kind = digest_kind_from_name(*kind_name);
  if (!kind || !digest_fits(*kind, *digest) || size == 0 || size > kMaxPublishedSize) return std::nullopt;
  return KeptFile{std::move(*name), std::move(*url), std::move(*revision), FileRecord{size, std::move(*digest), *kind}};
}

}  // namespace

// Name and address must both match, so an entry kept for an old address is not used once the
// catalogue names a new one. The pointer leads into `files`, and a later put may make it dangle.
const KeptFile* KeptRecord::find(const ComponentFile& file) const {
  const auto found = std::find_if(files.begin(), files.end(), [&](const KeptFile& entry) {
    return entry.name == file.name && entry.url == file.url;
  });
  return found == files.end() ? nullptr : &*found;
}

// Matches by name alone, unlike find: an entry with a new address takes the place of the old one
// instead of standing beside it.
void KeptRecord::put(KeptFile entry) {
  const auto found =
      std::find_if(files.begin(), files.end(), [&](const KeptFile& kept) { return kept.name == entry.name; });
  if (found != files.end()) {
    *found = std::move(entry);
  } else {
    files.push_back(std::move(entry));
  }
}

fs::path kept_record_path(const Component& component, const fs::path& models_dir) {
  return component_folder(component, models_dir) / (component.id + ".record.json");
}

std::optional<KeptRecord> read_kept_record(const Component& component, const fs::path& models_dir) {
  auto bytes = base::read_file(kept_record_path(component, models_dir), kMaxKeptRecord);
  if (!bytes) return std::nullopt;
  auto doc = base::parse_json(*bytes, {.max_bytes = kMaxKeptRecord, .max_depth = 4});
  // A missing or non-string "component" yields nullopt, which never equals an id, so it is refused
  // just like another component's record.
  if (!doc || !doc->is_object() || text(*doc, "component") != component.id) return std::nullopt;
  const auto files = doc->find("files");
  if (files == doc->end() || !files->is_array()) return std::nullopt;
  KeptRecord record{component.id, {}};
  for (const json& entry : *files) {
    auto file = kept_file(entry);
    if (!file) return std::nullopt;
    record.files.push_back(std::move(*file));
  }
  return record;
}

std::string kept_record_text(const KeptRecord& record) {
  json files = json::array();
  for (const KeptFile& file : record.files) {
    files.push_back({{"name", file.name},
                     {"url", file.url},
                     {"revision", file.revision},
                     {"size", file.record.size},
                     {"digest", file.record.digest},
                     {"kind", digest_kind_name(file.record.kind)}});
  }
  return base::dump_json(json{{"component", record.component}, {"files", std::move(files)}}, 2) + "\n";
}

Result<void> write_kept_record(const Component& component, const fs::path& models_dir, const KeptRecord& record) {
  const fs::path path = kept_record_path(component, models_dir);
  std::error_code error;
  // create_directories also returns false when the folder already exists, with `error` clear; only
  // false together with an error is a failure.
  if (!fs::create_directories(path.parent_path(), error) && error) {
    return fail(ErrorKind::Io, "could not make the folder: " + error.message());
  }
  return base::write_file_atomic(path, kept_record_text(record));
}

std::optional<ComponentFile> known_file(const ComponentFile& file, const std::optional<KeptRecord>& kept,
                                        DigestKind* kind) {
  // Set before any return, so the caller's value is defined even when the answer is nullopt. A
  // kept digest of another kind still travels in the `sha256` field, so `kind` tells how to check
  // it.
  if (kind != nullptr) *kind = DigestKind::Sha256;
  if (file_is_known(file)) return file;
  const KeptFile* entry = kept ? kept->find(file) : nullptr;
  if (entry == nullptr) return std::nullopt;
  ComponentFile known = file;
  known.size = entry->record.size;
  known.sha256 = entry->record.digest;
  if (kind != nullptr) *kind = entry->record.kind;
  return known;
}

}  // namespace tavro::models
