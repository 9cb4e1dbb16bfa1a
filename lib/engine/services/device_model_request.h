// One instruction and one request on the device's language model, through the function that runs it, and
// the ids of the recent lines an answer cites by position.
//
//   ModelAnswer notes = device_model_request(model, plain_request_messages(prompt, lines), 256);
//   std::set<std::uint64_t> ids = cited_line_ids(positions, recent_ids);   // position 0: the oldest line
//
// Pure functions apart from the model call; any thread.
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string_view>

#include "engine/services/plain_requests.h"
#include "engine/services/retranslation.h"
#include "translate/model.h"

namespace tavro::engine {

inline constexpr std::string_view kDeviceModelShape = "the device's model takes an instruction and a request";

// device_model_request: `model` with the first message's text as the instruction, the second's as the request
// and `max_tokens` unchanged; its answer trimmed of white space at both ends, its error text unchanged.
// Anything but exactly two messages fails with kDeviceModelShape without calling `model`.
[[nodiscard]] ModelAnswer device_model_request(const ModelFunction& model,
                                               std::span<const translate::ChatMessage> messages,
                                               std::int32_t max_tokens);

// cited_line_ids: the ids of the recent lines (`recent_ids`, oldest first) at `positions`; positions at or
// beyond the end are skipped.
std::set<std::uint64_t> cited_line_ids(std::span<const std::uint64_t> positions,
                                       std::span<const std::uint64_t> recent_ids);

}  // namespace tavro::engine
