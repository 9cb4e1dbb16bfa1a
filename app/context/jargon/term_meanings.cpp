#include "context/jargon/term_meanings.h"

#include "context/jargon/jargon_list.h"

namespace tavro::app::context::jargon {

nlohmann::json term_meanings(std::string_view lang) {
  // nlohmann's object keeps its keys in a std::map: byte order, a repeated term's later meaning wins.
  nlohmann::json meanings = nlohmann::json::object();
  for (const JargonListEntry& entry : jargon_list_read("en")) meanings[entry.term] = entry.meaning;
  if (lang != "en") {
    for (const JargonListEntry& entry : jargon_list_read(lang)) meanings[entry.term] = entry.meaning;
  }
  return meanings;
}

core::CommandResult term_meanings_command(const core::CommandContext& call) {
  return term_meanings(call.args.text("lang"));
}

}  // namespace tavro::app::context::jargon
