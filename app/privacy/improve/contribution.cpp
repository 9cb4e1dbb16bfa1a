#include "privacy/improve/contribution.h"

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "base/unicode.h"
#include "settings/json_values.h"

namespace tavro::app::privacy {
namespace {

using nlohmann::json;

template <class Json>
Json contribution_members(const core::Contribution& line) {
  Json out = Json::object();
  out["source"] = line.source;
  out["translation"] = line.translation;
  if (line.correction) out["correction"] = *line.correction;
  out["pair"] = line.pair;
  out["app_version"] = line.app_version;
  out["model_id"] = line.model_id;
  return out;
}

Result<std::optional<std::string>> read_correction(const json& value) {
  if (value.is_null()) return std::optional<std::string>{};
  return std::optional<std::string>(TAVRO_TRY(settings::json_read_string(value)));
}

bool blank(std::string_view text) { return base::trim_white_space(text).empty(); }

}  // namespace

json contribution_to_value(const core::Contribution& line) { return contribution_members<json>(line); }

nlohmann::ordered_json contributions_to_json(std::span<const core::Contribution> lines) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const core::Contribution& line : lines) out.push_back(contribution_members<nlohmann::ordered_json>(line));
  return out;
}

Result<core::Contribution> contribution_from_json(const json& value) {
  core::Contribution line;
  // The fields in order, the third (the correction) read apart: it alone may be missing or null.
  const std::array<std::pair<std::string_view, std::string*>, 5> texts = {{{"source", &line.source},
                                                                           {"translation", &line.translation},
                                                                           {"pair", &line.pair},
                                                                           {"app_version", &line.app_version},
                                                                           {"model_id", &line.model_id}}};
  if (value.is_array()) {
    if (value.size() != 6) {
      return fail(ErrorKind::InvalidInput,
                  "invalid length " + std::to_string(value.size()) + ", expected struct Contribution with 6 elements");
    }
    constexpr std::array<std::size_t, 5> kAt = {0, 1, 3, 4, 5};
    for (std::size_t i = 0; i < texts.size(); ++i)
      *texts[i].second = TAVRO_TRY(settings::json_read_string(value[kAt[i]]));
    line.correction = TAVRO_TRY(read_correction(value[2]));
    return line;
  }
  if (!value.is_object()) return std::unexpected(settings::json_invalid_type(value, "struct Contribution"));
  for (const auto& [name, field] : texts) {
    const auto it = value.find(name);
    if (it == value.end()) return fail(ErrorKind::InvalidInput, "missing field `" + std::string(name) + "`");
    *field = TAVRO_TRY(settings::json_read_string(*it));
  }
  if (const auto it = value.find("correction"); it != value.end()) line.correction = TAVRO_TRY(read_correction(*it));
  return line;
}

std::vector<core::Contribution> improve_preview_lines(std::span<const core::Candidate> candidates,
                                                      const MaskOptions& options, std::string_view app_version) {
  std::vector<core::Contribution> lines;
  lines.reserve(candidates.size());
  const KnownNames names(options.masking ? std::span<const std::string>(options.terms)
                                         : std::span<const std::string>());
  const auto mask = [&](std::string_view text) { return improve_mask(options, names, text); };
  for (const core::Candidate& candidate : candidates) {
    if (blank(candidate.source) || blank(candidate.translation)) continue;
    std::optional<std::string> correction;
    if (candidate.correction && !blank(*candidate.correction)) correction = mask(*candidate.correction);
    lines.push_back({.source = mask(candidate.source),
                     .translation = mask(candidate.translation),
                     .correction = std::move(correction),
                     .pair = candidate.source_language + "-" + candidate.target_language,
                     .app_version = std::string(app_version),
                     .model_id = candidate.model_id});
  }
  return lines;
}

}  // namespace tavro::app::privacy
