#include "models/fetch/download_component.h"

#include "models/fetch/download_file.h"
#include "models/fetch/publisher_ask.h"
#include "models/fetch/records.h"
#include "models/fetch/work_list.h"
#include "models/reuse/reuse.h"
#include "models/unpack/unpack.h"

namespace tavro::models {
namespace fs = std::filesystem;

Result<FetchOptions> program_fetch_options(const base::EnvLookup& env) {
  FetchOptions options;
  options.client.roots = TAVRO_TRY(cloud::trust_roots_with_cert_file(cloud::TrustRoots::built_in(), env));
  options.store.env = env;
  return options;
}

FetchResult<FetchSummary> download_component(const fs::path& models_dir, std::span<const Component* const> components,
                                             std::span<const fs::path> reuse_folders, const FetchOptions& options,
                                             const base::StopFlag& cancel, base::Clock& clock,
                                             const FetchReporter& report) {
  FetchSummary summary;
  WorkList work = fetch_work_list(components, models_dir);
  const cloud::HttpAgent agent = record_agent(options.client, clock);
  // The store in force answers for the publishers of the files it holds, and serves them.
  const std::optional<std::string> store = model_store_base(options.store);
  const std::vector<KeptRecord> fresh = TAVRO_TRY(resolve_records(
      work, models_dir,
      [&](const ComponentFile& file) { return ask_publisher(agent, file, options.publishers, store); },
      options.publishers, store, cancel));
  std::vector<FetchTarget> missing = TAVRO_TRY(check_targets(work.targets, cancel, report, summary.verified));
  if (!missing.empty()) {
    summary.reused = TAVRO_TRY(reuse_local_copies(models_dir, reuse_folders, missing, cancel, report));
  }
  if (!missing.empty()) {
    auto client = DownloadClient::create(options.client, clock);
    if (!client) return std::unexpected(FetchError::download(missing.front().file->name, client.error().message));
    DownloadStep step{.client = **client,
                      .part_files = options.part_files != nullptr ? *options.part_files : system_part_files(),
                      .store = options.store,
                      .cancel = cancel,
                      .clock = clock,
                      .report = report,
                      .publishers = options.publishers};
    for (const FetchTarget& target : missing) step.total += target.file->size;
    for (const FetchTarget& target : missing) {
      TAVRO_TRY(download_file(step, *target.file, target.path, target.kind, target.publisher));
      ++summary.downloaded;
    }
  }
  TAVRO_TRY(keep_records(work, models_dir, fresh));
  TAVRO_TRY(unpack_components(work.components, models_dir, report));
  return summary;
}

}  // namespace tavro::models
