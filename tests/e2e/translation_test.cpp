// A translating live session from end to end: three sentences spoken by espeak-ng, read as a recording,
// through the real voice detector and the session loop, to the real translation worker, which translates
// them with a translator over a llama-server: the fake one answering each sentence by prompt, and the real
// one with the tiny model, whose text is gibberish but whose lines must all arrive, in order, exactly once.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/controls.h"
#include "engine/live_session.h"
#include "engine/models/loaded_translator.h"
#include "engine/testing/fake_services.h"
#include "engine/translation/translation_turns.h"
#include "scripted_session.h"
#include "translate/testing/translator_fixture.h"
#include "vad/testing/speech.h"

namespace tavro::engine {
namespace {

using translate::testing::reply;

using testing::lines_of;
using testing::ScriptedRecognizer;
using testing::Sentence;

const std::vector<std::string>& kTexts = testing::kSpokenTexts;

class TranslationEndToEnd : public testing::SpokenSessionTest {
 protected:
  // run: the session over the recording with the translator over `config`'s engine; the events until three
  // lines arrived (at most 120 s), then the rest once the session has stopped.
  std::vector<Event> run(const translate::EngineConfig& engine_config, bool paced, bool drafting) {
    testing::FakeEngine fake;
    EngineServices services =
        testing::recording_services(fake, [this] { return std::make_unique<ScriptedRecognizer>(sentences_); });
    services.translation_worker = std::make_shared<LiveTranslationWorker>();

    SessionConfig config = testing::recording_config(recording_, paced);
    config.drafting_flag = drafting;
    auto session = live_session_start(std::move(config), services);
    EXPECT_TRUE(session) << session.error().message;
    if (!session) return {};
    base::Receiver<Event> events = session->events();
    Controls controls = *live_session_controls(*session);

    auto handle = translate::shared_engine_get(engine_config, translate::UserKind::Session, stop, list);
    EXPECT_TRUE(handle) << handle.error().display();
    if (handle) {
      translate::Translator translator(*translate::pack_by_code("en-ko"), translate::glossary_new(),
                                       std::make_unique<translate::EngineBackend>(std::move(*handle), clock));
      (void)controls.commands.send(Command::TranslatorReady{std::make_unique<LoadedTranslator>(std::move(translator))});
    }

    std::vector<Event> seen;
    testing::collect_until(events, seen, testing::lines_in(kTexts.size()));
    controls_finish(controls);
    live_session_stop(*session);
    for (Event& event : testing::drain_events(events)) seen.push_back(std::move(event));
    EXPECT_THAT(testing::failures(seen), ::testing::IsEmpty());
    return seen;
  }
};

TEST_F(TranslationEndToEnd, SpokenSentencesBecomeTranslatedLinesWithTheirTimingAfterDrafts) {
  const std::vector<std::string> targets = {"오늘 날씨가 좋아요.", "정오에 다시 만나요.", "보고서를 가져오세요."};
  nlohmann::json script = nlohmann::json::array();
  for (std::size_t i = 0; i < kTexts.size(); ++i) {
    script.push_back(reply({"Sentence to translate: " + kTexts[i]}, {targets[i]}));
  }
  for (const char* start : {"Please", "We will", "The weather"}) script.push_back(reply({start}, {"초안입니다"}));
  replies(script);

  const std::vector<Event> seen = run(folder.config(), /*paced=*/true, /*drafting=*/true);
  const std::vector<Event::Line> lines = lines_of(seen);
  ASSERT_EQ(lines.size(), kTexts.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i));
    EXPECT_EQ(lines[i].source, kTexts[i]);
    EXPECT_EQ(lines[i].target, targets[i]);
    EXPECT_FALSE(lines[i].error.has_value());
    if (i > 0) {
      EXPECT_GT(lines[i].id, lines[i - 1].id);
    }
  }

  // Each line's timing follows it; some draft of a line came before that line.
  bool drafted_first = false;
  std::size_t timings = 0;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    const auto* line = std::get_if<Event::Line>(&seen[i].value);
    if (line == nullptr) continue;
    for (std::size_t j = 0; j < i; ++j) {
      const auto* draft = std::get_if<Event::Draft>(&seen[j].value);
      if (draft != nullptr && draft->id == line->id) drafted_first = true;
    }
    for (std::size_t j = i + 1; j < seen.size(); ++j) {
      const auto* timing = std::get_if<Event::Timing>(&seen[j].value);
      if (timing != nullptr && timing->id == line->id) {
        ++timings;
        break;
      }
    }
  }
  EXPECT_TRUE(drafted_first);
  EXPECT_EQ(timings, kTexts.size());
}

#if defined(TAVRO_LLAMA_SERVER) && defined(TAVRO_TINY_LLAMA)
TEST_F(TranslationEndToEnd, WithTheRealServerEveryLineArrivesOnceInOrder) {
  translate::EngineConfig config;
  config.server_path = TAVRO_LLAMA_SERVER;
  config.model_path = TAVRO_TINY_LLAMA;
  config.threads = 2;
  config.context_size = 512;
  config.start_timeout = std::chrono::seconds(60);

  const std::vector<Event> seen = run(config, /*paced=*/false, /*drafting=*/false);
  const std::vector<Event::Line> lines = lines_of(seen);
  ASSERT_EQ(lines.size(), kTexts.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i));
    EXPECT_EQ(lines[i].source, kTexts[i]);
    if (i > 0) {
      EXPECT_GT(lines[i].id, lines[i - 1].id);
    }
  }
}
#endif

}  // namespace
}  // namespace tavro::engine
