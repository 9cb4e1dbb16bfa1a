#include "speech/builtin/voice_files.h"

#include <system_error>

#include "base/text.h"
#include "speech/korean/files.h"
#include "speech/voice_id.h"

namespace tavro::speech {
namespace {

bool present(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

bool is_korean(std::string_view tag) { return base::iequals_ascii(primary_subtag(tag), "ko"); }

bool korean_offered(const std::filesystem::path& folder) {
  return korean_voice_usable(folder) && korean_voice_installed(folder);
}

}  // namespace

std::filesystem::path style_file_path(const std::filesystem::path& folder, std::string_view voice) {
  return folder / (std::string(voice) + std::string(kStyleFileSuffix));
}

bool voice_file_present(const std::filesystem::path& folder, std::string_view voice) {
  return present(style_file_path(folder, voice));
}

std::optional<std::filesystem::path> voice_model_file(const std::filesystem::path& folder, bool prefer_full) {
  const std::string_view order[] = {prefer_full ? kFullModelFile : kQuantizedModelFile,
                                    prefer_full ? kQuantizedModelFile : kFullModelFile};
  for (std::string_view name : order) {
    if (present(folder / name)) return folder / name;
  }
  return std::nullopt;
}

std::string_view voice_pick(const std::filesystem::path& folder, const VoiceLanguage& language,
                            std::optional<std::string_view> requested) {
  const std::string_view fallback = language.voices.front();
  std::string_view taken = fallback;
  if (requested) {
    for (std::string_view id : language.voices) {
      if (id == *requested) taken = id;
    }
  }
  if (!voice_file_present(folder, taken)) return fallback;
  return taken;
}

bool builtin_voice_installed(const std::filesystem::path& folder, std::string_view tag) {
  if (is_korean(tag)) return korean_offered(folder);
  const VoiceLanguage* language = builtin_language(tag);
  if (language == nullptr || !voice_model_file(folder, false)) return false;
  if (!voice_file_present(folder, language->voices.front()) || !present(folder / kSymbolTableFile)) return false;
  for (std::string_view file : language->data) {
    if (!present(folder / file)) return false;
  }
  return true;
}

std::vector<std::string> builtin_voices(const std::filesystem::path& folder, std::string_view tag) {
  if (is_korean(tag)) {
    if (korean_offered(folder)) return {"kf_sohee"};
    return {};
  }
  const VoiceLanguage* language = builtin_language(tag);
  if (language == nullptr || !builtin_voice_installed(folder, tag)) return {};
  std::vector<std::string> out;
  for (std::string_view id : language->voices) {
    if (voice_file_present(folder, id)) out.emplace_back(id);
  }
  return out;
}

}  // namespace tavro::speech
