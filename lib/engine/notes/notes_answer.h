// Reading the model's answer to a notes round: one JSON object with a summary addition, topics, decisions
// and action items. The answer is outside input (meeting speech can steer the model): it is read with size
// and depth limits, from its first "{" to its last "}", and nothing is repaired; an item that does not have
// the expected form is skipped.
//
//   std::optional<NotesAnswer> answer = notes_answer_parse(reply);   // none: a failed round
//
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tavro::engine {

// kNotesAnswerDepth: the deepest nesting an answer may have.
inline constexpr std::size_t kNotesAnswerDepth = 128;

struct TopicItem {
  std::string title;
  std::uint64_t line = 0;
  friend bool operator==(const TopicItem&, const TopicItem&) = default;
};

struct DecisionItem {
  std::string text;
  std::vector<std::uint64_t> lines;
  friend bool operator==(const DecisionItem&, const DecisionItem&) = default;
};

struct ActionItem {
  std::string task;
  std::optional<std::string> owner;
  std::optional<std::string> due;
  std::vector<std::uint64_t> lines;
  friend bool operator==(const ActionItem&, const ActionItem&) = default;
};

// NotesAnswer: the answer as read; the items in the answer's order ("topic" after the elements of "topics").
struct NotesAnswer {
  std::optional<std::string> summary;  // trimmed; none unless "summary" is a string
  std::vector<TopicItem> topics;
  std::vector<DecisionItem> decisions;
  std::vector<ActionItem> actions;
  friend bool operator==(const NotesAnswer&, const NotesAnswer&) = default;
};

// answer_json_slice: the slice of a model's answer from its first "{" to its last "}" read as one JSON value
// (at most kNotesAnswerDepth deep, nothing but white space after it); none without such a slice or when it is
// not valid JSON.
std::optional<nlohmann::json> answer_json_slice(std::string_view answer);

// notes_answer_parse: the slice from the first "{" to the last "}" read as one JSON value (at most
// kNotesAnswerDepth deep) that is an object; none when there is no such slice or it is not valid JSON (a
// second object, invalid UTF-8). Missing keys or keys of another type give no summary or empty lists.
std::optional<NotesAnswer> notes_answer_parse(std::string_view answer);

// notes_topic_parse: "title" a string not empty when trimmed (kept trimmed) and "line" a non-negative
// integer; else none.
std::optional<TopicItem> notes_topic_parse(const nlohmann::json& item);

// answer_topics: the topics read by notes_topic_parse from `items`, then from `extra` when given (the open
// "topic"), in that order; values that do not parse are skipped.
std::vector<TopicItem> answer_topics(std::span<const nlohmann::json> items, const nlohmann::json* extra);

// answer_line_ids: the values that are JSON integers of at least 0, in order. 6.0, "5", -1 and numbers
// beyond 64 bits (read as floating point) are skipped.
std::vector<std::uint64_t> answer_line_ids(std::span<const nlohmann::json> values);

// ids_in_range: the ids with low <= id < high, in order.
std::vector<std::uint64_t> ids_in_range(std::span<const std::uint64_t> ids, std::uint64_t low, std::uint64_t high);

// ids_in_set: the ids of `ids` that occur in `set`, in the order of `ids`.
std::vector<std::uint64_t> ids_in_set(std::span<const std::uint64_t> ids, std::span<const std::uint64_t> set);

// notes_decision_parse: "text" as a topic's title; "lines" the array's non-negative integers (other elements
// skipped; no array: none cited).
std::optional<DecisionItem> notes_decision_parse(const nlohmann::json& item);

// notes_action_parse: "task" as a decision's text, "owner" and "due" through optional_note_text, "lines" as
// for a decision.
std::optional<ActionItem> notes_action_parse(const nlohmann::json& item);

// optional_note_text: a JSON string, trimmed, unless that is empty or, lower-cased, one of "-", "n/a", "none",
// "null", "unknown", "없음", "미정", "모름"; none for those and for every other JSON type. The case is kept.
std::optional<std::string> optional_note_text(const nlohmann::json* value);

}  // namespace tavro::engine
