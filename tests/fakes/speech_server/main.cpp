// A fake of the NeMo speech server, for the Nemotron tests. The tests start it exactly as the product starts the
// real server:
//
//   nemo-speech serve --asr-model MODEL --host 127.0.0.1 --port PORT --no-ui --gpu GPU
//
// with the access key in NEMO_SPEECH_HTTP_API_KEY. It answers GET /ready, checks the bearer key and the multipart
// body of POST /v1/audio/transcriptions byte for byte (a mismatch is answered 400 with the reason), and serves the
// realtime websocket /v1/audio/transcriptions/realtime. MODEL holds a JSON object of switches (any other content
// means the defaults):
//
//   "not_ready_answers": n     /ready answers 503 to its first n questions
//   "never_ready": true        /ready always answers 503
//   "exit_after_ms": n         exits with "exit_code" (3) n ms after the start (0: before listening)
//   "exit_after_ready": true   exits with "exit_code" once it has answered /ready with 200
//   "stderr_bad_utf8": true    writes a line that is not UTF-8 first
//   "stderr_filler_bytes": n   then about n bytes of filler lines
//   "stderr_lines": n          then "line 1" ... "line n"
//   "print_key": true          then "key is {key}"
//   "listener_elsewhere": true a forked second process holds the port and serves it; this one only waits
//   "record": path             appends one JSON line for each thing it saw (see record())
//   "http_status": n, "http_reply": {...}, "http_delay_ms": n   how transcriptions are answered
//   "realtime": {"refuse": true, "deltas": false, "noise": true, "early_completed": true,
//                "on_commit": "completed" | "error" | "error_bare" | "silent" | "close", "completed": {...}}
//
// SIGPIPE keeps its default action, as in a real server: writing to a standard error that nobody reads any more
// ends the fake (its sockets never raise it: Asio sends with MSG_NOSIGNAL).
//
// Default answers: a transcription gives the words "http" (start 0, confidence 0.9) and the number of samples
// (start 0.25, no confidence); each audio message on the websocket gives a delta "{samples} "; a commit gives a
// completed event with the transcript "realtime {samples}" and the words "realtime" (0, 0.8) and "{samples}" (0.1).
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using json = nlohmann::json;

constexpr std::string_view kTranscriptions = "/v1/audio/transcriptions";
constexpr std::string_view kRealtime = "/v1/audio/transcriptions/realtime";

struct Config {
  int not_ready_answers = 0;
  bool exit_after_ready = false;
  bool never_ready = false;
  std::optional<int> exit_after_ms;
  int exit_code = 3;
  bool stderr_bad_utf8 = false;
  int stderr_filler_bytes = 0;
  int stderr_lines = 0;
  bool print_key = false;
  bool listener_elsewhere = false;
  std::string record;
  int http_status = 200;
  std::optional<json> http_reply;
  int http_delay_ms = 0;
  bool realtime_refuse = false;
  bool realtime_deltas = true;
  bool realtime_noise = false;
  bool realtime_early_completed = false;
  std::string realtime_on_commit = "completed";
  std::optional<json> realtime_completed;
};

Config config;
std::string key;
std::mutex record_mutex;
std::atomic<int> connections{0};
std::atomic<int> ready_questions{0};
std::atomic<bool> exit_now{false};

// record: one JSON line in the record file, written and closed before the fake answers, so that a test that got
// the answer finds the line.
void record(const json& line) {
  if (config.record.empty()) return;
  std::lock_guard lock(record_mutex);
  std::ofstream out(config.record, std::ios::app);
  out << line.dump() << '\n';
}

Config read_config(const std::string& path) {
  Config c;
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  json doc = json::parse(text.str(), nullptr, false);
  if (!doc.is_object()) return c;
  c.not_ready_answers = doc.value("not_ready_answers", 0);
  c.exit_after_ready = doc.value("exit_after_ready", false);
  c.never_ready = doc.value("never_ready", false);
  if (doc.contains("exit_after_ms")) c.exit_after_ms = doc["exit_after_ms"].get<int>();
  c.exit_code = doc.value("exit_code", 3);
  c.stderr_bad_utf8 = doc.value("stderr_bad_utf8", false);
  c.stderr_filler_bytes = doc.value("stderr_filler_bytes", 0);
  c.stderr_lines = doc.value("stderr_lines", 0);
  c.print_key = doc.value("print_key", false);
  c.listener_elsewhere = doc.value("listener_elsewhere", false);
  c.record = doc.value("record", std::string());
  c.http_status = doc.value("http_status", 200);
  if (doc.contains("http_reply")) c.http_reply = doc["http_reply"];
  c.http_delay_ms = doc.value("http_delay_ms", 0);
  if (doc.contains("realtime")) {
    const json& r = doc["realtime"];
    c.realtime_refuse = r.value("refuse", false);
    c.realtime_deltas = r.value("deltas", true);
    c.realtime_noise = r.value("noise", false);
    c.realtime_early_completed = r.value("early_completed", false);
    c.realtime_on_commit = r.value("on_commit", std::string("completed"));
    if (r.contains("completed")) c.realtime_completed = r["completed"];
  }
  return c;
}

void write_stderr(std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(2, text.data(), text.size());
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::uint32_t u32_at(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}

std::uint16_t u16_at(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

std::int16_t sample_at(std::string_view pcm, std::size_t i) { return static_cast<std::int16_t>(u16_at(pcm, 2 * i)); }

// The samples of a WAV file exactly as the product writes it; an error text when it is anything else.
std::optional<std::string> check_wav(std::string_view wav) {
  if (wav.size() < 44) return "the file is shorter than a WAV header";
  if (wav.substr(0, 4) != "RIFF" || wav.substr(8, 4) != "WAVE" || wav.substr(12, 4) != "fmt " ||
      wav.substr(36, 4) != "data") {
    return "the WAV chunk names are wrong";
  }
  const std::uint32_t data = u32_at(wav, 40);
  if (data != wav.size() - 44) return "the WAV data size is wrong";
  if (u32_at(wav, 4) != 36 + data) return "the RIFF size is wrong";
  if (u32_at(wav, 16) != 16 || u16_at(wav, 20) != 1 || u16_at(wav, 22) != 1 || u32_at(wav, 24) != 16000 ||
      u32_at(wav, 28) != 32000 || u16_at(wav, 32) != 2 || u16_at(wav, 34) != 16) {
    return "the WAV format is not 16-bit mono PCM at 16 kHz";
  }
  return std::nullopt;
}

struct Upload {
  std::string boundary;
  std::string language;
  std::string wav;
};

// Takes the multipart body apart and puts it together again as the protocol has it: the body must be exactly that.
std::optional<std::string> parse_upload(const std::string& content_type, const std::string& body, Upload& upload) {
  constexpr std::string_view prefix = "multipart/form-data; boundary=";
  if (!content_type.starts_with(prefix)) return "the content type is not multipart/form-data with a boundary";
  upload.boundary = content_type.substr(prefix.size());
  if (upload.boundary.empty()) return "the boundary is empty";
  const std::string delimiter = "--" + upload.boundary + "\r\n";
  const std::string head = delimiter +
                           "Content-Disposition: form-data; name=\"response_format\"\r\n\r\nverbose_json\r\n" +
                           delimiter + "Content-Disposition: form-data; name=\"language\"\r\n\r\n";
  if (!body.starts_with(head)) return "the first parts are not response_format and language";
  const std::size_t language_end = body.find("\r\n" + delimiter, head.size());
  if (language_end == std::string::npos) return "the language part does not end";
  upload.language = body.substr(head.size(), language_end - head.size());
  const std::string file_head = "\r\n" + delimiter +
                                "Content-Disposition: form-data; name=\"file\"; filename=\"audio.wav\"\r\n"
                                "Content-Type: audio/wav\r\n\r\n";
  if (body.compare(language_end, file_head.size(), file_head) != 0) return "the file part's headers are wrong";
  const std::string tail = "\r\n--" + upload.boundary + "--\r\n";
  const std::size_t wav_at = language_end + file_head.size();
  if (body.size() < wav_at + tail.size() || !body.ends_with(tail)) return "the closing delimiter is wrong";
  upload.wav = body.substr(wav_at, body.size() - wav_at - tail.size());
  if (upload.wav.find(upload.boundary) != std::string::npos ||
      upload.language.find(upload.boundary) != std::string::npos) {
    return "the boundary occurs in the content";
  }
  const std::string rebuilt = head + upload.language + file_head + upload.wav + tail;
  if (rebuilt != body) return "the body differs from the expected bytes";
  return check_wav(upload.wav);
}

http::response<http::string_body> answer(const http::request<http::string_body>& request, unsigned status,
                                         std::string body, std::string_view content_type = "text/plain") {
  http::response<http::string_body> response{static_cast<http::status>(status), request.version()};
  response.set(http::field::content_type, content_type);
  response.keep_alive(false);
  response.body() = std::move(body);
  response.prepare_payload();
  return response;
}

bool authorized(const http::request<http::string_body>& request) {
  return request[http::field::authorization] == "Bearer " + key;
}

http::response<http::string_body> handle_http(const http::request<http::string_body>& request) {
  const std::string target(request.target());
  if (target == "/ready" && request.method() == http::verb::get) {
    const bool ready = !config.never_ready && ++ready_questions > config.not_ready_answers;
    if (ready && config.exit_after_ready) exit_now = true;
    record({{"kind", "ready"}, {"authorization", !request[http::field::authorization].empty()}, {"ready", ready}});
    return answer(request, ready ? 200 : 503, ready ? "ready" : "loading");
  }
  if (target != kTranscriptions || request.method() != http::verb::post) {
    record({{"kind", "unknown"}, {"target", target}});
    return answer(request, 404, "not found");
  }
  if (!authorized(request)) {
    record({{"kind", "http"}, {"ok", false}, {"reason", "unauthorized"}});
    return answer(request, 401, "unauthorized");
  }
  Upload upload;
  if (auto wrong = parse_upload(std::string(request[http::field::content_type]), request.body(), upload)) {
    record({{"kind", "http"}, {"ok", false}, {"reason", *wrong}});
    return answer(request, 400, *wrong);
  }
  const std::string_view pcm = std::string_view(upload.wav).substr(44);
  const std::size_t samples = pcm.size() / 2;
  record({{"kind", "http"},
          {"ok", true},
          {"samples", samples},
          {"language", upload.language},
          {"boundary", upload.boundary},
          {"first", samples > 0 ? sample_at(pcm, 0) : 0},
          {"last", samples > 0 ? sample_at(pcm, samples - 1) : 0}});
  if (config.http_delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(config.http_delay_ms));
  json reply = config.http_reply
                   ? *config.http_reply
                   : json{{"text", "http " + std::to_string(samples)},
                          {"words",
                           {{{"word", "http"}, {"start", 0.0}, {"confidence", 0.9}},
                            {{"word", std::to_string(samples)}, {"start", 0.25}, {"confidence", nullptr}}}}};
  return answer(request, static_cast<unsigned>(config.http_status), reply.dump(), "application/json");
}

void send_text(websocket::stream<tcp::socket>& ws, const json& event) {
  ws.text(true);
  ws.write(net::buffer(event.dump()));
}

json completed_event(std::size_t total) {
  json event = config.realtime_completed ? *config.realtime_completed
                                         : json{{"transcript", "realtime " + std::to_string(total)},
                                                {"words",
                                                 {{{"word", "realtime"}, {"start", 0.0}, {"confidence", 0.8}},
                                                  {{"word", std::to_string(total)}, {"start", 0.1}}}}};
  if (!event.contains("type")) event["type"] = "conversation.item.input_audio_transcription.completed";
  return event;
}

void handle_realtime(tcp::socket socket, http::request<http::string_body> request) {
  const int id = ++connections;
  if (!authorized(request) || request.target() != kRealtime || config.realtime_refuse) {
    const unsigned status = !authorized(request) ? 401 : request.target() != kRealtime ? 404 : 403;
    record({{"kind", "ws_refused"}, {"conn", id}, {"status", status}});
    beast::error_code ignored;
    auto response = answer(request, status, "no");
    http::write(socket, response, ignored);
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    return;
  }
  websocket::stream<tcp::socket> ws(std::move(socket));
  beast::error_code error;
  ws.accept(request, error);
  if (error) return;
  record({{"kind", "ws_open"}, {"conn", id}});
  std::size_t total = 0;
  bool early_sent = false;
  try {
    for (;;) {
      beast::flat_buffer buffer;
      ws.read(buffer, error);
      if (error) {
        record({{"kind", "ws_end"}, {"conn", id}, {"closed", error == websocket::error::closed}});
        return;
      }
      const std::string data = beast::buffers_to_string(buffer.data());
      if (!ws.got_text()) {
        const std::size_t samples = data.size() / 2;
        total += samples;
        record({{"kind", "ws_audio"},
                {"conn", id},
                {"samples", samples},
                {"first", samples > 0 ? sample_at(data, 0) : 0},
                {"last", samples > 0 ? sample_at(data, samples - 1) : 0}});
        if (config.realtime_noise) {
          ws.text(true);
          ws.write(net::buffer(std::string("not an event")));
          ws.binary(true);
          ws.write(net::buffer(std::string("\x01\x02", 2)));
          ws.ping({});
          send_text(ws, {{"type", "session.updated"}});
          // Only the exact type "error" is a failure, and only a type ending "transcription.delta" a delta.
          send_text(ws, {{"type", "session.error"}, {"message", "not a failure"}});
          send_text(ws, {{"type", "transcription.delta.done"}, {"delta", "not a delta "}});
        }
        if (config.realtime_deltas) {
          send_text(ws, {{"type", "conversation.item.input_audio_transcription.delta"},
                         {"delta", std::to_string(samples) + " "}});
        }
        if (config.realtime_early_completed && !early_sent) {
          early_sent = true;
          send_text(ws, {{"type", "conversation.item.input_audio_transcription.completed"}, {"transcript", "early"}});
        }
        continue;
      }
      record({{"kind", "ws_text"}, {"conn", id}, {"text", data}});
      const json message = json::parse(data, nullptr, false);
      if (!message.is_object() || message.value("type", std::string()) != "input_audio_buffer.commit") continue;
      const std::string& on_commit = config.realtime_on_commit;
      if (on_commit == "completed") {
        send_text(ws, completed_event(total));
      } else if (on_commit == "error") {
        send_text(ws, {{"type", "error"}, {"message", "the model failed"}});
      } else if (on_commit == "error_bare") {
        send_text(ws, {{"type", "error"}});
      } else if (on_commit == "close") {
        ws.close(websocket::close_code::normal, error);
        record({{"kind", "ws_end"}, {"conn", id}, {"closed", true}});
        return;
      }
    }
  } catch (const std::exception&) {
    record({{"kind", "ws_end"}, {"conn", id}, {"closed", false}});
  }
}

void serve_connection(tcp::socket socket) {
  beast::flat_buffer buffer;
  http::request_parser<http::string_body> parser;
  parser.body_limit(512 * 1024 * 1024);
  beast::error_code error;
  http::read(socket, buffer, parser, error);
  if (error) return;
  http::request<http::string_body> request = parser.release();
  if (websocket::is_upgrade(request)) {
    handle_realtime(std::move(socket), std::move(request));
    return;
  }
  auto response = handle_http(request);
  http::write(socket, response, error);
  socket.shutdown(tcp::socket::shutdown_both, error);
  if (exit_now) std::_Exit(config.exit_code);
}

int usage(const std::string& why) {
  std::cerr << "fake speech server: " << why << '\n';
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() != 10 || args[0] != "serve" || args[1] != "--asr-model" || args[3] != "--host" ||
      args[5] != "--port" || args[7] != "--no-ui" || args[8] != "--gpu") {
    return usage("unexpected arguments");
  }
  const char* key_value = std::getenv("NEMO_SPEECH_HTTP_API_KEY");
  if (key_value == nullptr || *key_value == '\0') return usage("no key in NEMO_SPEECH_HTTP_API_KEY");
  key = key_value;
  config = read_config(args[2]);
  std::error_code cwd_error;
  record({{"kind", "start"},
          {"args", args},
          {"cwd", std::filesystem::current_path(cwd_error).string()},
          {"pid", ::getpid()}});

  if (config.stderr_bad_utf8) write_stderr("bad \xff\xfe line\n");
  for (int written = 0; written < config.stderr_filler_bytes; written += 100) {
    write_stderr(std::string(99, 'x') + "\n");
  }
  for (int i = 1; i <= config.stderr_lines; ++i) write_stderr("line " + std::to_string(i) + "\n");
  if (config.print_key) write_stderr("key is " + key + "\n");

  if (config.exit_after_ms) {
    if (*config.exit_after_ms == 0) std::_Exit(config.exit_code);
    std::thread([ms = *config.exit_after_ms] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      std::_Exit(config.exit_code);
    }).detach();
  }

  try {
    net::io_context io;
    const tcp::endpoint endpoint(net::ip::make_address(args[4]), static_cast<std::uint16_t>(std::stoi(args[6])));
    tcp::acceptor acceptor(io, endpoint, /*reuse_address=*/true);
    if (config.listener_elsewhere) {
      io.notify_fork(net::io_context::fork_prepare);
      const pid_t pid = ::fork();
      if (pid < 0) return usage("cannot fork");
      if (pid > 0) {
        io.notify_fork(net::io_context::fork_parent);
        acceptor.close();
        for (;;) ::pause();
      }
      io.notify_fork(net::io_context::fork_child);
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    }
    for (;;) {
      tcp::socket socket(io);
      acceptor.accept(socket);
      std::thread([s = std::move(socket)]() mutable { serve_connection(std::move(s)); }).detach();
    }
  } catch (const std::exception& e) {
    return usage(e.what());
  }
}
