// The credits of the models and programs the catalogue can install, for the about page: one entry per name and
// licence.
//
//   nlohmann::json credits = model_credit_entries(models::manifest(), models::build_platform());
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "models/catalogue.h"

namespace tavro::app::setup {

// model_credit_entries: {"name", "license", "credit", "url": the licence's address, "bundled": false: downloaded,
// not part of the program} for each
// component in catalogue order, leaving out phone parts, components built for another platform than
// `platform`, and a component whose name and licence text an earlier one had already.
nlohmann::json model_credit_entries(const models::Manifest& catalogue, std::string_view platform);

}  // namespace tavro::app::setup
