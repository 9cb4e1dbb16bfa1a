/*
 * Pins the exact JSON text of notices and timing reports. The values enter as engine events
 * through on_engine_event and are written by base::dump_json, so the tests cover the routing of
 * the event as well as the builders behind it. Notice rows use the helper `payload`, while the
 * timing tests make the same two calls themselves. The expected texts have sorted keys and no
 * spaces, and a renamed key, a lost member or a changed number form fails the comparison.
 */
#include "engine_host/payloads/notice_payload.h"

#include <cstdint>
#include <limits>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "base/json.h"
#include "engine_host/payloads/event_payload.h"

namespace tavro::app::engine_host {
namespace {

using engine::Event;
using engine::Notice;
using engine::UnheardReason;
using translate::EngineStatus;

// Wraps the notice in Event::Notice, converts it and dumps the result, so an event conversion that
// dropped or altered notices would show up here too.
std::string payload(const Notice& notice) { return base::dump_json(on_engine_event(Event::Notice{notice})); }

// A notice and the full text it must give. The whole object is compared, so an extra member fails
// just as an absent one does.
struct NoticeCase {
  Notice notice;
  const char* golden;
};

// The words are spelled out in full because they do not follow from the type names:
// RecognizerFellBack is written "accelerator-unavailable" and RecognizerRetry
// "recognizer-replaced".
TEST(NoticePayload, EveryNoticeHasItsWordAndMembers) {
  // The first row needs the raw string delimiter j, because its text has a closing bracket
  // followed by a quote, after "GPU 0", which would end a plain raw literal. Large numbers test
  // the widths: the greatest 64-bit frame count must not be rounded or turn negative, and took_ms
  // of 1 << 40 must come out as 1099511627776, far beyond 32 bits.
  const NoticeCase cases[] = {
      {Notice::RecognizerFellBack{.wanted = "CUDA (GPU 0)", .used = "CPU", .on_cpu = true, .error = "no device"},
       R"({"error":"no device","kind":"notice","notice":"accelerator-unavailable","on_cpu":true,"used":"CPU",)"
       R"j("wanted":"CUDA (GPU 0)"})j"},
      {Notice::RecognitionOn{.accelerator = "DirectML"},
       R"({"accelerator":"DirectML","kind":"notice","notice":"recognition-on"})"},
      {Notice::RecognitionSlow{.too_slow = true}, R"({"kind":"notice","notice":"recognition-slow","too_slow":true})"},
      {Notice::RecognitionOnCpu{.free_mb = 900, .needed_mb = 2400},
       R"({"free_mb":900,"kind":"notice","needed_mb":2400,"notice":"recognition-on-cpu"})"},
      {Notice::SpeakersUnavailable{.reason = "model missing"},
       R"({"kind":"notice","notice":"speakers-unavailable","reason":"model missing"})"},
      {Notice::SeparationOff{.slow = true, .error = ""},
       R"({"error":"","kind":"notice","notice":"separation-off","slow":true})"},
      {Notice::RecognitionSkipped{.error = "busy"},
       R"({"error":"busy","kind":"notice","notice":"recognition-skipped"})"},
      {Notice::RecognitionInCloud{}, R"({"kind":"notice","notice":"recognition-in-cloud"})"},
      {Notice::RecognitionOnDevice{.reason = "offline"},
       R"({"kind":"notice","notice":"recognition-on-device","reason":"offline"})"},
      {Notice::RecognitionReloaded{.error = "stalled"},
       R"({"error":"stalled","kind":"notice","notice":"recognition-reloaded"})"},
      {Notice::RecognizerRetry{.error = "bad model"},
       R"({"error":"bad model","kind":"notice","notice":"recognizer-replaced"})"},
      {Notice::AudioDropped{.frames = std::numeric_limits<std::uint64_t>::max()},
       R"({"frames":18446744073709551615,"kind":"notice","notice":"audio-dropped"})"},
      {Notice::NotesLoading{}, R"({"kind":"notice","notice":"notes-loading"})"},
      {Notice::NotesReady{}, R"({"kind":"notice","notice":"notes-ready"})"},
      {Notice::NotesUnavailable{.reason = "no model"},
       R"({"kind":"notice","notice":"notes-unavailable","reason":"no model"})"},
      {Notice::TranslationWarming{}, R"({"kind":"notice","notice":"translation-warming"})"},
      {Notice::TranslationReady{.device = "RTX 4070", .backend = "cuda", .model = "tavro-small"},
       R"({"backend":"cuda","device":"RTX 4070","fallback":null,"kind":"notice","model":"tavro-small",)"
       R"("notice":"translation-ready"})"},
      {Notice::TranslationRestarting{.reason = "crashed"},
       R"({"kind":"notice","notice":"translation-restarting","reason":"crashed"})"},
      {Notice::TranslationRestored{}, R"({"kind":"notice","notice":"translation-restored"})"},
      {Notice::TranslationUnavailable{.error = "no server"},
       R"({"error":"no server","kind":"notice","notice":"translation-unavailable"})"},
      {Notice::CloudUnavailable{.reason = "no key"},
       R"({"kind":"notice","notice":"cloud-unavailable","reason":"no key"})"},
      {Notice::CloudUnreachable{}, R"({"kind":"notice","notice":"cloud-unreachable"})"},
      {Notice::CloudFallback{.why = "http-500", .took_ms = (1ull << 40), .fallbacks = 4294967295u, .error = "500"},
       R"({"error":"500","fallbacks":4294967295,"kind":"notice","notice":"cloud-fallback","took_ms":1099511627776,)"
       R"("why":"http-500"})"},
      {Notice::CloudRestored{}, R"({"kind":"notice","notice":"cloud-restored"})"},
      {Notice::PackOn{.id = "business"}, R"({"id":"business","kind":"notice","notice":"pack-on"})"},
      {Notice::LanguageDetected{.language = "ja"}, R"({"kind":"notice","language":"ja","notice":"language-detected"})"},
      {Notice::ReverseUnheard{.language = "en", .reason = UnheardReason::OnCpu{}},
       R"({"kind":"notice","language":"en","notice":"reverse-unheard","reason":"on-cpu"})"},
      {Notice::OtherLanguage{.language = "es"}, R"({"kind":"notice","language":"es","notice":"other-language"})"},
      {Notice::TranslationSpeed{.tier = engine::SpeedTier::Delayed, .tokens_per_second = 14},
       R"({"kind":"notice","notice":"translation-speed","tier":"delayed","tokens_per_second":14})"},
      {Notice::FallingBehind{.drafts_off = true}, R"({"drafts_off":true,"kind":"notice","notice":"falling-behind"})"},
      {Notice::CaughtUp{}, R"({"kind":"notice","notice":"caught-up"})"},
      {Notice::DraftsBack{}, R"({"kind":"notice","notice":"drafts-back"})"},
      {Notice::AppAudio{.app = "Zoom", .alone = false, .denied = true},
       R"({"alone":false,"app":"Zoom","denied":true,"kind":"notice","notice":"app-audio"})"},
      {Notice::OwnPlayback{.unheard = true}, R"({"kind":"notice","notice":"own-playback","unheard":true})"},
      {Notice::NoSound{.silent = false, .seconds = 30},
       R"({"kind":"notice","notice":"no-sound","seconds":30,"silent":false})"},
  };
  // Holds the variant indexes of the kinds met in the rows. A set counts a kind once however many
  // rows it has, so its size is the number of different kinds covered, not the number of rows.
  std::set<std::size_t> kinds;
  for (const NoticeCase& c : cases) {
    kinds.insert(c.notice.value.index());
    EXPECT_EQ(payload(c.notice), c.golden);
  }
  // A kind added to the variant without a row here raises the right side by one and fails the
  // test; a second row for a kind already listed cannot make up for it.
  EXPECT_EQ(kinds.size(), std::variant_size_v<Notice::Kind>);  // every kind has its row
}

TEST(NoticePayload, TranslationReadySaysWhyItRunsElsewhere) {
  // With nothing set, the four optional members appear as null and keep their keys. The second row
  // nests reason and base_model under fallback; the third leaves base_model out and expects its
  // default, false. The status goes out as a word, so CrashedLastTime becomes "crashed-last-time".
  const NoticeCase cases[] = {
      {Notice::TranslationReady{}, R"({"backend":null,"device":null,"fallback":null,"kind":"notice","model":null,)"
                                   R"("notice":"translation-ready"})"},
      {Notice::TranslationReady{
           .backend = "cpu",
           .fallback = Notice::TranslationFallback{.reason = EngineStatus::TavroModel, .base_model = true}},
       R"({"backend":"cpu","device":null,"fallback":{"base_model":true,"reason":"tavro-model"},"kind":"notice",)"
       R"("model":null,"notice":"translation-ready"})"},
      {Notice::TranslationReady{.fallback = Notice::TranslationFallback{.reason = EngineStatus::CrashedLastTime}},
       R"({"backend":null,"device":null,"fallback":{"base_model":false,"reason":"crashed-last-time"},)"
       R"("kind":"notice","model":null,"notice":"translation-ready"})"},
  };
  for (const NoticeCase& c : cases) EXPECT_EQ(payload(c.notice), c.golden);
}

TEST(NoticePayload, AnUnheardReasonSitsFlatBesideTheLanguage) {
  // The two reasons about memory add free_mb and needed_mb, Failed adds error, and NotInstalled
  // and OnCpu add nothing. A free_mb of 0 is a real figure and must still be written, as the
  // NoCpuFiles row checks.
  const NoticeCase cases[] = {
      {Notice::ReverseUnheard{.language = "ko", .reason = UnheardReason::NotInstalled{}},
       R"({"kind":"notice","language":"ko","notice":"reverse-unheard","reason":"not-installed"})"},
      {Notice::ReverseUnheard{.language = "ko", .reason = UnheardReason::NoRoom{.free_mb = 500, .needed_mb = 1800}},
       R"({"free_mb":500,"kind":"notice","language":"ko","needed_mb":1800,"notice":"reverse-unheard",)"
       R"("reason":"no-room"})"},
      {Notice::ReverseUnheard{.language = "ko", .reason = UnheardReason::NoCpuFiles{.free_mb = 0, .needed_mb = 1800}},
       R"({"free_mb":0,"kind":"notice","language":"ko","needed_mb":1800,"notice":"reverse-unheard",)"
       R"("reason":"no-cpu-files"})"},
      {Notice::ReverseUnheard{.language = "ko", .reason = UnheardReason::OnCpu{}},
       R"({"kind":"notice","language":"ko","notice":"reverse-unheard","reason":"on-cpu"})"},
      {Notice::ReverseUnheard{.language = "ko", .reason = UnheardReason::Failed{.error = "bad file"}},
       R"({"error":"bad file","kind":"notice","language":"ko","notice":"reverse-unheard","reason":"failed"})"},
  };
  for (const NoticeCase& c : cases) EXPECT_EQ(payload(c.notice), c.golden);
}

TEST(TimingPayload, GateTimingCarriesTheCountsOfWhatRanMeanwhile) {
  // Without a gate the counts have no place in the output. The fields not set here show two sorts
  // of default: end_wait_ms and recognized_ms are optional and give null, while translated_ms and
  // published_ms are plain numbers and give 0.
  EXPECT_EQ(base::dump_json(on_engine_event(Event::Timing{.id = 6, .handed_ms = 40, .queued_ms = 5})),
            R"({"end_wait_ms":null,"gate":null,"handed_ms":40,"id":6,"kind":"timing","published_ms":0,)"
            R"("queued_ms":5,"recognized_ms":null,"translated_ms":0})");
  // The values are chosen to catch narrowing and mix-ups. The id is 4294967297, which cut to 32
  // bits would be 1, and queued_ms is the largest unsigned 32-bit value. The gate's fields and the
  // counts run from 1 to 9 and end with 65535, without repeats, so two swapped fields would show.
  const Event::Timing timing{.id = (1ull << 32) + 1,
                             .handed_ms = 40,
                             .queued_ms = 4294967295u,
                             .gate = Event::TimingGate{.to_gate_ms = 1, .waited_ms = 2, .sent_ms = 3, .requests = 4},
                             .ran = true,
                             .own_finals = 5,
                             .own_drafts = 6,
                             .own_notes = 7,
                             .other_finals = 8,
                             .other_drafts = 9,
                             .other_notes = 65535};
  // The counts are set on the timing but expected inside gate, under ran. Sorting puts the other_
  // keys before the own_ ones and, within each group, drafts before finals before notes.
  EXPECT_EQ(base::dump_json(on_engine_event(timing)),
            R"({"end_wait_ms":null,"gate":{"ran":{"other_drafts":9,"other_finals":8,"other_notes":65535,)"
            R"("own_drafts":6,"own_finals":5,"own_notes":7},"requests":4,"sent_ms":3,"to_gate_ms":1,"waited_ms":2},)"
            R"("handed_ms":40,"id":4294967297,"kind":"timing","published_ms":0,)"
            R"("queued_ms":4294967295,"recognized_ms":null,"translated_ms":0})");
}

TEST(TimingPayload, TheRoadApartGivesEachStretchItsMilliseconds) {
  // All seven values differ, so a figure written under the wrong key cannot pass unnoticed. No
  // gate is set, which shows that the stretches are reported without one.
  const Event::Timing timing{.id = 3,
                             .handed_ms = 900,
                             .queued_ms = 950,
                             .end_wait_ms = 700,
                             .recognized_ms = 200,
                             .translated_ms = 400,
                             .published_ms = 12};
  EXPECT_EQ(base::dump_json(on_engine_event(timing)),
            R"({"end_wait_ms":700,"gate":null,"handed_ms":900,"id":3,"kind":"timing","published_ms":12,)"
            R"("queued_ms":950,"recognized_ms":200,"translated_ms":400})");
}

}  // namespace
}  // namespace tavro::app::engine_host
