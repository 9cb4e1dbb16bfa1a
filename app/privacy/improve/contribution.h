// The improvement lines as the pages see them and the service receives them, and the preview that turns the
// waiting candidates into masked lines for the user to review.
//
//   nlohmann::ordered_json page = contributions_to_json(improve_preview_lines(candidates, options, kVersionText));
//   Result<core::Contribution> line = contribution_from_json(from_page);   // an object or a six-element array
//
// The store and the record themselves are the core's ("core/marks/contributions.h",
// "core/marks/contribution_clean.h").
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "core/marks/contribution_clean.h"
#include "core/marks/contributions.h"
#include "privacy/improve/mask.h"

namespace tavro::app::privacy {

// contributions_to_json: for a page: an array of objects with "source", "translation", "correction" (left out
// when there is none), "pair", "app_version" and "model_id", in that order.
nlohmann::ordered_json contributions_to_json(std::span<const core::Contribution> lines);

// contribution_to_value: for an upload: the same members, in byte order of their names.
nlohmann::json contribution_to_value(const core::Contribution& line);

// contribution_from_json: reads an object with the six members (a missing or null "correction" is none; any
// other missing member, or a member of another type, is an error naming it) or an array of the six in field
// order, whose third element may be null. Fails with InvalidInput; a shorter or longer array expects "struct
// Contribution with 6 elements".
[[nodiscard]] Result<core::Contribution> contribution_from_json(const nlohmann::json& value);

// improve_preview_lines: one line per candidate whose source and translation are not blank, in order, with
// source, translation and correction through improve_mask (a blank correction is left out), "pair" as
// "{source}-{target}", `app_version` and the candidate's model id.
std::vector<core::Contribution> improve_preview_lines(std::span<const core::Candidate> candidates,
                                                      const MaskOptions& options, std::string_view app_version);

}  // namespace tavro::app::privacy
