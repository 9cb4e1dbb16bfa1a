#include "core/commands/participant_notice.h"

#include <array>
#include <span>

#include "assets/ui_packs.h"
#include "settings/derived/features.h"
#include "settings/languages/languages.h"

namespace tavro::app::core {
namespace {

using nlohmann::json;

// joined: the texts with one blank between each two.
std::string joined(std::span<const std::string> texts) {
  std::string out;
  for (const std::string& text : texts) {
    if (text.empty()) continue;
    if (!out.empty()) out += ' ';
    out += text;
  }
  return out;
}

// base_keys: the sentences without a saving choice, by cloud translation, nearby and the cloud voice.
std::vector<std::string_view> base_keys(const NoticeWays& ways) {
  std::vector<std::string_view> keys;
  if (!ways.cloud_translation && !ways.nearby) {
    keys.push_back(ways.cloud_voice ? "participants.voice" : "participants.local");
  } else if (!ways.cloud_translation) {
    keys.push_back(ways.cloud_voice ? "participants.voice_nearby" : "participants.local_nearby");
  } else {
    keys.push_back(ways.nearby ? "participants.cloud_nearby" : "participants.cloud");
    if (ways.cloud_voice) keys.push_back("participants.voice_also");
  }
  if (ways.recognition_server) {
    // The local sentence would say that nothing is sent.
    for (std::string_view& key : keys) {
      if (key == "participants.local") key = "participants.local_recognition";
    }
    keys.push_back("participants.recognition_also");
  }
  return keys;
}

std::vector<std::string_view> saving_keys(const NoticeWays& ways, bool transcript) {
  std::vector<std::string_view> keys;
  keys.push_back(ways.same_language ? "participants.saving_captions"
                 : transcript       ? "participants.saving_transcript"
                                    : "participants.saving_notes");
  if (ways.recognition_server) keys.push_back("participants.recognition_also");
  if (ways.cloud_translation) keys.push_back("participants.saving_cloud");
  if (ways.cloud_voice) keys.push_back("participants.saving_voice");
  if (ways.nearby) keys.push_back("participants.saving_nearby");
  return keys;
}

}  // namespace

NoticeWays notice_ways(const NoticeFacts& facts) {
  const settings::Settings& s = facts.settings;
  const bool translated = settings::captions_translated(s);
  return {.cloud_translation = s.translation == "cloud" && translated,
          .same_language = !translated,
          .cloud_voice = s.whisper && s.whisper_cloud,
          .nearby = facts.nearby,
          .recognition_server = settings::boost_wanted(s),
          .own_voice = facts.own_voice};
}

std::optional<bool> notice_saving_choice(const NoticeFacts& facts) {
  if (facts.saving_on) return facts.transcript;
  return facts.saving;
}

std::optional<std::string> pack_sentences(std::span<const std::string_view> first,
                                          std::span<const std::string_view> second, std::string_view last,
                                          const json& pack) {
  std::vector<std::string_view> keys(first.begin(), first.end());
  keys.insert(keys.end(), second.begin(), second.end());
  keys.push_back(last);
  std::optional<std::vector<std::string>> texts = assets::pack_texts_all(pack, keys);
  if (!texts) return std::nullopt;
  return joined(*texts);
}

// text_in: the text of `key` in `pack`, or none.
std::optional<std::string> text_in(const json& pack, std::string_view key) { return pack_sentences({}, {}, key, pack); }

std::vector<std::string_view> participant_notice_keys(const NoticeFacts& facts) {
  const NoticeWays ways = notice_ways(facts);
  const std::optional<bool> saving = notice_saving_choice(facts);
  std::vector<std::string_view> keys = saving ? saving_keys(ways, *saving) : base_keys(ways);
  if (ways.own_voice) keys.push_back("participants.own_voice");
  keys.push_back(ways.same_language ? "participants.machine_heard" : "participants.machine");
  return keys;
}

std::string participant_notice_text(const NoticeFacts& facts, const json& interface_pack, const json& english_pack) {
  const std::vector<std::string_view> keys = participant_notice_keys(facts);
  std::optional<std::string> mine;
  std::string english;
  if (notice_saving_choice(facts)) {
    std::vector<std::string> mine_texts;
    std::vector<std::string> english_texts;
    for (std::string_view key : keys) {
      std::optional<std::string> in_english = text_in(english_pack, key);
      std::optional<std::string> in_mine = text_in(interface_pack, key);
      mine_texts.push_back(in_mine ? std::move(*in_mine) : in_english.value_or(""));
      english_texts.push_back(in_english.value_or(""));
    }
    mine = joined(mine_texts);
    english = joined(english_texts);
  } else {
    // The machine's sentence closes every notice (participant_notice_keys).
    const std::span<const std::string_view> sentences = std::span(keys).first(keys.size() - 1);
    mine = pack_sentences(sentences, {}, keys.back(), interface_pack);
    english = pack_sentences(sentences, {}, keys.back(), english_pack).value_or("");
  }
  if (!mine || mine->empty() || *mine == english) return english;
  if (english.empty()) return *mine;  // no blank line before nothing
  return *mine + "\n\n" + english;
}

}  // namespace tavro::app::core
