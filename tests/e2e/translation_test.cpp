// A translating live session from end to end: three sentences spoken by espeak-ng, read as a recording,
// through the real voice detector and the session loop, to the real translation worker, which translates
// them with a translator over a llama-server: the fake one answering each sentence by prompt, and the real
// one with the tiny model, whose text is gibberish but whose lines must all arrive, in order, exactly once.
// Beside the lines, a reply asked of the plain model (the adapter off for that request alone), a slide
// translated line by line between them, questions answered from the lines, and the live notes the worker
// keeps from the lines, translated back when asked; and the lines of a session whose translator goes to a Gemini client
// on the fake cloud server first, with the device answering when the cloud fails or the pair's route keeps it, and
// a shown line retranslated by the stronger model and corrected for the language it was heard in.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cloud/cloud_translators.h"
#include "cloud/gemini_client.h"
#include "engine/controls.h"
#include "engine/live_session.h"
#include "engine/models/loaded_translator.h"
#include "engine/services/plain_requests.h"
#include "engine/testing/fake_services.h"
#include "engine/translation/translation_turns.h"
#include "engine/translation_restart/speed_probe.h"
#include "fakes/cloud/server_fixture.h"
#include "scripted_session.h"
#include "test_paths.h"
#include "translate/config/request_flag.h"
#include "translate/requests/model_chat.h"
#include "translate/testing/translator_fixture.h"
#include "vad/testing/speech.h"

namespace tavro::engine {
namespace {

using translate::testing::reply;

using testing::lines_of;
using testing::ScriptedRecognizer;
using testing::Sentence;

const std::vector<std::string>& kTranslationTexts = testing::kSpokenTexts;

class TranslationEndToEnd : public testing::SpokenSessionTest {
 protected:
  // run: the session over the recording with the translator over `config`'s engine, `during` run once the
  // translator is handed over; the events until three lines arrived and `enough` holds (at most 120 s), then
  // the final notes when the notes are on, then the rest once the session has stopped.
  std::vector<Event> run(const translate::EngineConfig& model_config, bool paced, bool drafting,
                         const std::function<void(Controls&)>& during = {},
                         const std::function<bool(const std::vector<Event>&)>& enough = {}, bool notes = false) {
    testing::FakeEngine fake;
    EngineServices services =
        testing::recording_services(fake, [this] { return std::make_unique<ScriptedRecognizer>(sentences_); });
    services.translation_worker = std::make_shared<LiveTranslationWorker>();
    services.notes = nullptr;  // as in the program: the worker keeps the notes itself

    SessionConfig config = testing::recording_config(recording_, paced);
    config.drafting_flag = drafting;
    config.notes = notes;
    auto session = live_session_start(std::move(config), services);
    EXPECT_TRUE(session) << session.error().message;
    if (!session) return {};
    base::Receiver<Event> events = session->events();
    Controls controls = *live_session_controls(*session);

    auto handle = translate::shared_engine_get(model_config, translate::UserKind::Session, stop, list);
    EXPECT_TRUE(handle) << handle.error().display();
    if (handle) {
      auto backend = std::make_unique<translate::EngineBackend>(std::move(*handle), clock);
      if (backend_set_up) backend_set_up(*backend);
      translate::Translator translator(*translate::pack_by_code("en-ko"), translate::glossary_new(),
                                       std::move(backend));
      (void)controls.commands.send(Command::TranslatorReady{std::make_unique<LoadedTranslator>(std::move(translator))});
    }
    if (during) during(controls);

    std::vector<Event> seen;
    const auto three_lines = testing::lines_in(kTranslationTexts.size());
    testing::collect_until(events, seen, [&](const std::vector<Event>& so_far) {
      return three_lines(so_far) && (!enough || enough(so_far));
    });
    controls_finish(controls);
    if (notes) {
      // The worker makes the final notes once its lines are done: wait for them before stopping.
      testing::collect_until(events, seen, [](const std::vector<Event>& so_far) {
        return std::ranges::any_of(
            so_far, [](const Event& event) { return std::holds_alternative<Event::FinalNotes>(event.value); });
      });
    }
    live_session_stop(*session);
    for (Event& event : testing::drain_events(events)) seen.push_back(std::move(event));
    EXPECT_THAT(testing::failures(seen), ::testing::IsEmpty());
    return seen;
  }

  // Called on the session's translation backend before its translator is built.
  std::function<void(translate::EngineBackend&)> backend_set_up;
};

TEST_F(TranslationEndToEnd, SpokenSentencesBecomeTranslatedLinesWithTheirTimingAfterDrafts) {
  const std::vector<std::string> targets = {"오늘 날씨가 좋아요.", "정오에 다시 만나요.", "보고서를 가져오세요."};
  nlohmann::json script = nlohmann::json::array();
  for (std::size_t i = 0; i < kTranslationTexts.size(); ++i) {
    script.push_back(reply({"Sentence to translate: " + kTranslationTexts[i]}, {targets[i]}));
  }
  for (const char* start : {"Please", "We will", "The weather"}) script.push_back(reply({start}, {"초안입니다"}));
  replies(script);

  const std::vector<Event> seen = run(folder.config(), /*paced=*/true, /*drafting=*/true);
  const std::vector<Event::Line> lines = lines_of(seen);
  ASSERT_EQ(lines.size(), kTranslationTexts.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i));
    EXPECT_EQ(lines[i].source, kTranslationTexts[i]);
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
  EXPECT_EQ(timings, kTranslationTexts.size());
}

// last_slide: the last "slide" event, or none.
std::optional<Event::Slide> last_slide(const std::vector<Event>& seen) {
  std::optional<Event::Slide> last;
  for (const Event& event : seen) {
    if (const auto* slide = std::get_if<Event::Slide>(&event.value)) last = *slide;
  }
  return last;
}

bool has_reply(const std::vector<Event>& seen) {
  return std::ranges::any_of(seen,
                             [](const Event& event) { return std::holds_alternative<Event::Reply>(event.value); });
}

TEST_F(TranslationEndToEnd, AReplyRunsOnThePlainModelAndASlideIsTranslatedBetweenTheLines) {
  const std::vector<std::string> targets = {"오늘 날씨가 좋아요.", "정오에 다시 만나요.", "보고서를 가져오세요."};
  nlohmann::json script = nlohmann::json::array();
  for (std::size_t i = 0; i < kTranslationTexts.size(); ++i) {
    script.push_back(reply({"Sentence to translate: " + kTranslationTexts[i]}, {targets[i]}));
  }
  script.push_back(reply({"Sentence to translate: Quarterly plan"}, {"분기 계획"}));
  script.push_back(reply({"Sentence to translate: Open positions"}, {"채용 공고"}));
  script.push_back(reply({"My message: 네, 금요일까지 보낼게요"}, {"Sure, I will send it by Friday."}));
  replies(script);
  translate::EngineConfig config = folder.config();
  config.adapter_path = folder.path() / "adapter.gguf";

  const auto during = [](Controls& controls) {
    controls_reply(controls, "네, 금요일까지 보낼게요");
    controls_screen_text(controls, "Quarterly plan\n\n  Open   positions\n--\n");
  };
  const auto enough = [](const std::vector<Event>& seen) {
    const std::optional<Event::Slide> slide = last_slide(seen);
    return has_reply(seen) && slide && slide->complete;
  };
  const std::vector<Event> seen = run(config, /*paced=*/true, /*drafting=*/false, during, enough);
  EXPECT_EQ(lines_of(seen).size(), kTranslationTexts.size());

  std::vector<Event::Reply> replies_seen;
  for (const Event& event : seen) {
    if (const auto* answer = std::get_if<Event::Reply>(&event.value)) replies_seen.push_back(*answer);
  }
  ASSERT_EQ(replies_seen.size(), 1u);
  EXPECT_EQ(replies_seen[0],
            (Event::Reply{.written = "네, 금요일까지 보낼게요", .source = "Sure, I will send it by Friday."}));

  const std::optional<Event::Slide> slide = last_slide(seen);
  ASSERT_TRUE(slide.has_value());
  EXPECT_EQ(*slide, (Event::Slide{.language = "ko",
                                  .from = "en",
                                  .lines = {{.text = "Quarterly plan", .translation = "분기 계획", .done = true},
                                            {.text = "Open positions", .translation = "채용 공고", .done = true}},
                                  .complete = true}));

  // Only the reply asked for the plain model: the warm-up, the lines and the slide kept the adapter.
  std::vector<std::string> plain;
  std::size_t chats = 0;
  for (const nlohmann::json& request : folder.requests()) {
    if (request["path"] != "/v1/chat/completions") continue;
    ++chats;
    const nlohmann::json body = nlohmann::json::parse(request["body"].get<std::string>());
    if (body.contains("lora")) {
      EXPECT_EQ(body["lora"], nlohmann::json::parse(R"([{"id":0,"scale":0}])"));
      plain.push_back(body["messages"][1]["content"]);
    }
  }
  EXPECT_THAT(plain, ::testing::ElementsAre(::testing::EndsWith("My message: 네, 금요일까지 보낼게요")));
  EXPECT_GE(chats, 1 + kTranslationTexts.size() + 2 + 1);
}

std::vector<Event::Answer> answers_in(const std::vector<Event>& seen) {
  std::vector<Event::Answer> answers;
  for (const Event& event : seen) {
    if (const auto* answer = std::get_if<Event::Answer>(&event.value)) answers.push_back(*answer);
  }
  return answers;
}

TEST_F(TranslationEndToEnd, AQuestionAfterTheSpokenLinesIsAnsweredFromTheLineThatSaysIt) {
  const std::vector<std::string> targets = {"오늘 날씨가 좋아요.", "정오에 다시 만나요.", "보고서를 가져오세요."};
  nlohmann::json script = nlohmann::json::array();
  for (std::size_t i = 0; i < kTranslationTexts.size(); ++i) {
    script.push_back(reply({"Sentence to translate: " + kTranslationTexts[i]}, {targets[i]}));
  }
  script.push_back(reply({"Your last answer used words the lines do not have: "},
                         {R"({"answer": "화성에서 다시 만나요", "lines": [1]})"}));
  script.push_back(
      reply({"Question: 언제 다시 만나요?"}, {R"(Answer: {"answer": "정오에 다시 만나요", "lines": [1]})"}));
  script.push_back(reply({"Question: 어디서 만나요?"}, {R"({"answer": "화성에서 다시 만나요", "lines": [1]})"}));
  replies(script);

  // Each question is asked once the one before it is answered: a new question replaces a waiting one.
  Controls* controls = nullptr;
  const auto during = [&](Controls& running) { controls = &running; };
  bool asked_when = false;
  bool asked_where = false;
  const auto enough = [&](const std::vector<Event>& seen) {
    const std::size_t answered = answers_in(seen).size();
    if (!asked_when) {
      controls_ask(*controls, 7, "언제 다시 만나요?");
      asked_when = true;
    } else if (answered == 1 && !asked_where) {
      controls_ask(*controls, 8, "어디서 만나요?");
      asked_where = true;
    }
    return answered == 2;
  };
  const std::vector<Event> seen = run(folder.config(), /*paced=*/true, /*drafting=*/false, during, enough);
  const std::vector<Event::Line> lines = lines_of(seen);
  ASSERT_EQ(lines.size(), kTranslationTexts.size());
  ASSERT_EQ(lines[1].source, kTranslationTexts[1]);
  ASSERT_EQ(lines[1].id, 1u) << "the script cites the second line by its id";

  const std::vector<Event::Answer> answers = answers_in(seen);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0], (Event::Answer{.id = 7,
                                       .question = "언제 다시 만나요?",
                                       .outcome = {AnswerOutcome::Found{.text = "정오에 다시 만나요", .lines = {1}}}}));
  EXPECT_EQ(answers[1], (Event::Answer{.id = 8,
                                       .question = "어디서 만나요?",
                                       .outcome = {AnswerOutcome::Withheld{.withheld_answer = "화성에서 다시 만나요",
                                                                           .unsupported = {"화성에서"}}}}));

  // The withheld answer was asked for once more, and no more.
  std::size_t where_requests = 0;
  for (const nlohmann::json& request : folder.requests()) {
    if (request["path"] != "/v1/chat/completions") continue;
    const nlohmann::json body = nlohmann::json::parse(request["body"].get<std::string>());
    if (body["messages"][1]["content"].get<std::string>().find("Question: 어디서 만나요?") != std::string::npos) {
      ++where_requests;
    }
  }
  EXPECT_EQ(where_requests, 2u);
}

TEST_F(TranslationEndToEnd, TheWorkersLiveNotesKeepOnlyWhatASpokenLineSays) {
  // The second sentence is heard as one that opens a topic, so that a round is due as soon as it waits.
  sentences_[1].text = "Moving on, we will meet again at noon.";
  const std::vector<std::string> texts = {kTranslationTexts[0], sentences_[1].text, kTranslationTexts[2]};
  const std::vector<std::string> targets = {"오늘 날씨가 좋아요.", "다음으로, 정오에 다시 만나요.",
                                            "보고서를 가져오세요."};
  nlohmann::json script = nlohmann::json::array();
  // The notes first: the notes prompt also names the lines, which the line requests must not take.
  script.push_back(reply({"New lines:"}, {R"(Notes: {"decisions": [
      {"text": "정오에 다시 만나요", "lines": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10]},
      {"text": "예산을 두 배로 늘린다", "lines": []}]})"}));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    script.push_back(reply({"Sentence to translate: " + texts[i]}, {targets[i]}));
  }
  replies(script);

  const auto enough = [](const std::vector<Event>& seen) { return !testing::notes_in<Event::Notes>(seen).empty(); };
  const std::vector<Event> seen = run(folder.config(), /*paced=*/false, /*drafting=*/false, {}, enough, /*notes=*/true);
  EXPECT_EQ(lines_of(seen).size(), texts.size());

  const std::vector<MeetingNotes> live = testing::notes_in<Event::Notes>(seen);
  ASSERT_FALSE(live.empty());
  ASSERT_EQ(live[0].decisions.size(), 1u);
  EXPECT_EQ(live[0].decisions[0].text, "정오에 다시 만나요");
  EXPECT_FALSE(live[0].decisions[0].lines.empty());

  const std::vector<MeetingNotes> final = testing::notes_in<Event::FinalNotes>(seen);
  ASSERT_EQ(final.size(), 1u);
  ASSERT_EQ(final[0].decisions.size(), 1u) << "the final update takes the rest, and repeats nothing";
  EXPECT_EQ(final[0].decisions[0].text, "정오에 다시 만나요");
  ASSERT_TRUE(final[0].summary);
  EXPECT_EQ(final[0].summary->text, "정오에 다시 만나요.");
  EXPECT_TRUE(final[0].topics.empty());

  // Every notes request asked for the plain model's answer through the device engine.
  std::size_t notes_requests = 0;
  for (const auto& turns : sent()) {
    if (!turns.empty() && turns[0].text.starts_with(translate::pack_by_code("en-ko")->notes_prompt)) ++notes_requests;
  }
  EXPECT_GE(notes_requests, 1u);
}

TEST_F(TranslationEndToEnd, WithBilingualNotesTheIdleWorkerTranslatesTheNotesBack) {
  sentences_[1].text = "Moving on, we will meet again at noon.";
  const std::vector<std::string> texts = {kTranslationTexts[0], sentences_[1].text, kTranslationTexts[2]};
  const std::vector<std::string> targets = {"오늘 날씨가 좋아요.", "다음으로, 정오에 다시 만나요.",
                                            "보고서를 가져오세요."};
  nlohmann::json script = nlohmann::json::array();
  script.push_back(
      reply({"New lines:"}, {R"({"decisions": [{"text": "정오에 다시 만나요", "lines": [0, 1, 2, 3, 4, 5]}]})"}));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    script.push_back(reply({"Sentence to translate: " + texts[i]}, {targets[i]}));
  }
  // The notes' text, translated back into English.
  script.push_back(reply({"Sentence to translate: 정오에 다시 만나요"}, {"We will meet again at noon."}));
  replies(script);

  const auto translated = [](const std::vector<Event>& seen) {
    return std::ranges::any_of(seen, [](const Event& event) {
      const auto* notes = std::get_if<Event::NotesTranslated>(&event.value);
      return notes != nullptr && !notes->texts.empty();
    });
  };
  const std::vector<Event> seen = run(
      folder.config(), /*paced=*/false, /*drafting=*/false,
      [](Controls& controls) { controls_set_notes_translation(controls, true); }, translated, /*notes=*/true);

  std::vector<Event::NotesTranslated> payloads;
  for (const Event& event : seen) {
    if (const auto* notes = std::get_if<Event::NotesTranslated>(&event.value)) payloads.push_back(*notes);
  }
  ASSERT_FALSE(payloads.empty());
  const auto first = std::ranges::find_if(payloads, [](const auto& notes) { return !notes.texts.empty(); });
  ASSERT_NE(first, payloads.end());
  EXPECT_EQ(first->language, "en");
  EXPECT_EQ(first->from, "ko");
  EXPECT_EQ(first->texts.front().translation, "We will meet again at noon.");
  // At the end every notes text (the summary, then the decision) is translated.
  EXPECT_TRUE(payloads.back().complete);
  EXPECT_THAT(payloads.back().texts, ::testing::Contains(Event::TranslatedText{
                                         .text = "정오에 다시 만나요", .translation = "We will meet again at noon."}));
}

// The device's and the cloud's translations of the three sentences.
const std::vector<std::string> kDeviceTargets = {"오늘 날씨가 좋아요.", "정오에 다시 만나요.", "보고서를 가져오세요."};
const std::vector<std::string> kCloudTargets = {"오늘은 날씨가 참 좋네요.", "정오에 또 봬요.", "보고서를 갖고 오세요."};

// The session's translator has a Gemini client on the fake cloud server; the device is the fake llama-server.
class CloudTranslationEndToEnd : public TranslationEndToEnd {
 protected:
  void SetUp() override {
    TranslationEndToEnd::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(kit.start());
    nlohmann::json script = nlohmann::json::array();
    for (std::size_t i = 0; i < kTranslationTexts.size(); ++i) {
      script.push_back(reply({"Sentence to translate: " + kTranslationTexts[i]}, {kDeviceTargets[i]}));
    }
    for (const char* start : {"Please", "We will", "The weather"}) script.push_back(reply({start}, {"초안입니다"}));
    replies(script);
    // The client's pause between its two attempts is real time: the session runs on its own threads.
    auto client = cloud::gemini_client_new(
        {.api_key = "AIza-e2e", .base_url = kit.server->url("https", ""), .roots = kit.roots}, base::system_clock());
    ASSERT_TRUE(client) << client.error().display();
    auto cloud = std::make_shared<cloud::ClientTranslator>(std::move(*client));
    backend_set_up = [this, cloud](translate::EngineBackend& backend) {
      backend.cloud = cloud;
      backend.routes = routes;
    };
  }

  // answer_by_sentence: each cloud request answered with the cloud's translation of the sentence it holds,
  // streamed or whole as it asks.
  void answer_by_sentence() {
    const auto answer = [](const cloud::fakes::RecordedRequest& request) {
      std::string text = "클라우드";
      for (std::size_t i = 0; i < kTranslationTexts.size(); ++i) {
        if (request.body.find(kTranslationTexts[i]) != std::string::npos) text = kCloudTargets[i];
      }
      if (request.target.find("streamGenerateContent") == std::string::npos) {
        return cloud::fakes::HttpAnswer{.body = cloud::fakes::answer_json(text)};
      }
      return cloud::fakes::HttpAnswer{.headers = {{"Content-Type", "text/event-stream"}},
                                      .pieces = {{{}, cloud::fakes::sse_piece(text)}}};
    };
    kit.server->handle(std::string(kStream), answer);
    kit.server->handle(std::string(kWhole), answer);
  }

  static constexpr std::string_view kStream = "/v1beta/models/gemini-flash-lite-latest:streamGenerateContent";
  static constexpr std::string_view kWhole = "/v1beta/models/gemini-flash-lite-latest:generateContent";
  static constexpr std::string_view kStronger = "/v1beta/models/gemini-flash-latest:generateContent";

  cloud::fakes::ServerKit kit;
  std::shared_ptr<translate::BoostRoutes> routes;  // none: the user's own key, every pair allowed
};

std::vector<Notice::CloudFallback> fallbacks_of(const std::vector<Event>& seen) {
  std::vector<Notice::CloudFallback> found;
  for (const Event& event : seen) {
    const auto* notice = std::get_if<Event::Notice>(&event.value);
    if (notice == nullptr) continue;
    if (const auto* fallback = std::get_if<Notice::CloudFallback>(&notice->notice.value)) found.push_back(*fallback);
  }
  return found;
}

// expect_lines: the three lines of `seen`, in order, with `targets` made `via` (none: by the device alone).
void expect_lines(const std::vector<Event>& seen, const std::vector<std::string>& targets, std::optional<LineVia> via) {
  const std::vector<Event::Line> lines = lines_of(seen);
  ASSERT_EQ(lines.size(), targets.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i));
    EXPECT_EQ(lines[i].target, targets[i]);
    EXPECT_EQ(lines[i].via, via);
  }
}

TEST_F(CloudTranslationEndToEnd, TheCloudTranslatesTheLines) {
  answer_by_sentence();
  const std::vector<Event> seen = run(folder.config(), /*paced=*/true, /*drafting=*/false);
  expect_lines(seen, kCloudTargets, LineVia::Cloud);
  EXPECT_TRUE(fallbacks_of(seen).empty());
}

TEST_F(CloudTranslationEndToEnd, WhenTheCloudFailsTheDeviceTranslatesAndEachFailureIsNoticed) {
  // Both attempts of every request fail.
  kit.server->answer(std::string(kStream), {.status = 503});
  kit.server->answer(std::string(kWhole), {.status = 503});
  const std::vector<Event> seen = run(folder.config(), /*paced=*/true, /*drafting=*/false);
  expect_lines(seen, kDeviceTargets, LineVia::Fallback);
  const std::vector<Notice::CloudFallback> fallbacks = fallbacks_of(seen);
  const std::size_t attempts = kit.server->requests().size();
  EXPECT_EQ(attempts % 2, 0u);
  ASSERT_EQ(fallbacks.size(), attempts / 2);
  ASSERT_GE(fallbacks.size(), kTranslationTexts.size());
  for (std::size_t i = 0; i < fallbacks.size(); ++i) {
    EXPECT_EQ(fallbacks[i].why, "http-503");
    EXPECT_EQ(fallbacks[i].fallbacks, i + 1);
    EXPECT_EQ(fallbacks[i].error, "translation request: HTTP 503");
  }
}

TEST_F(CloudTranslationEndToEnd, APairWhoseRouteIsDeviceNeverReachesTheCloud) {
  answer_by_sentence();
  routes = std::make_shared<translate::BoostRoutes>(
      std::vector<translate::Route>{{"ko", "en", translate::RouteValue::Device}});
  const std::vector<Event> seen = run(folder.config(), /*paced=*/true, /*drafting=*/true);
  expect_lines(seen, kDeviceTargets, std::nullopt);
  EXPECT_TRUE(kit.server->requests().empty());
}

TEST_F(CloudTranslationEndToEnd, AShownLineIsRetranslatedOnceAndCorrectedForTheLanguageItWasHeardIn) {
  answer_by_sentence();
  // The stronger model: the shown text again for the refinement of the lines as they come (which drops it), a
  // better one once the user asks for a retranslation.
  auto asked = std::make_shared<std::atomic<bool>>(false);
  kit.server->handle(std::string(kStronger), [asked](const cloud::fakes::RecordedRequest& request) {
    std::string text = "클라우드";
    for (std::size_t i = 0; i < kTranslationTexts.size(); ++i) {
      if (request.body.find(kTranslationTexts[i]) != std::string::npos) text = kCloudTargets[i];
    }
    return cloud::fakes::HttpAnswer{.body = cloud::fakes::answer_json(asked->load() ? "더 좋은 번역이에요." : text)};
  });
  std::optional<Controls> steering;
  enum class Step { Lines, Retranslated, NoStronger, Heard } step = Step::Lines;
  std::uint64_t first = 0;
  const auto through = [&](const std::vector<Event>& seen) {
    const std::vector<Event::Line> lines = lines_of(seen);
    if (step == Step::Lines && lines.size() >= kTranslationTexts.size()) {
      first = lines.front().id;
      asked->store(true);
      controls_retranslate(*steering, first);
      step = Step::Retranslated;
    }
    const bool again = std::ranges::any_of(lines, [&](const Event::Line& line) {
      return line.id == first && line.via == LineVia::Retranslated && line.pair.source == "en";
    });
    if (step == Step::Retranslated && again) {
      controls_retranslate(*steering, first);
      step = Step::NoStronger;
    }
    const bool refused = std::ranges::any_of(seen, [&](const Event& event) {
      const auto* refusal = std::get_if<Event::NotRetranslated>(&event.value);
      return refusal != nullptr && refusal->id == first && refusal->reason == NotRetranslatedReason::NoStrongerModel;
    });
    if (step == Step::NoStronger && refused) {
      controls_retranslate_text(*steering, first, "ko");
      step = Step::Heard;
    }
    return step == Step::Heard && std::ranges::any_of(lines, [&](const Event::Line& line) {
             return line.id == first && line.pair.source == "ko";
           });
  };
  const std::vector<Event> seen = run(
      folder.config(), /*paced=*/true, /*drafting=*/false, [&](Controls& controls) { steering = controls; }, through);
  ASSERT_EQ(step, Step::Heard);

  std::vector<Event::Line> of_first;
  for (const Event::Line& line : lines_of(seen)) {
    if (line.id == first) of_first.push_back(line);
  }
  ASSERT_GE(of_first.size(), 3u);
  EXPECT_EQ(of_first[0].target, kCloudTargets[0]);
  EXPECT_EQ(of_first[0].via, LineVia::Cloud);
  const auto retranslated = std::ranges::find_if(
      of_first, [](const Event::Line& line) { return line.via == LineVia::Retranslated && line.pair.source == "en"; });
  ASSERT_NE(retranslated, of_first.end());
  EXPECT_EQ(retranslated->target, "더 좋은 번역이에요.");
  const Event::Line& heard = of_first.back();
  EXPECT_EQ(heard.target, heard.source) << "shown as heard";
  EXPECT_EQ(heard.pair.target, "ko");
  EXPECT_EQ(heard.via, LineVia::Retranslated);
  EXPECT_TRUE(heard.numbers.empty());
  EXPECT_TRUE(heard.glossary.empty());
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
  ASSERT_EQ(lines.size(), kTranslationTexts.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i));
    EXPECT_EQ(lines[i].source, kTranslationTexts[i]);
    if (i > 0) {
      EXPECT_GT(lines[i].id, lines[i - 1].id);
    }
  }
}

TEST_F(TranslationEndToEnd, TheRealServerAnswersAPlainRequestWithItsAdapterSwitchedOff) {
  translate::EngineConfig config;
  config.server_path = TAVRO_LLAMA_SERVER;
  config.model_path = TAVRO_TINY_LLAMA;
  config.adapter_path = std::filesystem::path(TAVRO_TINY_LLAMA).parent_path() / "tiny-llama-lora.gguf";
  config.threads = 2;
  config.context_size = 512;
  config.start_timeout = std::chrono::seconds(60);
  auto handle = translate::shared_engine_get(config, translate::UserKind::Session, stop, list);
  ASSERT_TRUE(handle) << handle.error().display();
  translate::Translator translator(*translate::pack_by_code("ko-en"), translate::glossary_new(),
                                   std::make_unique<translate::EngineBackend>(std::move(*handle), clock));

  const translate::TextResult reply = reply_helper_request(translator, "네, 좋아요", "We ship on Friday.");
  EXPECT_TRUE(reply.has_value()) << reply.error().display();
  EXPECT_EQ(translate::thread_request_flag_get(), 0);
  const PlainOutcome notes =
      ask_plain_model_yielding(translator, "Summarise the lines.", "We ship on Friday.", 16, [] { return false; });
  EXPECT_TRUE(notes.has_value()) << notes.error().display();
  const translate::ChatResult line = translate::chat(translator.backend().engine, warm_up_request(translator), 16);
  EXPECT_TRUE(line.has_value()) << "a line keeps the adapter";
}
#endif

}  // namespace
}  // namespace tavro::engine
