/*
 * Turns the record into JSON text and back, and keeps that text in a file. Writing puts the
 * members together by hand in a fixed order, while reading looks them up by name in the parsed
 * object. Loading turns a failed read or parse into no record, whereas saving hands back the
 * write's error.
 */
#include "sharing/phones/trusted/lan_name_record.h"

#include <mutex>

#include <nlohmann/json.hpp>

#include "account/account_files.h"
#include "base/files.h"
#include "base/json.h"

namespace tavro::app::sharing {
namespace {

// The JSON library adds the quotes and escapes, so the line breaks of a PEM chain become \n inside
// one line. Its dump throws on text that is not valid UTF-8.
std::string json_text(std::string_view text) { return nlohmann::json(std::string(text)).dump(); }

std::string quoted_or_null(const std::optional<std::string>& text) { return text ? json_text(*text) : "null"; }

// read_text / read_optional / read_number: one member into `into`; false when it is there with a wrong type.
bool read_text(const nlohmann::json& object, const char* name, std::string& into) {
  const auto found = object.find(name);
  // A missing member leaves `into` as it was, so the fresh record's default stands.
  if (found == object.end()) return true;
  if (!found->is_string()) return false;
  into = found->get<std::string>();
  return true;
}

bool read_optional(const nlohmann::json& object, const char* name, std::optional<std::string>& into) {
  const auto found = object.find(name);
  // The writer puts null for an absent value, so null counts as missing here, while read_text
  // refuses it.
  if (found == object.end() || found->is_null()) return true;
  if (!found->is_string()) return false;
  into = found->get<std::string>();
  return true;
}

bool read_number(const nlohmann::json& object, const char* name, std::uint64_t& into) {
  const auto found = object.find(name);
  if (found == object.end()) return true;
  // The parser keeps an integer without a minus sign as unsigned: 10 passes, -1 and 1.5 do not.
  if (!found->is_number_unsigned()) return false;
  into = found->get<std::uint64_t>();
  return true;
}

// One mutex serves all paths, so saves to different files also wait for each other.
std::mutex& save_lock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

std::string lan_name_record_text(const LanNameRecord& record) {
  std::string text = "{\n";
  text += "  \"name\": " + json_text(record.name) + ",\n";
  text += "  \"key\": " + json_text(record.key) + ",\n";
  text += "  \"chain\": " + json_text(record.chain) + ",\n";
  text += "  \"not_before\": " + std::to_string(record.not_before) + ",\n";
  text += "  \"not_after\": " + std::to_string(record.not_after) + ",\n";
  text += "  \"pending\": " + quoted_or_null(record.pending) + ",\n";
  text += "  \"address\": " + quoted_or_null(record.address) + "\n";
  text += "}";
  return text;
}

std::optional<LanNameRecord> lan_name_record_parse(std::string_view text) {
  const Result<nlohmann::json> parsed = base::parse_json(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  LanNameRecord record;
  const bool read =
      read_text(*parsed, "name", record.name) && read_text(*parsed, "key", record.key) &&
      read_text(*parsed, "chain", record.chain) && read_number(*parsed, "not_before", record.not_before) &&
      read_number(*parsed, "not_after", record.not_after) && read_optional(*parsed, "pending", record.pending) &&
      read_optional(*parsed, "address", record.address);
  // A wrong type stops the chain above midway; the half-filled record is dropped, so the caller
  // gets a whole record or none.
  if (!read) return std::nullopt;
  return record;
}

std::optional<LanNameRecord> trusted_load(const std::filesystem::path& path) {
  const Result<std::string> text = base::read_file(path, std::size_t{1} << 20);  // a chain is a few KiB
  if (!text) return std::nullopt;
  return lan_name_record_parse(*text);
}

Result<void> trusted_save(const std::filesystem::path& path, const LanNameRecord& record) {
  // The text is built before the lock is taken, so other savers wait for the write alone.
  const std::string text = lan_name_record_text(record);
  std::lock_guard lock(save_lock());
  return tavro::account::write_atomically(path, text, base::kPrivateFile);
}

}  // namespace tavro::app::sharing
