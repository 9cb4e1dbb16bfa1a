// PayloadReader: reads the members of one JSON object strictly, for turning "engine" payloads back into
// engine events. A member that is absent (or null, where the value is optional) gives the default; a member
// that is present with the wrong type is an error, and the first such error is what the reader reports.
//
//   PayloadReader read(payload);
//   const std::uint64_t id = read.u64("id");       // 0 when absent
//   const auto speaker = read.optional_u32("speaker");
//   TAVRO_TRY(read.done());                         // InvalidInput "\"id\" is not an unsigned integer"
//
// Built only with the test seams, beside event_from_payload, its one reader. Plain value over a borrowed
// object; one thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.h"

namespace tavro::app::engine_host {

class PayloadReader {
 public:
  // PayloadReader: over `object`, which must outlive the reader; anything but an object is an error at once.
  explicit PayloadReader(const nlohmann::json& object);

  // member: the member `key`, or nullptr when it is absent or null.
  const nlohmann::json* member(std::string_view key) const;

  // Texts: a JSON string (absent: "" / none).
  std::string text(std::string_view key);
  std::optional<std::string> optional_text(std::string_view key);
  // Unsigned integers: a JSON integer from 0 up that fits the type (absent: 0 / none).
  std::uint64_t u64(std::string_view key);
  std::uint32_t u32(std::string_view key);
  std::uint16_t u16(std::string_view key);
  std::optional<std::uint64_t> optional_u64(std::string_view key);
  std::optional<std::uint32_t> optional_u32(std::string_view key);
  // flag: a JSON boolean (absent: false). optional_flag: none when absent.
  bool flag(std::string_view key);
  std::optional<bool> optional_flag(std::string_view key);
  // number: any JSON number (absent or null: not a number, as a payload writes a value that is not finite).
  double number(std::string_view key);
  // texts, ids: an array of strings / of unsigned integers (absent: empty).
  std::vector<std::string> texts(std::string_view key);
  std::vector<std::uint64_t> ids(std::string_view key);
  // object: the member when it is an object; nullptr when absent or null; an error for anything else.
  const nlohmann::json* object(std::string_view key);
  // array: the member when it is an array; nullptr when absent or null; an error for anything else.
  const nlohmann::json* array(std::string_view key);

  // refuse: records `text` as the error unless one is recorded already.
  void refuse(std::string text);
  // done: the first error met (InvalidInput), or success.
  [[nodiscard]] Result<void> done() const;

 private:
  const nlohmann::json& object_;
  std::optional<std::string> error_;
};

// json_u32 / json_u16: `value` when it is a JSON integer from 0 up that fits; none otherwise (64 bits:
// base::json_unsigned).
std::optional<std::uint32_t> json_u32(const nlohmann::json& value);
std::optional<std::uint16_t> json_u16(const nlohmann::json& value);

}  // namespace tavro::app::engine_host
