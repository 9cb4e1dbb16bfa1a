// The problem report's text and its mail link. The report leaves the computer only through the user: the
// link opens the user's own mail program with the report as the body when it fits, else with a request to
// paste it (the page copies it first).
//
//   const std::string text = problem_report_text(facts);
//   const ReportMail mail = report_mailto(support_address(), facts.version, text);
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "os/report/report_facts.h"

namespace tavro::app::os {

// kMailBodyMost: the longest encoded body a mail link carries; mail programs cut longer links.
inline constexpr std::size_t kMailBodyMost = 1800;
inline constexpr std::string_view kPasteRequest =
    "Please paste the problem report here (Tavro copied it), and say what happened.\n\n";

// problem_report_text: the report, every line ending with a line feed.
std::string problem_report_text(const ReportFacts& facts);

// report_list: `lines`, or the one line "none found" when there are none.
std::vector<std::string> report_list(std::span<const std::string> lines);

struct ReportMail {
  std::string link;
  bool fits = false;  // the whole report is in the link
};

// report_mailto: "mailto:{recipient}?subject={subject}&body={body}", the recipient as given, the subject
// "Tavro {version}: problem report" and the body mail_encode'd; a body above kMailBodyMost becomes the
// encoded kPasteRequest and fits is false.
ReportMail report_mailto(std::string_view recipient, std::string_view version, std::string_view report);

// mail_encode: every line end (LF, or CR LF) as CR LF, then each byte but ASCII letters, digits and "-._~"
// as "%XX" (upper-case hex).
std::string mail_encode(std::string_view text);

}  // namespace tavro::app::os
