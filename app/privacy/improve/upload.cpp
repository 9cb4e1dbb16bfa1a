#include "privacy/improve/upload.h"

#include <algorithm>

#include "account/account_state.h"
#include "core/product.h"
#include "privacy/improve/contribution.h"

namespace tavro::app::privacy {

std::vector<ContributionBatch> contribution_batches(std::span<const core::Contribution> lines,
                                                    std::string_view contributor) {
  std::vector<ContributionBatch> batches;
  for (std::size_t from = 0; from < lines.size(); from += kBatchLines) {
    const std::span<const core::Contribution> part = lines.subspan(from, std::min(kBatchLines, lines.size() - from));
    batches.push_back({.contributor = std::string(contributor), .lines = {part.begin(), part.end()}});
  }
  return batches;
}

nlohmann::json batch_to_value(const ContributionBatch& batch) {
  nlohmann::json lines = nlohmann::json::array();
  for (const core::Contribution& line : batch.lines) lines.push_back(contribution_to_value(line));
  return {{"contributor", batch.contributor}, {"lines", std::move(lines)}};
}

std::expected<std::uint64_t, std::string> improve_upload_batch(std::string_view service_address,
                                                               const ContributionBatch& batch,
                                                               tavro::account::AccountClientOptions client) {
  const tavro::account::AccountClient fresh =
      tavro::account::account_client_new(service_address, "linux", std::string(core::kVersionText), std::move(client));
  auto stored = tavro::account::improve_upload(fresh, batch_to_value(batch));
  if (!stored) return std::unexpected(app::account::account_error_kind(stored.error()));
  return *stored;
}

}  // namespace tavro::app::privacy
