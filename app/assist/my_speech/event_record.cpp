#include "assist/my_speech/event_record.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/unicode.h"
#include "engine/notice.h"
#include "engine_host/payloads/event_payload.h"

namespace tavro::app::assist {
namespace {

using nlohmann::json;

constexpr std::array kKeptNotices = {
    engine::NoticeKind::RecognizerFellBack,
    engine::NoticeKind::RecognitionSlow,
    engine::NoticeKind::RecognitionOnCpu,
    engine::NoticeKind::RecognitionReloaded,
    engine::NoticeKind::RecognizerRetry,
    engine::NoticeKind::TranslationWarming,
    engine::NoticeKind::TranslationReady,
    engine::NoticeKind::TranslationRestarting,
    engine::NoticeKind::TranslationRestored,
    engine::NoticeKind::TranslationUnavailable,
    engine::NoticeKind::OtherLanguage,
    engine::NoticeKind::FallingBehind,
    engine::NoticeKind::CaughtUp,
    engine::NoticeKind::DraftsBack,
};

bool kept(const engine::Event& event) {
  const auto& value = event.value;
  if (const auto* notice = std::get_if<engine::Event::Notice>(&value)) {
    return std::ranges::find(kKeptNotices, engine::notice_kind(notice->notice)) != kKeptNotices.end();
  }
  return std::holds_alternative<engine::Event::Status>(value) ||
         std::holds_alternative<engine::Event::Partial>(value) || std::holds_alternative<engine::Event::Draft>(value) ||
         std::holds_alternative<engine::Event::Line>(value) || std::holds_alternative<engine::Event::Discard>(value) ||
         std::holds_alternative<engine::Event::NotRetranslated>(value);
}

std::string_view trimmed_text(const json& record, const char* key) {
  return base::trim_white_space(base::json_text_member(record, key));
}

}  // namespace

std::optional<json> assist_event_record(const engine::Event& event) {
  if (!kept(event)) return std::nullopt;
  json record = engine_host::on_engine_event(event);
  const auto& value = event.value;
  if (std::holds_alternative<engine::Event::Partial>(value) || std::holds_alternative<engine::Event::Draft>(value) ||
      std::holds_alternative<engine::Event::Line>(value)) {
    record["mine"] = true;
  }
  return record;
}

std::optional<json> as_said(const json& record) {
  if (!record.is_object()) return std::nullopt;
  const auto kind = record.find("kind");
  const auto id = record.find("id");
  // A fractional or negative id, or one of another type, names no line.
  if (kind == record.end() || !kind->is_string() || id == record.end() || !id->is_number_integer() ||
      (!id->is_number_unsigned() && id->get<std::int64_t>() < 0)) {
    return std::nullopt;
  }
  const std::string& word = kind->get_ref<const std::string&>();
  if (word == "discard") return json{{"kind", "discard"}, {"id", *id}};
  if (word != "line" && word != "draft" && word != "partial") return std::nullopt;
  if (const auto via = record.find("via"); via != record.end() && (*via == "retranslated" || *via == "refined")) {
    return std::nullopt;
  }
  std::string said(trimmed_text(record, "source"));
  if (const std::string_view tail = trimmed_text(record, "tail"); !tail.empty()) {
    if (!said.empty()) said += ' ';
    said += tail;
  }
  if (word == "line" && said.empty()) return std::nullopt;
  return json{{"kind", word}, {"id", *id}, {"said", said}, {"mine", true}};
}

}  // namespace tavro::app::assist
