/*
 * Holds the out-of-line members of the two variant wrappers, and maps a notice to its kind, number
 * and name. A notice's variant index selects a row of one table, which gives the kind; the name is
 * then found by searching the same table for that kind. Unheard reasons have a smaller name table
 * of their own, read directly by index.
 */
#include "engine/notice.h"

#include <array>
#include <utility>

namespace tavro::engine {

// The constructors take their argument by value and move it into the variant, so a temporary's
// strings are moved and not copied. The payload's type alone decides which alternative becomes
// active.
UnheardReason::UnheardReason(Kind kind) : value(std::move(kind)) {}
UnheardReason::UnheardReason(NotInstalled kind) : value(std::move(kind)) {}
UnheardReason::UnheardReason(NoRoom kind) : value(std::move(kind)) {}
UnheardReason::UnheardReason(NoCpuFiles kind) : value(std::move(kind)) {}
UnheardReason::UnheardReason(OnCpu kind) : value(std::move(kind)) {}
UnheardReason::UnheardReason(Failed kind) : value(std::move(kind)) {}
UnheardReason::UnheardReason(const UnheardReason&) = default;
// The moves have to be declared and defined explicitly: with a user-declared destructor the
// compiler would not generate them, and moving would quietly copy the strings.
UnheardReason::UnheardReason(UnheardReason&&) noexcept = default;
UnheardReason& UnheardReason::operator=(const UnheardReason&) = default;
UnheardReason& UnheardReason::operator=(UnheardReason&&) noexcept = default;
UnheardReason::~UnheardReason() = default;
// Variants compare their active alternative first and the payload after that, so NoRoom and
// NoCpuFiles with equal memory figures are still different.
bool operator==(const UnheardReason&, const UnheardReason&) = default;

// A default notice is a RecognizerFellBack with empty texts, the variant's first alternative, and
// so is not a "no notice" state. Use std::optional where a notice may be absent.
Notice::Notice() : value(RecognizerFellBack{}) {}
Notice::Notice(Kind kind) : value(std::move(kind)) {}
Notice::Notice(RecognizerFellBack kind) : value(std::move(kind)) {}
Notice::Notice(RecognitionOn kind) : value(std::move(kind)) {}
Notice::Notice(RecognitionSlow kind) : value(std::move(kind)) {}
Notice::Notice(RecognitionOnCpu kind) : value(std::move(kind)) {}
Notice::Notice(SpeakersUnavailable kind) : value(std::move(kind)) {}
Notice::Notice(SeparationOff kind) : value(std::move(kind)) {}
Notice::Notice(RecognitionSkipped kind) : value(std::move(kind)) {}
Notice::Notice(RecognitionInCloud kind) : value(std::move(kind)) {}
Notice::Notice(RecognitionOnDevice kind) : value(std::move(kind)) {}
Notice::Notice(RecognitionReloaded kind) : value(std::move(kind)) {}
Notice::Notice(RecognizerRetry kind) : value(std::move(kind)) {}
Notice::Notice(AudioDropped kind) : value(std::move(kind)) {}
Notice::Notice(NotesLoading kind) : value(std::move(kind)) {}
Notice::Notice(NotesReady kind) : value(std::move(kind)) {}
Notice::Notice(NotesUnavailable kind) : value(std::move(kind)) {}
Notice::Notice(TranslationWarming kind) : value(std::move(kind)) {}
Notice::Notice(TranslationReady kind) : value(std::move(kind)) {}
Notice::Notice(TranslationRestarting kind) : value(std::move(kind)) {}
Notice::Notice(TranslationRestored kind) : value(std::move(kind)) {}
Notice::Notice(TranslationUnavailable kind) : value(std::move(kind)) {}
Notice::Notice(CloudUnavailable kind) : value(std::move(kind)) {}
Notice::Notice(CloudUnreachable kind) : value(std::move(kind)) {}
Notice::Notice(CloudFallback kind) : value(std::move(kind)) {}
Notice::Notice(CloudRestored kind) : value(std::move(kind)) {}
Notice::Notice(PackOn kind) : value(std::move(kind)) {}
Notice::Notice(LanguageDetected kind) : value(std::move(kind)) {}
Notice::Notice(ReverseUnheard kind) : value(std::move(kind)) {}
Notice::Notice(OtherLanguage kind) : value(std::move(kind)) {}
Notice::Notice(TranslationSpeed kind) : value(std::move(kind)) {}
Notice::Notice(FallingBehind kind) : value(std::move(kind)) {}
Notice::Notice(CaughtUp kind) : value(std::move(kind)) {}
Notice::Notice(DraftsBack kind) : value(std::move(kind)) {}
Notice::Notice(AppAudio kind) : value(std::move(kind)) {}
Notice::Notice(OwnPlayback kind) : value(std::move(kind)) {}
Notice::Notice(NoSound kind) : value(std::move(kind)) {}
Notice::Notice(const Notice&) = default;
// Being noexcept lets a growing std::vector move its notices to the new storage; otherwise it
// would copy them.
Notice::Notice(Notice&&) noexcept = default;
Notice& Notice::operator=(const Notice&) = default;
Notice& Notice::operator=(Notice&&) noexcept = default;
Notice::~Notice() = default;
bool operator==(const Notice&, const Notice&) = default;
namespace {

// One table row. The name is stored because it cannot be derived from the enumerator:
// RecognizerRetry is "recognizer-replaced". A new kind needs its row at the same position as in
// Notice::Kind. The array's size rejects a surplus row, but a missing one still compiles and
// leaves an empty name at the end.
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
  // The order has to follow UnheardReason::Kind, as the variant's index picks the name; swapping
  // two alternatives there without swapping them here would mislabel both.
  static constexpr std::array<std::string_view, std::variant_size_v<UnheardReason::Kind>> kNames = {
      "not-installed", "no-room", "no-cpu-files", "on-cpu", "failed"};
  return kNames[reason.value.index()];
}

std::string_view speed_tier_name(SpeedTier tier) {
  // There is no default case, so compilers that check enum switches can point out a tier added
  // later. A value outside the enumerators falls through to "real-time".
  switch (tier) {
    case SpeedTier::RealTime: return "real-time";
    case SpeedTier::Delayed: return "delayed";
    case SpeedTier::Slow: return "slow";
  }
  return "real-time";
}

// The index is not the kind's number: PackOn is alternative 24 but has number 29, so casting the
// index to NoticeKind would go wrong after CloudRestored.
NoticeKind notice_kind(const Notice& notice) { return kKinds[notice.value.index()].kind; }

std::uint8_t notice_number(NoticeKind kind) { return static_cast<std::uint8_t>(kind); }

std::string_view notice_name(NoticeKind kind) {
  // Searched and not indexed, because the numbers skip 24 to 28. A value in that gap, or past 39,
  // matches no row and gives an empty name. The names are string literals, so the returned view
  // stays valid for the whole run.
  for (const KindName& entry : kKinds) {
    if (entry.kind == kind) return entry.name;
  }
  return "";
}

}  // namespace tavro::engine
