/*
 * Resolves where a catalogue file is downloaded from. file_url asks model_store_base for the base
 * on each call and keeps no result, and returns the file's own url when it has no store path or no
 * usable base.
 */
#include "models/store.h"

#include <cstdlib>

#include "base/text.h"
#include "base/unicode.h"
#include "models/internal/white_space.h"

namespace tavro::models {
namespace {

constexpr std::string_view kStoreVariable = "TAVRO_MODEL_STORE";

std::optional<std::string> process_variable(std::string_view name) {
  // std::getenv needs a terminated string, which a string_view does not promise, so the name is
  // copied first.
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace

std::optional<std::string> model_store_base(const StoreSource& source) {
  const std::optional<std::string> set = source.env ? source.env(kStoreVariable) : process_variable(kStoreVariable);
  std::string_view value;
  if (set && base::is_valid_utf8(*set)) {
    value = *set;
  } else if (source.built_in) {
    value = *source.built_in;
  } else {
    return std::nullopt;
  }
  value = base::trim_white_space(value);
  while (value.ends_with('/')) value.remove_suffix(1);
  if (value.size() < 8 || !value.starts_with("https://")) return std::nullopt;
  if (internal::holds_white_space_or_control(value)) return std::nullopt;
  return std::string(value);
}

std::string file_url(const ComponentFile& file, const StoreSource& source) {
  if (!file.store) return file.url;
  const std::optional<std::string> base = model_store_base(source);
  if (!base) return file.url;
  std::string_view path = *file.store;
  while (path.starts_with('/')) path.remove_prefix(1);
  return *base + "/" + std::string(path);
}

}  // namespace tavro::models
