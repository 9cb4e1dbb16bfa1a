// The page-word records' tests compare what a record holds with the few fields a case names: `want` is a JSON
// value whose objects name only the members that matter, whose arrays hold every element.
#pragma once

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tavro::app::sharing::testing {

// expect_fields: every member `want` names equals `got`'s, objects compared by the members `want` names,
// arrays element by element; each difference reported at its path.
inline void expect_fields(const nlohmann::json& want, const nlohmann::json& got, const std::string& path = "") {
  if (want.is_object() && got.is_object()) {
    for (const auto& [key, value] : want.items()) {
      if (!got.contains(key)) {
        ADD_FAILURE() << path << "/" << key << " missing";
        continue;
      }
      expect_fields(value, got.at(key), path + "/" + key);
    }
  } else if (want.is_array() && got.is_array()) {
    if (want.size() != got.size()) {
      ADD_FAILURE() << path << ": " << got.size() << " elements, not " << want.size() << ": " << got.dump();
      return;
    }
    for (std::size_t i = 0; i < want.size(); ++i) expect_fields(want[i], got[i], path + "/" + std::to_string(i));
  } else {
    EXPECT_EQ(want, got) << "at " << path;
  }
}

}  // namespace tavro::app::sharing::testing
