// Sending the reviewed improvement lines: cut into batches of kBatchLines, each one upload body with the
// anonymous contributor id, each sent on a client of its own. Blocking: run on the blocking pool, never on the
// user interface thread.
//
//   for (const ContributionBatch& batch : contribution_batches(lines, settings.improve_contributor)) {
//     auto stored = improve_upload_batch(*service_base_url(env), batch);   // or the failure's word
//     if (!stored) break;
//   }
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/account_client.h"
#include "core/marks/contribution_clean.h"

namespace tavro::app::privacy {

// kBatchLines: the most lines of one upload.
inline constexpr std::size_t kBatchLines = 50;

// ContributionBatch: one upload body.
struct ContributionBatch {
  std::string contributor;
  std::vector<core::Contribution> lines;
  friend bool operator==(const ContributionBatch&, const ContributionBatch&) = default;
};

// contribution_batches: `lines` in order in batches of kBatchLines, the last holding the rest; none for no
// lines. Each batch has `contributor`.
std::vector<ContributionBatch> contribution_batches(std::span<const core::Contribution> lines,
                                                    std::string_view contributor);

// batch_to_value: {"contributor", "lines"} with each line as contribution_to_value writes it.
nlohmann::json batch_to_value(const ContributionBatch& batch);

// improve_upload_batch: posts `batch` to "/v2/improve" of `service_address` on a new client ("linux", the
// program's version) and answers the number of lines the service stored. Fails with the word of
// account_error_kind: the service's refusal code, "network" for every other failure (an answer without a
// whole "stored" count from 0 included). `client` carries the tests' trust roots.
std::expected<std::uint64_t, std::string> improve_upload_batch(std::string_view service_address,
                                                               const ContributionBatch& batch,
                                                               tavro::account::AccountClientOptions client = {});

}  // namespace tavro::app::privacy
