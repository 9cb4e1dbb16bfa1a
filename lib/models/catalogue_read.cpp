#include "models/catalogue_read.h"

#include <cstddef>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/strict_json.h"
#include "models/catalogue_check.h"

namespace tavro::models {
namespace {

using nlohmann::json;

// Reads the members of one JSON object by name and keeps the first failure: once a read failed, later reads
// give empty values and report nothing, so a record is read straight through and checked once at its end.
// `where` names the object in the error ("components[3]").
class Members {
 public:
  Members(const json& object, std::string where) : object_(object), where_(std::move(where)) {
    if (!object_.is_object()) refuse("is not an object");
  }

  std::string text(std::string_view key) {
    const json* value = required(key);
    if (value == nullptr) return {};
    if (!value->is_string()) {
      wrong(key, "a string");
      return std::string();
    }
    return value->get<std::string>();
  }

  std::optional<std::string> optional_text(std::string_view key) {
    const json* value = optional(key);
    if (value == nullptr) return std::nullopt;
    if (!value->is_string()) {
      wrong(key, "a string");
      return std::nullopt;
    }
    return value->get<std::string>();
  }

  bool flag(std::string_view key) {
    const json* value = required(key);
    return value != nullptr && boolean(key, *value);
  }

  bool flag_or_false(std::string_view key) {
    const json* value = optional(key);
    return value != nullptr && boolean(key, *value);
  }

  // Only a JSON number without sign, fraction or exponent that fits 64 bits reads, and reads exactly.
  std::uint64_t byte_count(std::string_view key) {
    const json* value = required(key);
    if (value == nullptr) return 0;
    if (!value->is_number_unsigned()) {
      wrong(key, "an unsigned 64-bit integer");
      return 0;
    }
    return value->get<std::uint64_t>();
  }

  Role role(std::string_view key) {
    const std::string word = text(key);
    if (error_) return Role::Endpoint;
    const std::optional<Role> known = role_from_name(word);
    if (!known) refuse(quoted(key) + " \"" + word + "\" is not a role");
    return known.value_or(Role::Endpoint);
  }

  // The elements of an array member; empty after a failure.
  const json& list(std::string_view key) {
    static const json kNone = json::array();
    const json* value = required(key);
    if (value == nullptr) return kNone;
    if (!value->is_array()) {
      wrong(key, "an array");
      return kNone;
    }
    return *value;
  }

  // done: success, or the first failure of the reads.
  Result<void> done() const {
    if (error_) return std::unexpected(*error_);
    return {};
  }

 private:
  // The member's value; nullptr when absent or after a failure.
  const json* optional(std::string_view key) {
    if (error_) return nullptr;
    if (base::given_twice(object_, key)) {
      refuse(quoted(key) + " is given twice");
      return nullptr;
    }
    const auto found = object_.find(key);
    return found == object_.end() ? nullptr : &*found;
  }

  const json* required(std::string_view key) {
    if (error_) return nullptr;
    const json* value = optional(key);
    if (value == nullptr && !error_) refuse(quoted(key) + " is missing");
    return value;
  }

  bool boolean(std::string_view key, const json& value) {
    if (!value.is_boolean()) {
      wrong(key, "a boolean");
      return false;
    }
    return value.get<bool>();
  }

  void wrong(std::string_view key, std::string_view type) { refuse(quoted(key) + " is not " + std::string(type)); }

  void refuse(std::string sentence) {
    if (!error_) error_ = Error{ErrorKind::InvalidInput, where_.empty() ? sentence : where_ + ": " + sentence};
  }

  static std::string quoted(std::string_view key) { return "\"" + std::string(key) + "\""; }

  const json& object_;
  std::string where_;
  std::optional<Error> error_;
};

Result<ComponentFile> read_component_file(const json& value, const std::string& where) {
  Members members(value, where);
  ComponentFile file;
  file.name = members.text("name");
  file.size = members.byte_count("size");
  file.sha256 = members.text("sha256");
  file.url = members.text("url");
  file.store = members.optional_text("store");
  file.unpacks_to = members.optional_text("unpacks_to");
  if (auto read = members.done(); !read) return std::unexpected(read.error());
  return file;
}

Result<Component> read_component(const json& value, const std::string& where) {
  Members members(value, where);
  Component component;
  component.id = members.text("id");
  component.role = members.role("role");
  component.optional = members.flag("optional");
  component.phone = members.flag_or_false("phone");
  component.dir = members.text("dir");
  component.build = members.optional_text("build");
  component.platform = members.optional_text("platform");
  component.language = members.optional_text("language");
  component.executable = members.optional_text("executable");
  component.unpack = members.flag_or_false("unpack");
  component.name = members.text("name");
  component.license = members.text("license");
  component.license_url = members.text("license_url");
  component.credit = members.text("credit");
  const json& files = members.list("files");
  if (auto read = members.done(); !read) return std::unexpected(read.error());
  for (std::size_t at = 0; at < files.size(); ++at) {
    auto file = read_component_file(files[at], where + ".files[" + std::to_string(at) + "]");
    if (!file) return std::unexpected(file.error());
    component.files.push_back(std::move(*file));
  }
  return component;
}

}  // namespace

Result<Manifest> read_manifest(std::string_view text) {
  const auto root = base::parse_strict_json(text);
  if (!root) return fail(ErrorKind::InvalidInput, "the catalogue is " + root.error().message);
  if (!root->is_object()) return fail(ErrorKind::InvalidInput, "the catalogue is not a JSON object");
  Members members(*root, "");
  const json& components = members.list("components");
  if (auto read = members.done(); !read) return std::unexpected(read.error());
  Manifest manifest;
  for (std::size_t at = 0; at < components.size(); ++at) {
    auto component = read_component(components[at], "components[" + std::to_string(at) + "]");
    if (!component) return std::unexpected(component.error());
    manifest.components.push_back(std::move(*component));
  }
  if (auto valid = check_manifest(manifest); !valid) return std::unexpected(valid.error());
  return manifest;
}

}  // namespace tavro::models
