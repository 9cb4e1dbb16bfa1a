// Generation speed of the in-process model against llama-server of the same llama.cpp build, on the same
// tiny model, prompt, thread count and token budget, measured in the same run. Both speeds are llama.cpp's
// own counts of generated tokens over the time spent evaluating them, so the ratio compares the two
// generation loops (greedy choice, piece streaming, the bridge) and not the prompt.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include "base/child.h"
#include "base/json.h"
#include "base/stderr_tail.h"
#include "base/stop_flag.h"
#include "llama/chat_prompt.h"
#include "llama/model_load.h"

namespace {

using tavro::translate::ChatMessage;
using tavro::translate::ChatRole;

const std::filesystem::path kLlamaDir = TAVRO_LLAMA_DIR;
const std::filesystem::path kModel = std::filesystem::path(TAVRO_LLAMA_FIXTURES) / "tiny-llama.gguf";
constexpr int kThreads = 4;
constexpr int kContext = 2048;
constexpr int kTokens = 256;

const std::vector<ChatMessage>& chat() {
  static const std::vector<ChatMessage> messages{{"Translate into Korean.", ChatRole::System},
                                                 {"The meeting starts at nine.", ChatRole::User}};
  return messages;
}

// The reference: llama-server on a free loopback port, stopped (killed) when the program ends.
class Server {
 public:
  bool start() {
    tavro::base::ChildOptions options;
    options.program = (kLlamaDir / "llama-server").string();
    options.args = {
        "-m", kModel.string(),          "--host", "127.0.0.1", "--port", "0", "-t", std::to_string(kThreads),
        "-c", std::to_string(kContext), "-np",    "1",         "-ngl",   "0"};
    options.stderr_mode = tavro::base::Stdio::Pipe;
    options.stdout_mode = tavro::base::Stdio::Null;
    auto child = tavro::base::start_child(options);
    if (!child) return false;
    child_ = std::move(*child);
    auto listening = std::make_shared<std::promise<std::string>>();
    auto told = std::make_shared<std::atomic<bool>>(false);
    tavro::base::StderrTailOptions tail;
    tail.thread_name = "tavro-bench-llama-server";
    tail.on_line = [listening, told](const std::string& line) {
      const std::string mark = "listening on http://127.0.0.1:";
      if (const auto at = line.find(mark); at != std::string::npos && !told->exchange(true)) {
        listening->set_value(line.substr(at + mark.size()));
      }
    };
    auto reader = tavro::base::start_stderr_tail(child_.take_stderr(), std::move(tail));
    if (!reader) return false;
    tail_ = std::move(*reader);
    auto port = listening->get_future();
    if (port.wait_for(std::chrono::seconds(60)) != std::future_status::ready) return false;
    base_ = "http://127.0.0.1:" + port.get();
    return true;
  }

  // predicted_per_second of one completion of the prompt; nullopt on any failure.
  std::optional<double> generate(const std::string& prompt) {
    nlohmann::json body = {{"prompt", prompt}, {"n_predict", kTokens}, {"temperature", 0}, {"cache_prompt", false}};
    const std::string request = tavro::base::dump_json(body);
    std::string response;
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return std::nullopt;
    const std::string url = base_ + "/completion";
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.c_str());
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t n, void* out) {
          static_cast<std::string*>(out)->append(data, size * n);
          return size * n;
        });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK) return std::nullopt;
    auto parsed = tavro::base::parse_json(response);
    if (!parsed) return std::nullopt;
    const auto timings = parsed->find("timings");
    if (timings == parsed->end() || !timings->contains("predicted_per_second")) return std::nullopt;
    return (*timings)["predicted_per_second"].get<double>();
  }

 private:
  tavro::base::Child child_;  // declared first: the reader stops before the server is killed
  tavro::base::StderrTail tail_;
  std::string base_;
};

void BM_GeneratedTokensPerSecond(benchmark::State& state) {
  static Server server;
  static const bool started = server.start();
  if (!started) {
    state.SkipWithError("llama-server did not start");
    return;
  }
  tavro::llama::LoadOptions options;
  options.model_path = kModel;
  options.folder = kLlamaDir;
  options.gpu_layers = 0;
  options.threads = kThreads;
  options.context_length = kContext;
  tavro::base::StopFlag no_stop{false};
  auto model = tavro::llama::llama_model_load(options, std::nullopt, no_stop);
  if (!model) {
    state.SkipWithError(model.error().display().c_str());
    return;
  }
  const std::string prompt = tavro::llama::chat_prompt_build(chat());

  double ours = 0;
  double reference = 0;
  for (auto _ : state) {
    auto answer =
        (*model)->generate(chat(), kTokens, [](std::string_view piece) { benchmark::DoNotOptimize(piece.data()); }, {});
    if (!answer || !*answer) {
      state.SkipWithError("the in-process model did not answer");
      return;
    }
    ours += (*model)->speed().value_or(0.0f);
    state.PauseTiming();
    const std::optional<double> served = server.generate(prompt);
    state.ResumeTiming();
    if (!served) {
      state.SkipWithError("llama-server did not answer");
      return;
    }
    reference += *served;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["in_process_tok_s"] = ours / n;
  state.counters["server_tok_s"] = reference / n;
  state.counters["ratio"] = reference > 0 ? ours / reference : 0;
}
BENCHMARK(BM_GeneratedTokensPerSecond)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
