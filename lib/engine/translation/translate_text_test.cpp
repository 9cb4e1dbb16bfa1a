/*
 * Checks when a translation is streamed and which drafts then reach the viewer. The first test
 * builds a translator for each mix of cloud, route, local model and wish for drafts, and asks only
 * for the decision. The others translate one fixed line through a fake cloud and read the drafts
 * back from the event channel, which has to be closed before it is drained.
 */
#include "engine/translation/translate_text.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/testing/bare_translator.h"
#include "engine/testing/fake_services.h"
#include "translate/in_process/in_process.h"
#include "translate/in_process/in_process_handle.h"
#include "translate/testing/fake_model.h"
#include "translate/testing/translator_fixture.h"

namespace tavro::engine {
namespace {

using translate::testing::FakeCloud;

TEST(TranslateStreamingTest, TheCloudAlwaysStreamsTheDeviceOnlyInThisProcessAndWhenWanted) {
  struct Case {
    const char* what;
    bool cloud;
    std::optional<translate::RouteValue> route;  // the pair's route in a table; none: no table
    bool in_process;
    bool wanted;
    bool streaming;
  };
  // A cloud client alone does not settle the answer: where the route says Device, the rule for the
  // device applies. So the third row gives false although drafts are wanted, as no model runs
  // here, and the fourth gives true because one does.
  const Case cases[] = {
      {"to the cloud, without a route table", true, std::nullopt, false, false, true},
      {"to the cloud, the route allows it", true, translate::RouteValue::Cloud, false, false, true},
      {"the route keeps it on the server", true, translate::RouteValue::Device, false, true, false},
      {"the route keeps it on the model here", true, translate::RouteValue::Device, true, true, true},
      {"on the model here, drafts wanted", false, std::nullopt, true, true, true},
      {"on the model here, drafts not wanted", false, std::nullopt, true, false, false},
      {"on the server, drafts wanted", false, std::nullopt, false, true, false},
  };
  for (const Case& c : cases) {
    // The clock and the runtime are declared before the server and translator built on them, and
    // so are destroyed after them.
    base::ManualClock clock;
    translate::InProcessRuntime runtime(clock);
    auto server = std::make_shared<translate::ServerHandle>();
    // Without this step the handle exists but has no worker, which stands for a model running
    // outside this process.
    if (c.in_process) {
      server->worker = std::make_shared<translate::InProcessHandle>(
          runtime, std::make_shared<translate::testing::FakeModel>(std::make_shared<translate::testing::FakeScript>()));
    }
    translate::Translator translator = testing::bare_translator(server, clock);
    if (c.cloud) translator.backend().cloud = std::make_shared<FakeCloud>(clock);
    // With no route the translator keeps no table at all, which is a different case from a table
    // that allows the cloud.
    if (c.route) {
      translator.backend().routes =
          std::make_shared<translate::BoostRoutes>(std::vector<translate::Route>{{"en", "ko", *c.route}});
    }
    EXPECT_EQ(runs_in_process(translator), c.in_process) << c.what;
    EXPECT_EQ(translate_streaming_on(translator, c.wanted), c.streaming) << c.what;
  }
}

class TranslateTextTest : public translate::testing::TranslatorTest {
 protected:
  // drafts: the Draft events sent so far (closes the channel).
  std::vector<Event::Draft> drafts() {
    // The sender is gone after this, so a test that translates again must first make a new
    // channel.
    tx.reset();
    std::vector<Event::Draft> found;
    for (const Event& event : testing::drain_events(rx)) {
      if (const auto* draft = std::get_if<Event::Draft>(&event.value)) found.push_back(*draft);
    }
    return found;
  }

  LoadedTranslator loaded_with_cloud(std::string answer) {
    translate::Translator translator = make();
    FakeCloud& cloud = with_cloud(translator);
    cloud.answers = {std::move(answer)};
    LoadedTranslator loaded(std::move(translator));
    // Set to a value a test can recognise, to show that the translator's masking reaches the
    // draft.
    loaded.masking = Masking{.count = 2, .unit = MaskUnit::Chars};
    return loaded;
  }

  const FinishedLine line{.text = "Hello everyone", .line_id = 12};
  testing::FakeDraftText shaping;
  base::Sender<Event> tx;
  base::Receiver<Event> rx;

  void SetUp() override { std::tie(tx, rx) = base::unbounded_channel<Event>(); }
};

// The answer arrives in two pieces, yet one draft is expected. The result still carries the whole
// text, so a piece held back from the viewer is not lost from the translation.
TEST_F(TranslateTextTest, AStreamedTranslationShowsItsFirstPieceAsADraft) {
  LoadedTranslator loaded = loaded_with_cloud("여러분 안녕");
  translate::LineResult result = translate_text(loaded, line, std::nullopt, tx, true, "", shaping, clock);
  ASSERT_TRUE(result.has_value()) << result.error().display();
  EXPECT_EQ(result->text, "여러분 안녕");
  // The second piece comes at once: within the interval between drafts it shows nothing new.
  const std::vector<Event::Draft> shown = drafts();
  ASSERT_EQ(shown.size(), 1u);
  // The number and source come from the line, the languages from the translator's pair and the
  // masking from the loaded translator.
  EXPECT_EQ(shown[0], (Event::Draft{.id = 12,
                                    .source = "Hello everyone",
                                    .target = "여러분",
                                    .masked = Masking{.count = 2, .unit = MaskUnit::Chars},
                                    .speaker = std::nullopt,
                                    .lang = Lang{"en", "ko"},
                                    .delay_ms = std::nullopt}));
}

// The viewer already sees 여러분, so the first piece sends nothing. It does not hold back the second
// either, which goes out at once with the full text.
TEST_F(TranslateTextTest, NoDraftRepeatsWhatTheViewerAlreadySees) {
  LoadedTranslator loaded = loaded_with_cloud("여러분 안녕");
  ASSERT_TRUE(translate_text(loaded, line, std::nullopt, tx, true, "여러분", shaping, clock).has_value());
  // The first piece only repeats the shown draft; the whole answer is new.
  const std::vector<Event::Draft> shown = drafts();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].target, "여러분 안녕");
}

// The hint row leaves streaming on, which shows that a hint alone is enough to keep drafts away.
// Both rows must still return a translation.
TEST_F(TranslateTextTest, WithStreamingOffOrAHintNothingIsStreamed) {
  struct Case {
    const char* what;
    bool streaming;
    std::optional<translate::DraftTranslation> hint;
  };
  const Case cases[] = {
      {"streaming off", false, std::nullopt},
      {"a hint", true, translate::DraftTranslation{"Hello", "안녕"}},
  };
  for (const Case& c : cases) {
    // Each case needs its own channel, because drafts() closed the one before.
    std::tie(tx, rx) = base::unbounded_channel<Event>();
    LoadedTranslator loaded = loaded_with_cloud("여러분 안녕");
    EXPECT_TRUE(translate_text(loaded, line, c.hint, tx, c.streaming, "", shaping, clock).has_value()) << c.what;
    EXPECT_TRUE(drafts().empty()) << c.what;
  }
}

}  // namespace
}  // namespace tavro::engine
