/*
 * Logs the owners of each question, then answers from the one scripted result, all under one
 * mutex.
 */
#include "platform/fake/fake_tcp_connections.h"

#include <algorithm>

namespace tavro::platform {

void FakeTcpConnections::set_rows(Result<std::vector<TcpRow>> rows) {
  std::lock_guard lock(mutex_);
  rows_ = std::move(rows);
}

std::vector<std::vector<std::uint32_t>> FakeTcpConnections::asked() const {
  std::lock_guard lock(mutex_);
  return asked_;
}

Result<std::vector<TcpRow>> FakeTcpConnections::rows(std::span<const std::uint32_t> owners) {
  std::lock_guard lock(mutex_);
  asked_.emplace_back(owners.begin(), owners.end());
  // A scripted error goes out as it is, after the question was logged.
  if (!rows_) return rows_;
  std::vector<TcpRow> rows = *rows_;
  for (TcpRow& row : rows) {
    // Only the owner is cleared, the row stays: asked for {7}, a row owned by 9 comes back without
    // an owner.
    if (row.owner && std::find(owners.begin(), owners.end(), *row.owner) == owners.end()) row.owner.reset();
  }
  return rows;
}

}  // namespace tavro::platform
