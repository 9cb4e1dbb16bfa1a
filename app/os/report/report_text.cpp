#include "os/report/report_text.h"

namespace tavro::app::os {
namespace {

bool unreserved(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || byte == '-' ||
         byte == '.' || byte == '_' || byte == '~';
}

std::string joined(std::span<const std::string> parts, std::string_view between) {
  std::string out;
  for (const std::string& part : parts) {
    if (!out.empty()) out += between;
    out += part;
  }
  return out;
}

}  // namespace

std::vector<std::string> report_list(std::span<const std::string> lines) {
  if (lines.empty()) return {"none found"};
  return {lines.begin(), lines.end()};
}

std::string problem_report_text(const ReportFacts& facts) {
  std::string out = "Tavro problem report\n";
  out += "No captions, transcripts, glossary, names or audio.\n";
  out += "Please say what happened above this report.\n\n";
  out += "App: Tavro " + facts.version + "\n";
  out += "System: " + facts.os + " (" + facts.arch + "), " + std::to_string(facts.memory_gb) + " GB memory\n";
  for (const std::string& gpu : report_list(facts.gpus)) out += "GPU: " + gpu + "\n";
  out += "Accelerator (this build's choice): " + facts.accelerator + "\n\n";
  out += "Models:\n";
  for (const std::string& model : report_list(facts.models)) out += "  " + model + "\n";
  out += "\nSettings:\n";
  for (const auto& [name, value] : facts.settings) out += "  " + name + ": " + value + "\n";
  out += "\nLast errors: " + (facts.errors.empty() ? std::string("none") : joined(facts.errors, ", ")) + "\n\n";
  out += "Recent events (this run):\n";
  for (const std::string& event : report_list(facts.events)) out += "  " + event + "\n";
  return out;
}

std::string mail_encode(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte == '\r' && at + 1 < text.size() && text[at + 1] == '\n') continue;  // its LF writes the end
    if (byte == '\n') {
      out += "%0D%0A";
    } else if (unreserved(byte)) {
      out.push_back(static_cast<char>(byte));
    } else {
      constexpr std::string_view kHex = "0123456789ABCDEF";
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0xF]);
    }
  }
  return out;
}

ReportMail report_mailto(std::string_view recipient, std::string_view version, std::string_view report) {
  const std::string subject = mail_encode("Tavro " + std::string(version) + ": problem report");
  std::string body = mail_encode(report);
  const bool fits = body.size() <= kMailBodyMost;
  if (!fits) body = mail_encode(kPasteRequest);
  return {.link = "mailto:" + std::string(recipient) + "?subject=" + subject + "&body=" + body, .fits = fits};
}

}  // namespace tavro::app::os
