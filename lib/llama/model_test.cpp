// The in-process model on the real llama.cpp build, with the tiny generated model.
#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/files.h"
#include "base/stop_flag.h"
#include "base/text.h"
#include "llama/in_process.h"
#include "llama/library.h"
#include "llama/model_load.h"
#include "llama/testing/llama_inside.h"
#include "test_paths.h"
#include "translate/config/request_flag.h"
#include "translate/in_process/in_process.h"

namespace tavro::llama {
namespace {

using ModelInside = testing::LlamaInside;

using translate::ChatMessage;
using translate::ChatRole;
using translate::TranslationError;

const std::filesystem::path kModelLlamaDir = TAVRO_LLAMA_DIR;
const std::filesystem::path kModel = std::filesystem::path(TAVRO_LLAMA_FIXTURES) / "tiny-llama.gguf";
const std::filesystem::path kAdapter = std::filesystem::path(TAVRO_LLAMA_FIXTURES) / "tiny-llama-lora.gguf";

// Reads at most 64 MiB (64 times 2^20 bytes). A failed read marks the test as failed but returns
// an empty vector, because a function with a result cannot use the ASSERT macros; the test goes on
// with no bytes.
std::vector<std::uint8_t> model_bytes_of(const std::filesystem::path& path) {
  auto text = base::read_file(path, 64 << 20);
  EXPECT_TRUE(text.has_value());
  return text ? std::vector<std::uint8_t>(text->begin(), text->end()) : std::vector<std::uint8_t>();
}

LoadOptions options() {
  LoadOptions options;
  options.model_path = kModel;
  options.folder = kModelLlamaDir;
  // No layers on the GPU also switches off both room checks in llama_model_load, so the results do
  // not depend on the machine's free GPU memory.
  options.gpu_layers = 0;
  options.threads = 1;  // one compute thread is all these tests need
  options.context_length = 2048;
  return options;
}

class RealModel : public ::testing::Test {
 protected:
  std::unique_ptr<InProcessModel> load(std::optional<std::span<const std::uint8_t>> memory = std::nullopt) {
    auto model = llama_model_load(options(), memory, no_stop);
    // The streamed text is evaluated only when the check fails, so error() is not called on a
    // loaded model.
    EXPECT_TRUE(model.has_value()) << model.error().display();
    return model ? std::move(*model) : nullptr;
  }

  // answer: the model's answer to `messages`, which must not fail.
  static std::string answer(InProcessModel& model, const std::vector<ChatMessage>& messages, std::int32_t max = 24,
                            const translate::PieceCallback& on_piece = {}) {
    auto generated = model.generate(messages, max, on_piece, {});
    EXPECT_TRUE(generated.has_value()) << generated.error().display();
    if (!generated || !*generated) return "<none>";
    return **generated;
  }

  base::StopFlag no_stop{false};
  const std::vector<ChatMessage> chat{{"Translate into Korean.", ChatRole::System}, {"Good morning", ChatRole::User}};
};

// Follows the prompt cache through three requests on one model: the first finds nothing to reuse,
// the same chat again reuses all but one token, and a longer chat reuses the shared beginning.
TEST_F(RealModel, SameChatTwiceGivesTheSameAnswerFromTheCache) {
  auto model = load();
  ASSERT_TRUE(model);
  const std::string first = answer(*model, chat);
  EXPECT_FALSE(first.empty());
  const InProcessModel::RequestStats cold = ModelInside::last_request(*model);
  EXPECT_EQ(cold.reused_tokens, 0u);

  EXPECT_EQ(answer(*model, chat), first);
  const InProcessModel::RequestStats warm = ModelInside::last_request(*model);
  EXPECT_EQ(warm.prompt_tokens, cold.prompt_tokens);
  // The last token has to be decoded even when the whole prompt is known, because the choice of
  // the next token needs fresh scores from it.
  EXPECT_EQ(warm.reused_tokens, warm.prompt_tokens - 1);  // only the last prompt token is decoded again

  // A follow-up turn reuses the shared start and decodes only the new tail.
  std::vector<ChatMessage> follow_up = chat;
  follow_up.push_back({first, ChatRole::Assistant});
  follow_up.push_back({"And good night", ChatRole::User});
  answer(*model, follow_up);
  // A lower bound, since tokens of the first answer may be reused too. The check after it makes
  // sure that something new was decoded.
  EXPECT_GE(ModelInside::last_request(*model).reused_tokens, cold.prompt_tokens - 1);
  EXPECT_LT(ModelInside::last_request(*model).reused_tokens, ModelInside::last_request(*model).prompt_tokens);
  EXPECT_TRUE(model->speed().has_value());
  EXPECT_GT(*model->speed(), 0.0f);
}

// The same bytes take the two load paths: shim_model_from_file and, as a whole model in memory,
// shim_model_from_memory. Equal answers show that both give the same model.
TEST_F(RealModel, FromMemoryEqualsFromFile) {
  const std::vector<std::uint8_t> bytes = model_bytes_of(kModel);
  auto from_file = load();
  auto from_memory = load(std::span<const std::uint8_t>(bytes));
  ASSERT_TRUE(from_file && from_memory);
  EXPECT_EQ(answer(*from_memory, chat), answer(*from_file, chat));
}

// The adapter's bytes are recognised as such and applied to the model file in the options, so both
// models share one base. The different answers prove that the adapter has an effect; without that,
// the switching below would prove nothing.
TEST_F(RealModel, AdapterOnAndOff) {
  const std::vector<std::uint8_t> adapter = model_bytes_of(kAdapter);
  auto plain = load();
  auto adapted = load(std::span<const std::uint8_t>(adapter));
  ASSERT_TRUE(plain && adapted);
  const std::string without = answer(*plain, chat);
  const std::string with = answer(*adapted, chat);
  EXPECT_NE(with, without);

  // The flag belongs to this thread and is read for the request made on it: 1 runs the adapted
  // model without its adapter. It must be put back to 0, or the last request of this test would
  // run without the adapter as well.
  translate::thread_request_flag_set(1);
  const std::string switched_off = answer(*adapted, chat);
  translate::thread_request_flag_set(0);
  EXPECT_EQ(switched_off, without);
  EXPECT_EQ(ModelInside::last_request(*adapted).reused_tokens, 0u);  // the switch emptied the cache
  // Switching on again restores the adapted answer, so nothing computed without the adapter was
  // carried over.
  EXPECT_EQ(answer(*adapted, chat), with);
}

TEST_F(RealModel, CharacterSplitAcrossPiecesArrivesWhole) {
  // The tiny model answers every chat with "€" written as its three byte tokens.
  auto model = load();
  ASSERT_TRUE(model);
  std::vector<std::string> pieces;
  // The character's bytes are E2 82 AC. After E2, and again after E2 82, the tail is an unfinished
  // character and streamable_end holds it back; with AC it is complete and all three bytes go out
  // as one piece.
  const std::string text = answer(*model, chat, 8, [&](std::string_view piece) { pieces.emplace_back(piece); });
  // Must stop the test when it fails, as the next lines read the first two pieces.
  ASSERT_GE(pieces.size(), 2u);
  EXPECT_EQ(pieces[0], "");  // no prefill
  EXPECT_EQ(pieces[1], "\xE2\x82\xAC");
  for (const std::string& piece : pieces) EXPECT_TRUE(base::is_valid_utf8(piece)) << piece;
  EXPECT_TRUE(text.starts_with("\xE2\x82\xAC"));
}

// Two promises fix the order between the threads. The first real piece wakes the aborter, and the
// callback then holds the generation until abort() has returned. So the abort always falls inside
// a running request, however fast the model is.
TEST_F(RealModel, AbortStopsARunningGeneration) {
  auto model = load();
  ASSERT_TRUE(model);
  std::promise<void> piece_seen;
  std::promise<void> aborted;
  std::thread aborter([&] {
    piece_seen.get_future().wait();
    model->abort();
    aborted.set_value();
  });
  bool first = true;
  auto generated = model->generate(chat, 1000,
                                   [&](std::string_view piece) {
                                     // The first piece is the empty prefill and does not count.
                                     // `first` also keeps set_value to one call, since a second on
                                     // the same promise throws.
                                     if (piece.empty() || !first) return;
                                     first = false;
                                     piece_seen.set_value();
                                     aborted.get_future().wait();
                                   },
                                   {});
  // Joined before the assertions: a failed ASSERT returns at once, and destroying a thread that is
  // still joinable ends the program.
  aborter.join();
  ASSERT_FALSE(generated.has_value());
  EXPECT_EQ(generated.error(), TranslationError::stopped());

  // The abort was for that request only; the next one starts afresh and runs.
  EXPECT_FALSE(answer(*model, chat).empty());
}

// One request is held inside its callback while a second one queues for the same model. The abort
// is given while both are pending and must stop both, not just the running one.
TEST_F(RealModel, AbortGivenWhileARequestWaitsStopsItToo) {
  auto model = load();
  ASSERT_TRUE(model);
  std::promise<void> running;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  bool first = true;
  auto blocker = std::async(std::launch::async, [&] {
    return model->generate(chat, 1000,
                           [&](std::string_view piece) {
                             if (piece.empty() || !first) return;
                             first = false;
                             running.set_value();
                             // Keeps the model busy until the test releases it; otherwise the
                             // second request might never have to wait.
                             released.wait();
                           },
                           {});
  });
  running.get_future().wait();
  // Started only after the blocker has delivered a piece, so it is certain which of the two runs
  // and which waits. The loop below then holds the test until the request is really in the queue.
  auto waiter = std::async(std::launch::async, [&] { return model->generate(chat, 24, {}, {}); });
  while (model->waiting_requests() == 0) std::this_thread::yield();

  // Given before the release. In the other order the blocker could finish and the waiter begin,
  // and the abort would no longer meet a waiting request.
  model->abort();
  release.set_value();
  auto blocked = blocker.get();
  auto waited = waiter.get();
  ASSERT_FALSE(blocked.has_value());
  EXPECT_EQ(blocked.error(), TranslationError::stopped());
  ASSERT_FALSE(waited.has_value());
  EXPECT_EQ(waited.error(), TranslationError::stopped());
  EXPECT_FALSE(answer(*model, chat).empty());  // a request after the abort runs normally
}

TEST_F(RealModel, StopTestEndsWithoutAnswer) {
  auto model = load();
  ASSERT_TRUE(model);
  int asked = 0;
  // False for the first five questions and true from the sixth. Ending this way is a success with
  // an empty answer, unlike abort(), which gives the Stopped error.
  auto generated = model->generate(chat, 100, {}, [&] { return ++asked > 5; });
  ASSERT_TRUE(generated.has_value());
  EXPECT_FALSE(generated->has_value());
}

TEST_F(RealModel, LoadFailuresAreClearAndLeaveNothingLoaded) {
  // Compared with the count at the start rather than with 0, so a model alive elsewhere in the
  // process does not disturb the test.
  const std::uint64_t live_before = ModelInside::live_count(live_models());
  const std::vector<std::uint8_t> garbage = {'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'd', 'e', 'l'};
  const std::vector<std::uint8_t> vocabulary = model_bytes_of(TAVRO_LLAMA_VOCAB);  // a GGUF without weights
  // Raised before the load begins, so the null model that comes back is reported as Stopped and
  // not as a file that cannot be loaded.
  base::StopFlag stopped{true};
  LoadOptions missing = options();
  missing.model_path = std::filesystem::path(TAVRO_LLAMA_FIXTURES) / "no-such-model.gguf";
  LoadOptions unmarked = options();
  unmarked.model_path = std::filesystem::path(TAVRO_LLAMA_FIXTURES) / "tiny-llama-plain.gguf";

  // The spans and the stop pointer refer to the variables above, which must live as long as the
  // table.
  struct Case {
    const char* name;
    LoadOptions options;
    std::optional<std::span<const std::uint8_t>> memory;
    const base::StopFlag* stop;
    TranslationError error;
  };
  // The cases fail at different stages. An empty buffer still counts as given memory, so the file
  // is not loaded in its place. The vocabulary passes the GGUF test but yields no model. The
  // unmarked model gets furthest: model and context exist when the marker lookup fails, so this
  // case shows that a loaded model is freed and its count taken back.
  const Case cases[] = {
      {"not a GGUF in memory", options(), std::span<const std::uint8_t>(garbage), &no_stop,
       TranslationError::server("the model in memory is not a GGUF")},
      {"an empty buffer", options(), std::span<const std::uint8_t>(), &no_stop,
       TranslationError::server("the model in memory is not a GGUF")},
      {"a GGUF without weights in memory", options(), std::span<const std::uint8_t>(vocabulary), &no_stop,
       TranslationError::server("cannot load the model in memory")},
      {"no model file", missing, std::nullopt, &no_stop,
       TranslationError::server("cannot load " + missing.model_path.string())},
      {"stopped before it began", options(), std::nullopt, &stopped, TranslationError::stopped()},
      {"a vocabulary without the chat markers", unmarked, std::nullopt, &no_stop,
       TranslationError::server("the model has no <|channel> token")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto model = llama_model_load(c.options, c.memory, *c.stop);
    ASSERT_FALSE(model.has_value());
    EXPECT_EQ(model.error(), c.error);
    EXPECT_EQ(ModelInside::live_count(live_models()),
              live_before);  // a model loaded before the failure was freed again
  }
}

TEST_F(RealModel, LiveCountFollowsTheModels) {
  const std::uint64_t before = ModelInside::live_count(live_models());
  auto model = load();
  ASSERT_TRUE(model);
  EXPECT_EQ(ModelInside::live_count(live_models()), before + 1);
  // A wait of zero seconds only asks: with a model alive the answer is no.
  EXPECT_FALSE(live_models().wait_idle(std::chrono::seconds(0)));
  // Destroying the model destroys its backend, whose ticket lowers the count after the model
  // itself is freed.
  model.reset();
  EXPECT_EQ(ModelInside::live_count(live_models()), before);
  // The process-wide wait can succeed only if no other model was alive before this test.
  if (before == 0) {
    EXPECT_TRUE(in_process_wait_idle(std::chrono::seconds(0)));
  }
}

TEST(InProcessOpen, OpensThroughTheInstalledOpener) {
  install_in_process_runner();
  auto opener = translate::in_process_runtime().opener();
  ASSERT_TRUE(opener.has_value());
  translate::EngineConfig config;
  // load_options_from takes only the parent of this path, which names the llama.cpp folder.
  config.server_path = kModelLlamaDir / "llama-server";
  config.model_path = kModel;
  config.gpu_layers = 0;
  config.threads = 1;  // one compute thread is all this test needs
  config.context_size = 1024;
  base::StopFlag stop{false};
  auto model = (*opener)(config, std::nullopt, stop);
  ASSERT_TRUE(model.has_value()) << model.error().display();
  // The chat ends with an assistant message, the start of an answer that the model continues. The
  // result has to include that start, so it begins with "Well,".
  const std::vector<ChatMessage> chat{{"Hi", ChatRole::User}, {"Well,", ChatRole::Assistant}};
  auto generated = (*model)->generate(chat, 8, {}, {});
  ASSERT_TRUE(generated.has_value() && generated->has_value());
  EXPECT_TRUE((*generated)->starts_with("Well,"));

  // The loaded folder stays the process's llama.cpp.
  config.server_path = std::filesystem::path(TAVRO_LLAMA_FIXTURES) / "llama-server";
  // This folder exists but is not the loaded one. The refusal comes from comparing paths, before
  // any attempt to bind, and the message names the folder in use.
  auto elsewhere = llama_library_load(true, config.server_path.parent_path());
  ASSERT_FALSE(elsewhere.has_value());
  EXPECT_EQ(elsewhere.error(), TranslationError::server("llama.cpp is already loaded from " + kModelLlamaDir.string()));
}

}  // namespace
}  // namespace tavro::llama
