// The screen reader of a live session: a thread ("tavro-screen") that reads the text shown on the screen every
// few seconds with the system's text recognition and hands what changed to the session through its controls:
// the terms found in it (when the session's `screen_terms` is on), merged over the last three readings, and
// the text itself (when `slide_translation` is on).
//
//   auto reader = screen_reader_start({.tag = "ko-KR", .terms = true}, controls, ocr, clock);
//   if (!reader) notice(reader.error().message);   // "the system's text recognition does not read ko-KR"
//   ...
//   // dropping *reader stops its thread and joins it
//
// The text recognition itself is behind ScreenOcr: the program's is Tesseract's (TesseractScreenOcr,
// "engine_host/screen_ocr.h"; the tests' NoScreenOcr, "engine_host/testing/no_screen_ocr.h", reads no
// language). The merge and the choice of the language tag are pure functions; the reader's thread waits on the
// given clock.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/error.h"
#include "base/thread.h"
#include "engine/controls.h"
#include "translate/glossary/glossary_entry.h"

namespace tavro::app::engine_host {

// kScreenRingSize: how many readings' term lists are merged.
inline constexpr std::size_t kScreenRingSize = 3;
// kScreenTermsMax: the most terms handed to the session at once.
inline constexpr std::size_t kScreenTermsMax = 300;

// ScreenRecognizer: the system's text recognition for one language, with the screen capture.
class ScreenRecognizer {
 public:
  virtual ~ScreenRecognizer() = default;
  // screen_text_read: captures the screen and answers the text read from it, or the failure.
  [[nodiscard]] virtual Result<std::string> screen_text_read() = 0;
};

// ScreenOcr: makes the system's text recognition.
class ScreenOcr {
 public:
  virtual ~ScreenOcr() = default;
  // ocr_engine_for_language: the recognition for `tag` ("ko-KR"), or the failure when the system cannot
  // read that language.
  [[nodiscard]] virtual Result<std::unique_ptr<ScreenRecognizer>> ocr_engine_for_language(std::string_view tag) = 0;
};

// ScreenReaderConfig: what a reader reads and how often; the defaults are the recognition's own ("en-US",
// every 5 seconds).
struct ScreenReaderConfig {
  std::string tag = "en-US";
  base::Duration interval = std::chrono::seconds(5);
  bool terms = false;   // the session's `screen_terms`: hand the terms read
  bool slides = false;  // the session's `slide_translation`: hand the text read
};

// ScreenTermRing: the term lists of the newest readings whose text changed, newest first.
using ScreenTermRing = std::deque<std::vector<translate::GlossaryEntry>>;

// recent_screen_terms: the terms of the ring's lists, newest list first and each list in its order, each text
// kept once (compared lower-cased by full Unicode case mapping, so "KPI" and "kpi", "ÉCOLE" and "école" are
// one term) as written at its first occurrence, at most kScreenTermsMax.
std::vector<translate::GlossaryEntry> recent_screen_terms(const ScreenTermRing& ring);

// screen_language_tag: the tag a session reads the screen in: with `slides` on, by the session's language
// code (compared exactly): "ko" "ko-KR", "ja" "ja-JP", "zh" "zh-Hans-CN", "es" "es-ES", any other "en-US";
// with `slides` off "en-US" (the recognition's default).
std::string screen_language_tag(bool slides, std::string_view language);

// screen_terms_of: the terms the translation library reads from a text (its term candidates), whole: the
// session listens for only those marked as names.
std::vector<translate::GlossaryEntry> screen_terms_of(std::string_view text);

// ScreenReader: a running reader's handle. Dropping it stops the thread and joins it (at most the time of
// one reading).
class ScreenReader {
 public:
  ScreenReader(ScreenReader&&) noexcept = default;
  ScreenReader& operator=(ScreenReader&&) noexcept = delete;
  ~ScreenReader();

 private:
  struct Stop {
    std::mutex mutex;
    std::condition_variable changed;
    bool stopped = false;  // guarded by mutex
  };

  ScreenReader(std::shared_ptr<Stop> stop, base::Thread thread) : stop_(std::move(stop)), thread_(std::move(thread)) {}
  friend Result<ScreenReader> screen_reader_start(ScreenReaderConfig config, engine::Controls controls, ScreenOcr& ocr,
                                                  base::Clock& clock);

  std::shared_ptr<Stop> stop_;
  base::Thread thread_;
};

// screen_reader_start: makes the recognition for config.tag (failing with its error, `controls` dropped),
// then starts "tavro-screen", which until stopped reads the screen at once and then every config.interval
// on `clock`; a reading that fails is skipped; when the text differs from the previous reading it hands the
// session, with config.terms, the merge of the ring after putting the reading's terms in front
// (controls_set_slide_terms) and, with config.slides, the text (controls_screen_text). A thread that cannot
// be started ends the program ("failed to start the screen reading thread"). `clock` must outlive the reader.
[[nodiscard]] Result<ScreenReader> screen_reader_start(ScreenReaderConfig config, engine::Controls controls,
                                                       ScreenOcr& ocr, base::Clock& clock);

}  // namespace tavro::app::engine_host
