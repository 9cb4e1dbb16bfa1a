// What the page-word records' tests share: records as JSON with their packs, the packs a case sends, long
// texts, and the comparison of a record with the few fields a case names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/error.h"

namespace tavro::app::sharing::testing {

// repeated: `piece` `times` times over.
inline std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// langs: packs that hold only their codes.
inline nlohmann::json langs(const std::vector<std::string>& codes) {
  nlohmann::json out = nlohmann::json::array();
  for (const std::string& code : codes) out.push_back({{"lang", code}});
  return out;
}

// packs_of: `count` packs with the codes "p0", "p1", ...
inline nlohmann::json packs_of(int count) {
  std::vector<std::string> codes;
  for (int i = 0; i < count; ++i) codes.push_back("p" + std::to_string(i));
  return langs(codes);
}

// view: a record as its writer writes it, with its packs (viewed alike) under "packs".
template <class Texts, class Write>
nlohmann::json view(const Texts& texts, const Write& write) {
  nlohmann::json out = nlohmann::json::parse(write(texts).dump());
  out["packs"] = nlohmann::json::array();
  for (const Texts& pack : texts.packs) out["packs"].push_back(view(pack, write));
  return out;
}

// read_and_clean: the record `read` makes of `labels`, cleaned by `clean`; a failed read fails the test.
template <class Texts>
Texts read_and_clean(const nlohmann::json& labels, Result<Texts> (*read)(const nlohmann::json&),
                     Texts (*clean)(Texts)) {
  Result<Texts> got = read(labels);
  EXPECT_TRUE(got.has_value()) << got.error().message;
  return clean(got.value_or(Texts{}));
}

// written_keys: the keys of a written record in the order written.
inline std::vector<std::string> written_keys(const nlohmann::ordered_json& written) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : written.items()) keys.push_back(key);
  return keys;
}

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
