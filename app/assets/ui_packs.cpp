#include "assets/ui_packs.h"

#include <algorithm>
#include <optional>

#include "base/json.h"
#include "base/text.h"

namespace tavro::app::assets {
namespace {

// The largest pack read; the real ones are a few hundred KiB.
constexpr std::size_t kMaxPackBytes = 4 * 1024 * 1024;

nlohmann::json parse_asset(const AssetLookup& assets, std::string_view path) {
  if (!assets) return nullptr;
  const auto bytes = assets(path);
  if (!bytes || bytes->size() > kMaxPackBytes) return nullptr;
  auto parsed = base::parse_json(*bytes);
  return parsed ? std::move(*parsed) : nlohmann::json(nullptr);
}

// locale_language: a locale name without its encoding and modifier; none for "C" and "POSIX".
std::optional<std::string> locale_language(std::string_view name) {
  const auto cut = name.find_first_of(".@");
  if (cut != std::string_view::npos) name = name.substr(0, cut);
  if (name.empty() || name == "C" || name == "POSIX") return std::nullopt;
  return std::string(name);
}

const nlohmann::json* walk(const nlohmann::json& pack, std::string_view key) {
  const nlohmann::json* at = &pack;
  std::size_t start = 0;
  for (;;) {
    const auto dot = key.find('.', start);
    const std::string part(key.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (!at->is_object()) return nullptr;
    const auto found = at->find(part);
    if (found == at->end()) return nullptr;
    at = &*found;
    if (dot == std::string_view::npos) return at;
    start = dot + 1;
  }
}

}  // namespace

std::vector<std::string> system_ui_languages(const base::EnvLookup& env) {
  std::vector<std::string> out;
  if (auto list = env("LANGUAGE")) {
    std::string_view rest = *list;
    while (!rest.empty()) {
      const auto colon = rest.find(':');
      if (auto language = locale_language(rest.substr(0, colon))) out.push_back(*language);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    auto value = env(name);
    if (!value || value->empty()) continue;
    if (auto language = locale_language(*value)) out.push_back(*language);
    break;
  }
  return out;
}

std::string accept_languages(std::span<const std::string> system_languages) {
  std::vector<std::string> tags;
  for (const std::string& language : system_languages) {
    std::string tag = language;
    std::replace(tag.begin(), tag.end(), '_', '-');
    const bool plain = !tag.empty() && std::all_of(tag.begin(), tag.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
    if (plain && std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(std::move(tag));
  }
  std::string out;
  for (const std::string& tag : tags) out += (out.empty() ? "" : ",") + tag;
  return out;
}

std::vector<std::string> ui_language_codes(const AssetLookup& assets) {
  std::vector<std::string> codes;
  const nlohmann::json index = parse_asset(assets, "i18n/index.json");
  if (!index.is_array()) return codes;
  for (const auto& entry : index) {
    if (!entry.is_object()) continue;
    const auto code = entry.find("code");
    if (code != entry.end() && code->is_string()) codes.push_back(code->get<std::string>());
  }
  return codes;
}

std::string ui_pack_code(std::span<const std::string> codes, std::string_view ui_language,
                         std::span<const std::string> system_languages) {
  std::vector<std::string> candidates;
  if (!ui_language.empty() && ui_language != "auto") candidates.emplace_back(ui_language);
  candidates.insert(candidates.end(), system_languages.begin(), system_languages.end());
  const auto listed = [&](std::string_view text) {
    for (const auto& code : codes) {
      if (code == text) return true;
    }
    return false;
  };
  for (const auto& candidate : candidates) {
    const std::string lower = base::ascii_lower(candidate);
    if (listed(lower)) return lower;
    const std::string primary = lower.substr(0, lower.find_first_of("-_"));
    if (listed(primary)) return primary;
  }
  return "en";
}

nlohmann::json ui_pack_load(const AssetLookup& assets, std::string_view code) {
  return parse_asset(assets, "i18n/" + std::string(code) + ".json");
}

PackPair ui_packs(const AssetLookup& assets, std::string_view ui_language,
                  std::span<const std::string> system_languages) {
  const auto codes = ui_language_codes(assets);
  const std::string code = ui_pack_code(codes, ui_language, system_languages);
  return {ui_pack_load(assets, code), ui_pack_load(assets, "en")};
}

std::string pack_text(const nlohmann::json& chosen, const nlohmann::json& english, std::string_view key) {
  for (const nlohmann::json* pack : {&chosen, &english}) {
    const nlohmann::json* found = walk(*pack, key);
    if (found != nullptr && found->is_string()) return found->get<std::string>();
  }
  return std::string(key);
}

std::optional<std::vector<std::string>> pack_texts_all(const nlohmann::json& pack,
                                                       std::span<const std::string_view> keys) {
  std::vector<std::string> texts;
  texts.reserve(keys.size());
  for (std::string_view key : keys) {
    const nlohmann::json* found = walk(pack, key);
    if (found == nullptr || !found->is_string()) return std::nullopt;
    texts.push_back(found->get<std::string>());
  }
  return texts;
}

}  // namespace tavro::app::assets
