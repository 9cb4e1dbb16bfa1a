#include "sharing/common/text_record.h"

#include "base/text.h"

namespace tavro::app::sharing {

Result<void> text_record_read(const nlohmann::json& value, std::span<const std::string_view> fields,
                              const FieldReader& read) {
  if (value.is_object()) {
    for (std::size_t at = 0; at < fields.size(); ++at) {
      if (const auto found = value.find(fields[at]); found != value.end()) TAVRO_TRY(read(at, *found));
    }
    return {};
  }
  if (!value.is_array()) return std::unexpected(settings::json_invalid_type(value, kTextsRecordName));
  if (value.size() > fields.size()) {
    return fail(ErrorKind::InvalidInput,
                "invalid length " + std::to_string(value.size()) + ", expected fewer elements in array");
  }
  for (std::size_t at = 0; at < value.size(); ++at) TAVRO_TRY(read(at, value[at]));
  return {};
}

void lang_keep_ascii(std::string& lang) {
  const bool plain = std::ranges::all_of(lang, [](char c) {
    return base::is_ascii_letter(static_cast<unsigned char>(c)) ||
           base::is_ascii_digit(static_cast<unsigned char>(c)) || c == '-';
  });
  if (!plain) lang = "en";
}

}  // namespace tavro::app::sharing
