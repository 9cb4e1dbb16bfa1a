// A stand-in for llama-server that the translation server tests start exactly as the program starts the real
// one. What it does comes from "fake.json" in the folder of the path it was started by (argv[0]), so each
// test gives it a folder of its own (a symlink to this program named llama-server, and the script, which is
// read again for each request):
//
//   {
//     "stderr": ["line", ...],        lines written to stderr first; "\xHH" in them writes the byte HH
//     "silent": true,                 then write nothing more and never listen
//     "exit_code": 1,                 then exit with this code instead of listening
//     "health_503": 2,                the first N "/health" requests get 503
//     "slots": [[...], ...],          successive "/slots" bodies (the last one repeats); default []
//     "slots_raw": "text",            "/slots" body as raw text instead
//     "slots_drop": true,             close "/slots" connections without an answer
//     "slots_status": 200,
//     "chat": {"status": 200, "body": {...} or "raw text", "delay_ms": 0},
//     "stream": {"status": 200, "lines": ["data: ...", ...], "crlf": false, "crash_after": N,
//                "hold_after": N},    after N lines, wait (at most 30 s) until a file "go" is in the folder
//     "devices": "text",              what "--list-devices" prints on stdout
//     "replies": [{"when": ["text", ...], "answers": ["first", "then", ...], "status": 200}, ...]
//                                     chat answers by prompt: the first reply all of whose "when" texts
//                                     occur in the request's turns (their texts joined by line feeds)
//                                     gives its answers in turn, the last one repeating; a streamed
//                                     request gets its answer as one piece; no reply fits: "chat"/"stream"
//   }
//
// Every start writes "start.json" (arguments, the environment variables the program sets or removes, pid)
// and every request appends one JSON line to "requests.jsonl" (method, path, authorization, content type,
// body). Requests without "Authorization: Bearer $LLAMA_API_KEY" to "/slots" and "/v1/chat/completions" get
// 401, as from the real server.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/json.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

fs::path folder;
json script = json::object();
std::vector<int> reply_uses;  // answers given per entry of "replies"

std::string unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\\x") == 0 && i + 4 <= text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

void write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

json env_of(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? json(value) : json(nullptr);
}

void record_start(int argc, char** argv) {
  json start = {{"argv", json::array()}, {"pid", ::getpid()}};
  for (int i = 0; i < argc; ++i) start["argv"].push_back(argv[i]);
  for (const char* name : {"LLAMA_API_KEY", "LLAMA_ARG_API_KEY_FILE", "GGML_VK_VISIBLE_DEVICES"}) {
    start["env"][name] = env_of(name);
  }
  std::ofstream(folder / "start.json") << start.dump() << "\n";
}

// The script is read again for every request, so that a test can change the answers of a running server.
void load_script() {
  std::ifstream in(folder / "fake.json");
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  if (auto parsed = tavro::base::parse_json(text.str())) script = *parsed;
}

struct Request {
  std::string method;
  std::string path;
  std::string authorization;
  std::string content_type;
  std::string body;
};

bool read_request(int fd, Request& request) {
  std::string data;
  char buffer[4096];
  std::size_t head_end = std::string::npos;
  while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0 || data.size() > (1 << 20)) return false;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  std::istringstream head(data.substr(0, head_end));
  std::string line;
  std::getline(head, line);
  std::istringstream(line) >> request.method >> request.path;
  std::size_t length = 0;
  while (std::getline(head, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    if (name == "content-length") length = std::stoul(value);
    if (name == "authorization") request.authorization = value;
    if (name == "content-type") request.content_type = value;
  }
  request.body = data.substr(head_end + 4);
  while (request.body.size() < length) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    request.body.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

void record_request(const Request& request) {
  const json line = {{"method", request.method},
                     {"path", request.path},
                     {"authorization", request.authorization},
                     {"content_type", request.content_type},
                     {"body", request.body}};
  std::ofstream(folder / "requests.jsonl", std::ios::app) << line.dump() << "\n";
}

std::string reason_of(int status) {
  switch (status) {
    case 200: return "OK";
    case 401: return "Unauthorized";
    case 503: return "Service Unavailable";
    default: return "Error";
  }
}

void respond(int fd, int status, const std::string& body, const char* type = "application/json; charset=utf-8") {
  write_all(fd, "HTTP/1.1 " + std::to_string(status) + " " + reason_of(status) + "\r\nContent-Type: " + type +
                    "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
}

std::string body_text(const json& body) { return body.is_string() ? unescape(body.get<std::string>()) : body.dump(); }

void serve_stream(int fd) {
  const json stream = script.value("stream", json::object());
  const int status = stream.value("status", 200);
  if (status != 200) return respond(fd, status, R"({"error":{"code":500,"message":"failed"}})");
  write_all(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: close\r\n\r\n");
  const std::string end = stream.value("crlf", false) ? "\r\n\r\n" : "\n\n";
  const int crash_after = stream.value("crash_after", -1);
  const int hold_after = stream.value("hold_after", -1);
  int sent = 0;
  for (const json& line : stream.value("lines", json::array())) {
    if (sent == crash_after) ::_exit(3);  // the server dies mid-answer
    if (sent == hold_after) {
      // The test lets the answer go on once its other requests are where it wants them.
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!fs::exists(folder / "go") && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    write_all(fd, unescape(line.get<std::string>()) + end);
    ++sent;
  }
  if (sent == crash_after) ::_exit(3);
}

// scripted_reply: the reply of "replies" that fits the request's turns; its next answer, or nothing.
bool scripted_reply(const json& body, std::string& answer, int& status) {
  const json replies = script.value("replies", json::array());
  if (!replies.is_array() || replies.empty()) return false;
  std::string turns;
  for (const json& message : body.value("messages", json::array())) {
    turns += message.value("content", std::string()) + "\n";
  }
  if (reply_uses.size() < replies.size()) reply_uses.resize(replies.size(), 0);
  for (std::size_t i = 0; i < replies.size(); ++i) {
    const json& reply = replies[i];
    bool fits = true;
    for (const json& part : reply.value("when", json::array())) {
      if (turns.find(part.get<std::string>()) == std::string::npos) fits = false;
    }
    if (!fits) continue;
    const json answers = reply.value("answers", json::array({""}));
    const std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(reply_uses[i]++), answers.size() - 1);
    answer = answers.at(at).get<std::string>();
    status = reply.value("status", 200);
    return true;
  }
  return false;
}

void serve_reply(int fd, bool stream, const std::string& answer, int status) {
  if (status != 200) return respond(fd, status, R"({"error":{"code":500,"message":"failed"}})");
  if (!stream) {
    return respond(fd, 200, json{{"choices", {{{"message", {{"content", answer}}}}}}}.dump());
  }
  write_all(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: close\r\n\r\n");
  write_all(fd, "data: " + json{{"choices", {{{"delta", {{"content", answer}}}}}}}.dump() + "\n\n");
  write_all(fd, "data: [DONE]\n\n");
}

void serve(int fd, int& health_calls, std::size_t& slots_calls) {
  Request request;
  if (!read_request(fd, request)) return;
  record_request(request);
  load_script();
  const char* key = std::getenv("LLAMA_API_KEY");
  const bool keyed = key != nullptr && request.authorization == std::string("Bearer ") + key;
  if (request.path == "/health") {
    const bool early = health_calls++ < script.value("health_503", 0);
    return early ? respond(fd, 503, R"({"error":{"code":503,"message":"Loading model"}})")
                 : respond(fd, 200, R"({"status":"ok"})");
  }
  if (!keyed) return respond(fd, 401, R"({"error":{"code":401,"message":"Invalid API Key"}})");
  if (request.path == "/slots") {
    if (script.value("slots_drop", false)) return;  // no answer at all: the connection just closes
    const int status = script.value("slots_status", 200);
    if (script.contains("slots_raw")) return respond(fd, status, script["slots_raw"].get<std::string>());
    const json slots = script.value("slots", json::array({json::array()}));
    const json& body = slots.at(std::min(slots_calls++, slots.size() - 1));
    return respond(fd, status, body.dump());
  }
  if (request.path == "/v1/chat/completions") {
    auto body = tavro::base::parse_json(request.body);
    std::string scripted;
    int status = 200;
    if (body && scripted_reply(*body, scripted, status)) {
      return serve_reply(fd, body->value("stream", false), scripted, status);
    }
    if (body && body->value("stream", false)) return serve_stream(fd);
    const json chat = script.value("chat", json::object());
    const int delay = chat.value("delay_ms", 0);
    if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    const json answer = chat.value("body", json::parse(R"({"choices":[{"message":{"content":"fake answer"}}]})"));
    return respond(fd, chat.value("status", 200), body_text(answer));
  }
  respond(fd, 404, R"({"error":{"code":404,"message":"File Not Found"}})");
}

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  folder = fs::path(argv[0]).parent_path();
  load_script();
  if (argc == 2 && std::string(argv[1]) == "--list-devices") {
    json run = {{"GGML_VK_VISIBLE_DEVICES", env_of("GGML_VK_VISIBLE_DEVICES")}};
    std::ofstream(folder / "list_devices.json") << run.dump() << "\n";
    std::cout << script.value("devices", std::string("Available devices:\n  (none)\n")) << std::flush;
    std::cerr << "load_backend: loaded CPU backend from libggml-cpu.so\n";  // ggml logs on stderr
    return 0;
  }
  record_start(argc, argv);
  for (const json& line : script.value("stderr", json::array())) write_all(2, unescape(line.get<std::string>()) + "\n");
  if (script.value("silent", false)) {
    for (;;) ::pause();
  }
  if (script.contains("exit_code")) return script["exit_code"].get<int>();

  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t size = sizeof address;
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 16) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    std::perror("fake llama-server");
    return 4;
  }
  write_all(2, "0.00.155.383 I srv  server_on_li: listening on http://127.0.0.1:" +
                   std::to_string(ntohs(address.sin_port)) + "\n");
  int health_calls = 0;
  std::size_t slots_calls = 0;
  for (;;) {
    const int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0) continue;
    serve(fd, health_calls, slots_calls);
    ::close(fd);
  }
}
