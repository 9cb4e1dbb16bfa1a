/*
 * Reads the members of one JSON object by key and remembers the first thing found wrong. A typed
 * read looks its key up through member, checks the JSON type, and either returns the value or
 * calls refuse and returns a placeholder. Reading goes on after an error, so a caller can read all
 * members in a row and ask once, at the end, through done. Until done has succeeded a returned
 * default proves nothing, since it can also stand for a refused member.
 */
#include "engine_host/payloads/payload_reader.h"

#include <limits>
#include <utility>

#include "base/json.h"

namespace tavro::app::engine_host {
namespace {

using nlohmann::json;

std::string key_in_quotes(std::string_view key) { return "\"" + std::string(key) + "\""; }

template <class T>
std::optional<T> json_fitting(const json& value) {
  const std::optional<std::uint64_t> whole = base::json_unsigned(value);
  // The comparison is made in 64 bits, before the cast could cut off high bits: for 16 bits, 65535
  // passes and 65536 gives none instead of 0.
  if (!whole || *whole > std::numeric_limits<T>::max()) return std::nullopt;
  return static_cast<T>(*whole);
}

}  // namespace

std::optional<std::uint32_t> json_u32(const json& value) { return json_fitting<std::uint32_t>(value); }
std::optional<std::uint16_t> json_u16(const json& value) { return json_fitting<std::uint16_t>(value); }

PayloadReader::PayloadReader(const json& object) : object_(object) {
  // Recorded first, this error outlasts later ones. member then finds nothing, so each read gives
  // its default.
  if (!object_.is_object()) refuse("the payload is not an object");
}

const json* PayloadReader::member(std::string_view key) const {
  if (!object_.is_object()) return nullptr;
  const auto found = object_.find(key);
  // An explicit null counts as absent here, so the typed reads never meet one as a member's value.
  if (found == object_.end() || found->is_null()) return nullptr;
  return &*found;
}

void PayloadReader::refuse(std::string text) {
  // Later errors are dropped, so done names the bad member that was read first, not the one that
  // stands first in the object.
  if (!error_) error_ = std::move(text);
}

Result<void> PayloadReader::done() const {
  if (error_) return fail(ErrorKind::InvalidInput, *error_);
  return {};
}

std::optional<std::string> PayloadReader::optional_text(std::string_view key) {
  const json* value = member(key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_string()) {
    refuse(key_in_quotes(key) + " is not a text");
    return std::nullopt;
  }
  return value->get<std::string>();
}

std::string PayloadReader::text(std::string_view key) { return optional_text(key).value_or(""); }

std::optional<std::uint64_t> PayloadReader::optional_u64(std::string_view key) {
  const json* value = member(key);
  if (value == nullptr) return std::nullopt;
  const auto whole = base::json_unsigned(*value);
  if (!whole) refuse(key_in_quotes(key) + " is not an unsigned integer");
  return whole;
}

std::optional<std::uint32_t> PayloadReader::optional_u32(std::string_view key) {
  const json* value = member(key);
  if (value == nullptr) return std::nullopt;
  const auto whole = json_u32(*value);
  if (!whole) refuse(key_in_quotes(key) + " is not an unsigned 32-bit integer");
  return whole;
}

// An absent member and a refused one both come out as 0; only done tells them apart.
std::uint64_t PayloadReader::u64(std::string_view key) { return optional_u64(key).value_or(0); }
std::uint32_t PayloadReader::u32(std::string_view key) { return optional_u32(key).value_or(0); }

std::uint16_t PayloadReader::u16(std::string_view key) {
  const json* value = member(key);
  if (value == nullptr) return 0;
  const auto whole = json_u16(*value);
  if (!whole) refuse(key_in_quotes(key) + " is not an unsigned 16-bit integer");
  return whole.value_or(0);
}

std::optional<bool> PayloadReader::optional_flag(std::string_view key) {
  const json* value = member(key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_boolean()) {
    refuse(key_in_quotes(key) + " is not a boolean");
    return std::nullopt;
  }
  return value->get<bool>();
}

bool PayloadReader::flag(std::string_view key) { return optional_flag(key).value_or(false); }

double PayloadReader::number(std::string_view key) {
  const json* value = member(key);
  // json_number writes a value that is not finite as null, so null comes back as NaN; which
  // infinity it was is lost. A wrong type gives 0 and an error instead.
  if (value == nullptr) return std::numeric_limits<double>::quiet_NaN();
  if (!value->is_number()) {
    refuse(key_in_quotes(key) + " is not a number");
    return 0;
  }
  return value->get<double>();
}

const json* PayloadReader::object(std::string_view key) {
  const json* value = member(key);
  if (value != nullptr && !value->is_object()) {
    refuse(key_in_quotes(key) + " is not an object");
    return nullptr;
  }
  return value;
}

const json* PayloadReader::array(std::string_view key) {
  const json* value = member(key);
  if (value != nullptr && !value->is_array()) {
    refuse(key_in_quotes(key) + " is not an array");
    return nullptr;
  }
  return value;
}

std::vector<std::string> PayloadReader::texts(std::string_view key) {
  std::vector<std::string> out;
  const json* items = array(key);
  if (items == nullptr) return out;
  for (const json& item : *items) {
    // A null item is refused too: null means absent for members, not for items.
    if (!item.is_string()) {
      refuse(key_in_quotes(key) + " holds an item that is not a text");
      return {};
    }
    out.push_back(item.get<std::string>());
  }
  return out;
}

std::vector<std::uint64_t> PayloadReader::ids(std::string_view key) {
  std::vector<std::uint64_t> out;
  const json* items = array(key);
  if (items == nullptr) return out;
  for (const json& item : *items) {
    const auto id = base::json_unsigned(item);
    if (!id) {
      refuse(key_in_quotes(key) + " holds an item that is not an unsigned integer");
      // One bad item discards those already read: [4, "x"] gives an empty list and an error, not
      // [4].
      return {};
    }
    out.push_back(*id);
  }
  return out;
}

}  // namespace tavro::app::engine_host
