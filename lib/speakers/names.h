// Names in transcript lines: whether a line calls one of the names the engine listens for (addressed: "Laura, can
// you…", "Thanks Laura"; or only mentioned: "I told Laura"), self-introductions ("I'm David", "Andrew here"),
// names with a role in parentheses ("Laura (project lead)"), and the language model's JSON answer about a
// speaker's own name. The patterns read Latin-script names (the word and name patterns are ASCII letters) in a
// line of any language; white space and word boundaries are Unicode's.
//
//   const std::vector<std::string> listened = {"Laura", "Luis Gómez"};
//   if (auto call = tavro::speakers::names_in_text(line, listened)) notify(call->name, call->indirect);
//   if (tavro::speakers::intro_found(line)) ask_for_own_name(line);   // "speakers/name_ask.h"
//
// Pure text processing over UTF-8 (invalid bytes are read as U+FFFD); the three patterns are compiled once per
// process and shared; any thread.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavro::speakers {

// NameCall: a listened-for name found in a line.
struct NameCall {
  std::string name;       // the listened-for name as configured, without surrounding white space
  std::string said;       // the line from the first to the last matched word, as written ("Laura's")
  bool indirect = false;  // false: the name was addressed; true: only mentioned

  friend bool operator==(const NameCall&, const NameCall&) = default;
};

// names_in_text: the first name of `names` (in list order, each run of words left to right) that the line
// addresses, else the first one it mentions, else nullopt. Nullopt also when the line introduces one of the names
// ("I'm Laura."), and for a run that is part of someone else's longer name ("Laura Smith said hi").
std::optional<NameCall> names_in_text(std::string_view line, std::span<const std::string> names);

// intro_found: whether the self-introduction pattern ("I'm", "I am", "my name is", "my name's", "this is" before a
// capitalised word, or a capitalised word before "here") matches anywhere in the line.
bool intro_found(std::string_view line);

// intro_matches: the first introduced name, as written, skipping matches whose name is a stop word ("I'm Sure.
// My name is Mina" gives Mina) or goes on in letters the pattern does not take ("I'm Lucía" gives no "Luc");
// nullopt when there is none.
std::optional<std::string> intro_matches(std::string_view line);

// name_role_pairs: (name, label) for each "Name (role)" in the text, left to right; the label is the name, "(",
// the role without surrounding white space, ")" ("Laura(project lead)").
std::vector<std::pair<std::string, std::string>> name_role_pairs(std::string_view text);

// name_roles_in_text: the label of the "Name (role)" in `text` whose name is most like `spoken` (name_similarity,
// the first of equal scores), skipping labels already in `taken`; `spoken` unchanged when none scores 0.4 or more.
std::string name_roles_in_text(std::string_view spoken, std::string_view text, std::span<const std::string> taken);

// only_space_between: whether bytes [from, to) of the line are empty or all Unicode white space (offsets past the
// end are clamped).
bool only_space_between(std::string_view line, std::size_t from, std::size_t to);

// ReplyName: what the language model's answer about a speaker's own name says.
struct ReplyName {
  enum class Kind {
    Name,      // `name` holds it, made short and plain (short_name)
    NoName,    // the answer says there is none (null, empty or a stop word)
    Unusable,  // no JSON object with a "name" string or null could be read, or the name is no plain name
  };
  Kind kind = Kind::Unusable;
  std::string name;

  friend bool operator==(const ReplyName&, const ReplyName&) = default;
};

// name_from_reply: reads an answer like {"name": "David"} or {"name": null}, also inside a code fence marked
// json: white space and backticks around it and leading "json" words are dropped, and the text from the first
// "{" to the last "}" is parsed. Answers over 64 KiB, without braces, not JSON, or whose "name" is missing or
// neither a string nor null are Unusable; a name that short_name refuses (markup, digits, symbols) is Unusable.
ReplyName name_from_reply(std::string_view reply);

inline constexpr std::size_t kNameMaxChars = 32;

// short_name: `text` as a label: trimmed, runs of white space made one space, at most 32 characters (cut before
// the word the cap falls in, unless it is the first word), without separators at the end. Nullopt when it does
// not start with a letter or holds anything but letters, combining marks, white space, "-", "'", "’" and ".", or
// when nothing is left.
std::optional<std::string> short_name(std::string_view text);

}  // namespace tavro::speakers
