/*
 * Turns a crash record and facts about the computer into one plain text, and posts a finished text
 * to the account service. The two text functions only build strings, while crash_upload uses the
 * network. It takes the report as given and knows nothing of the crash behind it.
 */
#include "os/crash/crash_report_text.h"

#include "account/account_state.h"
#include "core/product.h"

namespace tavro::app::os {

std::string_view crash_kind_text(CrashKind kind) {
  switch (kind) {
    case CrashKind::Panic: return "the app stopped on an internal error (panic)";
    case CrashKind::InAppTranslation: return "the app stopped inside the translation model (llama.cpp)";
    case CrashKind::UnexpectedExit: return "the app ended without being quit";
    case CrashKind::TranslationServer: return "the translation server stopped and was restarted";
  }
  // Serves a kind outside the four cases above, which an enum variable can hold after a cast.
  return "the app ended without being quit";
}

std::string crash_report_text(const Crash& crash, const ReportFacts& facts) {
  std::string out = "Tavro crash report\n";
  // Nothing is filtered here: the location and the events are printed as given, so they must
  // already have been through crash_tidy.
  out += "No captions, transcripts, names, paths or audio.\n\n";
  out += "App: Tavro " + crash.version;
  if (crash.version != facts.version) out += " (now " + facts.version + ")";
  out += "\n";
  out += "System: " + facts.os + " (" + facts.arch + "), " + std::to_string(facts.memory_gb) + " GB memory\n";
  if (facts.gpus.empty()) out += "GPU: none found\n";
  for (const std::string& gpu : facts.gpus) out += "GPU: " + gpu + "\n";
  out += "Accelerator (this build's choice): " + facts.accelerator + "\n\n";
  out += "What happened: " + std::string(crash_kind_text(crash.kind)) + "\n";
  // A location that crash_tidy refused is gone by now and reads "not known" too.
  out += "Where: " + crash.location.value_or("not known") + "\n\n";
  out += "Recent events of that run:\n";
  if (crash.events.empty()) out += "  none\n";
  for (const std::string& event : crash.events) out += "  " + event + "\n";
  return out;
}

std::expected<void, std::string> crash_upload(std::string_view service_address, std::string_view report,
                                              tavro::account::AccountClientOptions client) {
  // The version sent is the running program's; the crashed run's version stands only inside the
  // report text.
  const tavro::account::AccountClient fresh =
      tavro::account::account_client_new(service_address, "linux", std::string(core::kVersionText), std::move(client));
  auto sent = tavro::account::crash_report_upload(fresh, report);
  if (!sent) return std::unexpected(app::account::account_error_kind(sent.error()));
  return {};
}

}  // namespace tavro::app::os
