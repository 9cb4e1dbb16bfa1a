/*
 * Calls both thread bodies directly on the test's own thread, with fakes for the model and the
 * services, so the outcome can be read as soon as a body returns. The fixtures build the records
 * around one shared FakeRetranslation and an event sender; published lines are then read from the
 * fake and refusals from the sent events. For refinement, jobs have to be queued before run, which
 * closes the channel.
 */
#include "engine/rework/retranslation_thread.h"

#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "engine/testing/fake_requests.h"
#include "engine/testing/fake_services.h"
#include "translate/requests/request_tools.h"

namespace tavro::engine {
namespace {

using testing::FakeRetranslation;

std::vector<translate::ChatMessage> plain_request(std::string source) { return {{.text = std::move(source)}}; }

std::vector<translate::ChatMessage> condensed_request(std::string source) {
  // The appended note is the only difference from plain_request, and it is what makes the loss
  // check apply.
  return {{.text = std::move(source) + "\n\n" + std::string(translate::kCondensedNote)}};
}

class EventsTest : public ::testing::Test, public testing::EventTap {
 protected:
  std::shared_ptr<FakeRetranslation> jobs = std::make_shared<FakeRetranslation>();
};

class StrongerModelTest : public EventsTest {
 protected:
  RetranslationRecord record(std::vector<translate::ChatMessage> request, ModelAnswer answer) {
    // No term_lists are set, so answers are judged without names. The source holds a 3, which
    // gives the loss check a number to miss.
    return {.pack = *translate::pack_by_code("en-ko"),
            .events = events,
            .line = {.id = 12, .source = "We ship 3 boxes on Friday.", .target = "old"},
            .source = "We ship 3 boxes on Friday.",
            .request = std::move(request),
            .term_text = "terms",
            .stronger_model_call =
                [this, answer](std::span<const translate::ChatMessage>) {
                  ++calls;
                  return answer;
                },
            .line_id = 12,
            .jobs = jobs};
  }

  int calls = 0;
};

TEST_F(StrongerModelTest, ACheckedAnswerIsPublished) {
  retranslate_thread_body(record(plain_request("We ship 3 boxes on Friday."), std::string("금요일에 3상자 보내요.")));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(jobs->term_texts, std::vector<std::string>{"terms"});
  ASSERT_EQ(jobs->published.size(), 1u);
  EXPECT_EQ(jobs->published[0].line.target, "금요일에 3상자 보내요.");
  EXPECT_TRUE(sent().empty());
}

// The two cases reach the same event by different routes. The first answer is usable text without
// the 3, which condensed_answer_check turns into an error; the second is an error from the start
// and keeps its own text.
TEST_F(StrongerModelTest, RefusalsAreReportedAsNotRetranslated) {
  struct Case {
    const char* name;
    std::vector<translate::ChatMessage> request;
    ModelAnswer answer;
    std::string reason;
  };
  const Case cases[] = {
      {"a condensed line that dropped a number", condensed_request("We ship 3 boxes on Friday."),
       std::string("금요일에 보내요."), std::string(kCondensedLossText)},
      {"the model's error", plain_request("We ship 3 boxes on Friday."), std::unexpected(std::string("HTTP 429")),
       "HTTP 429"},
  };
  for (const auto& c : cases) {
    jobs->published.clear();
    retranslate_thread_body(record(c.request, c.answer));
    EXPECT_TRUE(jobs->published.empty()) << c.name;
    EXPECT_EQ(sent(), (std::vector<Event>{Event::NotRetranslated{
                          .id = 12, .reason = NotRetranslatedReason::Failed, .error = c.reason}}))
        << c.name;
  }
}

TEST(CondensedAnswerCheck, OnlyCondensedRequestsAreHeldToEveryDetail) {
  const auto pack = *translate::pack_by_code("en-ko");
  const std::string source = "We ship 3 boxes on Friday.";
  // This is the answer refused in the condensed case above; it passes here because the request is
  // plain.
  EXPECT_EQ(condensed_answer_check(pack, source, plain_request(source), {}, std::string("금요일에 보내요.")),
            ModelAnswer(std::string("금요일에 보내요.")));
  EXPECT_EQ(condensed_answer_check(pack, source, condensed_request(source), {}, std::string("금요일에 3상자 보내요.")),
            ModelAnswer(std::string("금요일에 3상자 보내요.")));
}

// A cloud model that answers by the job's source text and records what it was asked.
class FakeCloudModel final : public CloudModel {
 public:
  std::map<std::string, Result<CloudAnswer>> answers;
  std::vector<std::string> asked;
  std::vector<std::int32_t> tokens;

  // Looks the answer up by the first message's text, so a request needs at least one message.
  // Sources without a prepared answer get a numbered one, "Refined answer 1." for the first call,
  // which differs from the default translation "current" and so is not dropped as unchanged.
  Result<CloudAnswer> generate(std::string_view, std::span<const translate::ChatMessage> request,
                               std::int32_t max_tokens) override {
    asked.push_back(request.front().text);
    tokens.push_back(max_tokens);
    if (auto it = answers.find(request.front().text); it != answers.end()) return it->second;
    return CloudAnswer{.text = "Refined answer " + std::to_string(asked.size()) + "."};
  }
};

class RefineTest : public EventsTest {
 protected:
  RefineTest() {
    auto [tx, rx] = base::unbounded_channel<RefineRequest>();
    jobs_out = std::move(tx);
    jobs_in = std::move(rx);
  }

  // Ids follow queue order from 1, so a published id tells the job's position. The source goes
  // into both the line and the message, which is how FakeCloudModel finds its answer. The request
  // time is read from the manual clock, so advancing the clock afterwards gives the job an age.
  void queue(std::string source, std::string translation = "current") {
    ASSERT_TRUE(jobs_out.send(RefineRequest{
        .line = {.id = next_id++,
                 .source = source,
                 .target = std::move(translation),
                 .via = LineVia::Cloud,
                 .glossary = {{.name = "민수", .rendering = "Minsoo"}, {.name = "서울", .rendering = "Seoul"}}},
        .messages = plain_request(source),
        .requested_at = clock.now()}));
  }

  // Runs the body on this thread until the queued jobs are done (every sender is gone by then).
  void run() {
    // Has to come before the body: with a sender still open, recv would wait for more jobs and the
    // test would hang.
    jobs_out.reset();
    refine_thread_body({.pack = *translate::pack_by_code("ko-en"),
                        .jobs_in = std::move(jobs_in),
                        .events = events,
                        .jobs = jobs,
                        .cloud = cloud,
                        .model = "cloud-model",
                        .clock = &clock});
  }

  std::vector<std::uint64_t> published_ids() const {
    std::vector<std::uint64_t> ids;
    for (const auto& line : jobs->published) ids.push_back(line.line.id);
    return ids;
  }

  base::ManualClock clock;
  std::shared_ptr<FakeCloudModel> cloud = std::make_shared<FakeCloudModel>();
  base::Sender<RefineRequest> jobs_out;
  base::Receiver<RefineRequest> jobs_in;
  std::uint64_t next_id = 1;
};

// The first recv takes job 1 and the try_recv loop reads the other four. Jobs 1, 2 and 3 are
// popped as 3, 4 and 5 arrive, which leaves 4 and 5 in that order.
TEST_F(RefineTest, OfFiveQueuedJobsOnlyTheNewestTwoAreAskedFor) {
  for (const char* source : {"하나", "둘", "셋", "넷", "다섯"}) queue(source);
  run();
  EXPECT_EQ(cloud->asked, (std::vector<std::string>{"넷", "다섯"}));
  EXPECT_EQ(cloud->tokens, (std::vector<std::int32_t>{300, 300}));
  EXPECT_EQ(published_ids(), (std::vector<std::uint64_t>{4, 5}));
}

TEST_F(RefineTest, TheRefinedLineCarriesItsChecksAndAge) {
  queue("민수가 3시에 와요");
  cloud->answers["민수가 3시에 와요"] = CloudAnswer{.text = "Minsu comes to Seoul at 4."};
  // Advanced after queueing, so the 1500 ms lie between the request and the clock reading in
  // refine. The result, 1.5 seconds, is exact as a float, which allows the plain equality check
  // below.
  clock.advance(std::chrono::milliseconds(1500));
  run();
  ASSERT_EQ(jobs->published.size(), 1u);
  const auto& refined = jobs->published[0];
  EXPECT_EQ(refined.line.id, 1u);
  EXPECT_EQ(refined.line.source, "민수가 3시에 와요");
  EXPECT_EQ(refined.line.target, "Minsu comes to Seoul at 4.");
  EXPECT_EQ(refined.line.via, LineVia::Refined);
  EXPECT_FALSE(refined.line.numbers.empty()) << "the lost 3 is reported";
  EXPECT_EQ(refined.line.glossary, (std::vector<TermMention>{{.name = "민수", .rendering = "Minsoo"}}))
      << "only the rendering still missing is kept";
  EXPECT_EQ(refined.refine_seconds, 1.5f);
}

// Each case leaves refine by a different early return: no answer, an answer without text, text
// equal to the current translation, and text the ko-en pack's script test rejects.
TEST_F(RefineTest, UselessAnswersChangeNothing) {
  struct Case {
    const char* name;
    Result<CloudAnswer> answer;
  };
  const Case cases[] = {
      {"an error", fail(ErrorKind::Unavailable, "HTTP 503")},
      {"not plain text", CloudAnswer{}},
      {"the same text", CloudAnswer{.text = "current"}},
      {"not in the target script", CloudAnswer{.text = "안녕하세요"}},
  };
  for (const auto& c : cases) {
    // run closes the sender and moves the receiver away, so every case needs a new channel.
    auto [tx, rx] = base::unbounded_channel<RefineRequest>();
    jobs_out = std::move(tx);
    jobs_in = std::move(rx);
    cloud->answers["원문"] = c.answer;
    queue("원문", "current");
    run();
    EXPECT_TRUE(jobs->published.empty()) << c.name;
  }
  // A dropped refinement sends no NotRetranslated, unlike a refused retranslation.
  EXPECT_TRUE(sent().empty());
}

// Both jobs are in one batch. Publishing the first returns false, so the body returns before the
// model is asked about the second.
TEST_F(RefineTest, AnUndeliveredLineEndsTheThreadAndDropsTheRestOfTheBatch) {
  queue("하나");
  queue("둘");
  jobs->deliver = false;
  run();
  EXPECT_EQ(cloud->asked, std::vector<std::string>{"하나"});
}

}  // namespace
}  // namespace tavro::engine
