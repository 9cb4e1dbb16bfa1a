#include "os/report/display_adapters.h"

#include <algorithm>
#include <array>

#include "base/child_capture.h"
#include "base/text.h"

namespace tavro::app::os {
namespace {

constexpr std::array<std::string_view, 3> kDisplayClasses = {"VGA compatible controller", "3D controller",
                                                             "Display controller"};

struct Record {
  std::map<std::string, std::string, std::less<>> fields;
};

void record_end(Record& record, std::vector<std::string>& lines) {
  const auto field = [&](std::string_view key) -> std::string_view {
    const auto found = record.fields.find(key);
    return found == record.fields.end() ? std::string_view() : std::string_view(found->second);
  };
  const std::string_view kind = field("Class");
  const bool display = std::find(kDisplayClasses.begin(), kDisplayClasses.end(), kind) != kDisplayClasses.end();
  if (display) {
    const std::string name(base::trim(std::string(field("Vendor")) + " " + std::string(field("Device"))));
    if (!name.empty()) {
      const std::string_view driver = field("Driver");
      lines.push_back(driver.empty() ? name : name + ", driver " + std::string(driver));
    }
  }
  record.fields.clear();
}

}  // namespace

std::vector<std::string> adapter_lines(std::string_view output) {
  const std::string text = base::utf8_lossy(output);
  std::vector<std::string> lines;
  Record record;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (base::trim(line).empty()) {
      record_end(record, lines);
      continue;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    record.fields.try_emplace(std::string(base::trim(line.substr(0, colon))),
                              std::string(base::trim(line.substr(colon + 1))));
  }
  record_end(record, lines);
  return lines;
}

std::vector<std::string> display_adapters(const AdapterQuery& query) {
  base::ChildOptions options;
  options.program = query.program;
  options.args = {"-vmm", "-k"};
  options.env = query.env;
  options.stdin_mode = base::Stdio::Null;
  options.stderr_mode = base::Stdio::Null;
  auto ran =
      base::run_captured(options, {.limit = query.limit, .output_limit = kAdapterOutputLimit, .clock = query.clock});
  if (!ran) return {};
  // A cut output loses its last record: half a name must not pass for an adapter.
  std::string_view out = ran->out;
  if (ran->cut) {
    const std::size_t last = out.rfind("\n\n");
    out = last == std::string_view::npos ? std::string_view() : out.substr(0, last);
  }
  return adapter_lines(out);
}

}  // namespace tavro::app::os
