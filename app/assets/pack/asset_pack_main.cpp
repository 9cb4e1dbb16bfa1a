// tavro_asset_pack --symbol NAME --list FILE --blob OUT --source OUT: the asset map build step. FILE holds one
// asset a line, its key and its file separated by a tab ("/shared/bridge.js\t/src/web/shared/bridge.js").
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "assets/pack/asset_pack.h"
#include "base/files.h"

namespace {

int refuse(const std::string& why) {
  std::fprintf(stderr, "tavro_asset_pack: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> options;
  for (int i = 1; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
  for (const char* needed : {"--symbol", "--list", "--blob", "--source"}) {
    if (!options.contains(needed)) return refuse("usage: --symbol NAME --list FILE --blob OUT --source OUT");
  }
  auto list = tavro::base::read_file(options["--list"], 16 * 1024 * 1024);
  if (!list) return refuse(options["--list"] + ": " + list.error().message);

  std::vector<tavro::app::assets::PackInput> inputs;
  std::istringstream lines(*list);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    const auto tab = line.find('\t');
    if (tab == std::string::npos) return refuse("a line of the list has no tab: " + line);
    inputs.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  auto packed = tavro::app::assets::asset_pack(std::move(inputs), options["--symbol"]);
  if (!packed) return refuse(packed.error().message);
  for (const auto& [option, bytes] : {std::pair{"--blob", &packed->blob}, std::pair{"--source", &packed->source}}) {
    if (auto written = tavro::base::write_file_atomic(options[option], *bytes); !written) {
      return refuse(options[option] + ": " + written.error().message);
    }
  }
  return 0;
}
