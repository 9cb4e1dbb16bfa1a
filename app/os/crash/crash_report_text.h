// The waiting crash report as the user reads it before anything leaves the computer, and its upload. What is
// sent is exactly the text that was shown (the pending report text of CrashRecords).
//
//   const std::string text = crash_report_text(*crash_load(folder), problem_report_facts(app));
//   records.pending_text_set(text);
//   auto sent = crash_upload(*service_base_url(env), *records.pending_text());   // or the failure's word
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "account/account_client.h"
#include "os/crash/crash_record.h"
#include "os/report/report_facts.h"

namespace tavro::app::os {

// crash_kind_text: what the report says happened, after "What happened: ".
std::string_view crash_kind_text(CrashKind kind);

// crash_report_text: the thirteen parts of the report, every line ending with a line feed; the values as they
// are, without quoting. "App: Tavro {crash's} (now {facts'})" when the two versions differ byte for byte.
std::string crash_report_text(const Crash& crash, const ReportFacts& facts);

// crash_upload: posts `report` to "/v2/crash-report" of `service_address` on a new client ("linux", the
// program's version). Fails with the service's refusal code, "network" for every other failure. Blocks for
// up to the client's time limit: run it on the blocking pool. `client` carries the tests' trust roots.
std::expected<void, std::string> crash_upload(std::string_view service_address, std::string_view report,
                                              tavro::account::AccountClientOptions client = {});

}  // namespace tavro::app::os
