/*
 * Passes one request to the Gemini client and converts its answer or failure into the engine's
 * types.
 */
#include "engine/rework/gemini_cloud_model.h"

#include <algorithm>

namespace tavro::engine {

Result<CloudAnswer> GeminiCloudModel::generate(std::string_view model, std::span<const translate::ChatMessage> request,
                                               std::int32_t max_tokens) {
  // A negative limit becomes 0; cast directly, -1 would wrap to 4294967295.
  auto text = cloud::gemini_generate(client_, model, request, static_cast<std::uint32_t>(std::max(max_tokens, 0)));
  if (!text) return std::unexpected(translate::to_error(text.error()));
  return CloudAnswer{.text = std::move(*text)};
}

}  // namespace tavro::engine
