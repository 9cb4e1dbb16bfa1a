// The table of the settings keys: name, stored order and the member that holds each, so that reading,
// writing and listing go over one list instead of 137 hand-written lines each.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "settings/record.h"

namespace tavro::app::settings::internal {

using Member = std::variant<bool Settings::*, std::string Settings::*, std::uint32_t Settings::*,
                            std::uint64_t Settings::*, double Settings::*, std::vector<std::string> Settings::*,
                            StringMap Settings::*, GeometryMap Settings::*, std::optional<Geometry> Settings::*,
                            std::optional<VoiceConsent> Settings::*, std::optional<bool> Settings::*>;

struct Field {
  std::string_view key;
  Member member;
  bool secret = false;  // a string field whose value never appears in an error text
};

// settings_fields: every key, in stored order.
std::span<const Field> settings_fields();

// find_field: the field named exactly `key`, or nullptr.
const Field* find_field(std::string_view key);

}  // namespace tavro::app::settings::internal
