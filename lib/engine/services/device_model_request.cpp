/*
 * Puts one instruction and one request to the device's model, and separately turns the positions
 * an answer cites into line ids.
 */
#include "engine/services/device_model_request.h"

#include <string>
#include <utility>

#include "base/unicode.h"

namespace tavro::engine {

ModelAnswer device_model_request(const ModelFunction& model, std::span<const translate::ChatMessage> messages,
                                 std::int32_t max_tokens) {
  if (messages.size() != 2) return std::unexpected(std::string(kDeviceModelShape));
  ModelAnswer answer = model(messages[0].text, messages[1].text, max_tokens);
  if (!answer) return answer;
  return std::string(base::trim_white_space(*answer));
}

std::set<std::uint64_t> cited_line_ids(std::span<const std::uint64_t> positions,
                                       std::span<const std::uint64_t> recent_ids) {
  std::set<std::uint64_t> ids;
  for (const std::uint64_t position : positions) {
    // A model may cite lines that do not exist, so the bound is checked before indexing. With two
    // recent ids, positions 0, 5 and 0 yield just the first id.
    if (position < recent_ids.size()) ids.insert(recent_ids[static_cast<std::size_t>(position)]);
  }
  return ids;
}

}  // namespace tavro::engine
