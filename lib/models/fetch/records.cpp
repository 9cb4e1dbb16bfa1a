#include "models/fetch/records.h"

#include <algorithm>
#include <system_error>

#include "base/log.h"
#include "models/availability.h"

namespace tavro::models {
namespace fs = std::filesystem;
namespace {

bool file_of_size(const fs::path& path, std::uint64_t size) {
  std::error_code error;
  if (fs::status(path, error).type() != fs::file_type::regular || error) return false;
  const std::uintmax_t length = fs::file_size(path, error);
  return !error && length == size;
}

// The revision an address names, for the kept record ("" for an address of no known publisher).
std::string revision_of(const ComponentFile& file, const PublisherHosts& hosts) {
  const auto question = record_question(file.url, hosts);
  return question ? question->revision : std::string();
}

void point_at(WorkList& work, FetchTarget& target, const FileRecord& record, const PublisherHosts& hosts,
              const std::optional<std::string>& store) {
  target.publisher = file_question(*target.file, hosts, store);
  ComponentFile& resolved = work.resolved.emplace_back(*target.file);
  resolved.size = record.size;
  resolved.sha256 = record.digest;
  target.file = &resolved;
  target.kind = record.kind;
}

}  // namespace

FetchResult<std::vector<KeptRecord>> resolve_records(WorkList& work, const fs::path& models_dir, const RecordAsker& ask,
                                                     const PublisherHosts& hosts,
                                                     const std::optional<std::string>& store,
                                                     const base::StopFlag& cancel) {
  std::vector<KeptRecord> fresh;
  for (const Component* component : work.components) {
    std::vector<FetchTarget*> unknown;
    for (FetchTarget& target : work.targets) {
      if (target.component == component && !file_is_known(*target.file)) unknown.push_back(&target);
    }
    if (unknown.empty()) continue;

    const std::optional<KeptRecord> kept = read_kept_record(*component, models_dir);
    const bool kept_holds = kept && std::all_of(unknown.begin(), unknown.end(), [&](const FetchTarget* target) {
                              const KeptFile* entry = kept->find(*target->file);
                              return entry != nullptr && file_of_size(target->path, entry->record.size);
                            });
    if (kept_holds) {  // installed as recorded: the check step verifies the kept digests
      for (FetchTarget* target : unknown) point_at(work, *target, kept->find(*target->file)->record, hosts, store);
      continue;
    }

    KeptRecord record = kept.value_or(KeptRecord{component->id, {}});
    for (FetchTarget* target : unknown) {
      if (cancel.load()) return std::unexpected(FetchError::cancelled());
      const ComponentFile& file = *target->file;
      const FileRecord answer = TAVRO_TRY(ask(file));
      if (const KeptFile* entry = kept ? kept->find(file) : nullptr; entry && entry->record != answer) {
        base::log_line("models", "a new version of " + file.name + " is published: downloading it");
        target->keep_old = true;
      }
      record.put(KeptFile{file.name, file.url, revision_of(file, hosts), answer});
      point_at(work, *target, answer, hosts, store);
    }
    fresh.push_back(std::move(record));
  }
  return fresh;
}

FetchResult<void> keep_records(const WorkList& work, const fs::path& models_dir,
                               const std::vector<KeptRecord>& records) {
  for (const KeptRecord& record : records) {
    const auto component = std::find_if(work.components.begin(), work.components.end(),
                                        [&](const Component* c) { return c->id == record.component; });
    if (component == work.components.end()) continue;
    if (!write_kept_record(**component, models_dir, record)) {
      return io_error(kept_record_path(**component, models_dir), std::make_error_code(std::errc::io_error));
    }
  }
  return {};
}

}  // namespace tavro::models
