// The ducking journal, "ducked.json": the sessions the Ducker has lowered, each with the volume it had before
// and the volume the Ducker set, so that the next start puts back what a crash left lowered.
//
// The file is compact UTF-8 JSON, an array of objects with the keys "instance", "identifier", "before" and
// "set" in that order, numbers as the shortest text that reads back to the same float, always with a fraction
// or an exponent ([{"instance":"17","identifier":"speakers|/usr/bin/player","before":0.8,"set":0.16000001}]).
// The reader also takes white space, keys in any order, other keys (skipped) and entries written as arrays of
// the four values; but a key missing or given twice, a value of the wrong type or anything but white space
// after the array makes the whole file count as empty. No journal call reports an error: a file that cannot
// be read is no entries, a save that fails leaves the old file.
//
//   auto entries = tavro::duck::journal_load(folder / "ducked.json");
//   entries.push_back({"17", "speakers|/usr/bin/player", 0.8f, 0.16f});
//   tavro::duck::journal_save(folder / "ducked.json", entries);      // an empty list deletes the file
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::duck {

// Lowered: one lowered session.
struct Lowered {
  std::string instance;    // the session's instance (see AudioSession)
  std::string identifier;  // the session's identifier
  float before = 0;        // its volume before it was lowered, 0 to 1
  float set = 0;           // the volume the Ducker set, normally before times the level

  friend bool operator==(const Lowered&, const Lowered&) = default;
};

// kJournalFileName: the journal's file name; it lives in the folder of the settings file.
inline constexpr const char* kJournalFileName = "ducked.json";

// kJournalMaxBytes: a larger journal is not read (counts as empty).
inline constexpr std::size_t kJournalMaxBytes = 1 << 20;

// journal_parse: the entries of a journal text: empty when the text is not such an array; entries whose
// `before` is outside 0..1 or whose numbers are not finite are left out, the others kept in order.
std::vector<Lowered> journal_parse(std::string_view text);

// journal_text: the entries as the file holds them. Entries with a number that is not finite are left out
// (the Ducker never makes one).
std::string journal_text(const std::vector<Lowered>& entries);

// journal_load: journal_parse of the file; empty when it cannot be read or is larger than kJournalMaxBytes.
std::vector<Lowered> journal_load(const std::filesystem::path& path);

// journal_save: with no path does nothing; with no entries deletes the file; otherwise creates the file's
// folder when missing and replaces the file atomically with journal_text. Failures are ignored (the old file
// stays as it was).
void journal_save(const std::optional<std::filesystem::path>& path, const std::vector<Lowered>& entries);

}  // namespace tavro::duck
