#include "net/reply.h"

#include <nlohmann/json.hpp>

#include "base/json.h"

namespace tavro::net {

HttpReply json_reply(const nlohmann::json& value) {
  return {std::string(kOk), std::string(kJsonType), base::dump_json(value)};
}

std::string reply_head(const HttpReply& reply, std::span<const std::string> lines) {
  std::string head = "HTTP/1.1 " + reply.status + "\r\n";
  head += "Content-Type: " + reply.content_type + "\r\n";
  head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  for (const std::string& line : lines) head += line + "\r\n";
  head += "Connection: close\r\n\r\n";
  return head;
}

std::string reply_head(const HttpReply& reply, std::initializer_list<std::string> lines) {
  return reply_head(reply, std::span<const std::string>(lines.begin(), lines.size()));
}

}  // namespace tavro::net
