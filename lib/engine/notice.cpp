#include "engine/notice.h"

#include <array>

namespace tavro::engine {
namespace {

struct KindName {
  NoticeKind kind;
  std::string_view name;
};

// By the variant's index.
constexpr std::array<KindName, std::variant_size_v<Notice::Kind>> kKinds = {{
    {NoticeKind::RecognizerFellBack, "accelerator-unavailable"},
    {NoticeKind::RecognitionOn, "recognition-on"},
    {NoticeKind::RecognitionSlow, "recognition-slow"},
    {NoticeKind::RecognitionOnCpu, "recognition-on-cpu"},
    {NoticeKind::SpeakersUnavailable, "speakers-unavailable"},
    {NoticeKind::SeparationOff, "separation-off"},
    {NoticeKind::RecognitionSkipped, "recognition-skipped"},
    {NoticeKind::RecognitionInCloud, "recognition-in-cloud"},
    {NoticeKind::RecognitionOnDevice, "recognition-on-device"},
    {NoticeKind::RecognitionReloaded, "recognition-reloaded"},
    {NoticeKind::RecognizerRetry, "recognizer-replaced"},
    {NoticeKind::AudioDropped, "audio-dropped"},
    {NoticeKind::NotesLoading, "notes-loading"},
    {NoticeKind::NotesReady, "notes-ready"},
    {NoticeKind::NotesUnavailable, "notes-unavailable"},
    {NoticeKind::TranslationWarming, "translation-warming"},
    {NoticeKind::TranslationReady, "translation-ready"},
    {NoticeKind::TranslationRestarting, "translation-restarting"},
    {NoticeKind::TranslationRestored, "translation-restored"},
    {NoticeKind::TranslationUnavailable, "translation-unavailable"},
    {NoticeKind::CloudUnavailable, "cloud-unavailable"},
    {NoticeKind::CloudUnreachable, "cloud-unreachable"},
    {NoticeKind::CloudFallback, "cloud-fallback"},
    {NoticeKind::CloudRestored, "cloud-restored"},
    {NoticeKind::PackOn, "pack-on"},
    {NoticeKind::LanguageDetected, "language-detected"},
    {NoticeKind::ReverseUnheard, "reverse-unheard"},
    {NoticeKind::OtherLanguage, "other-language"},
    {NoticeKind::TranslationSpeed, "translation-speed"},
    {NoticeKind::FallingBehind, "falling-behind"},
    {NoticeKind::CaughtUp, "caught-up"},
    {NoticeKind::DraftsBack, "drafts-back"},
    {NoticeKind::AppAudio, "app-audio"},
    {NoticeKind::OwnPlayback, "own-playback"},
    {NoticeKind::NoSound, "no-sound"},
}};

}  // namespace

std::string_view unheard_reason_name(const UnheardReason& reason) {
  static constexpr std::array<std::string_view, std::variant_size_v<UnheardReason::Kind>> kNames = {
      "not-installed", "no-room", "no-cpu-files", "on-cpu", "failed"};
  return kNames[reason.value.index()];
}

std::string_view speed_tier_name(SpeedTier tier) {
  switch (tier) {
    case SpeedTier::RealTime: return "real-time";
    case SpeedTier::Delayed: return "delayed";
    case SpeedTier::Slow: return "slow";
  }
  return "real-time";
}

NoticeKind notice_kind(const Notice& notice) { return kKinds[notice.value.index()].kind; }

std::uint8_t notice_number(NoticeKind kind) { return static_cast<std::uint8_t>(kind); }

std::string_view notice_name(NoticeKind kind) {
  for (const KindName& entry : kKinds) {
    if (entry.kind == kind) return entry.name;
  }
  return "";
}

}  // namespace tavro::engine
