/*
 * Turns the raw text of a model's answer into a NotesAnswer. notes_answer_parse cuts out and
 * parses the JSON, then looks up each known key and hands its value to a small reader that gives
 * none for a wrong form. A bad item thus costs only itself, while unreadable JSON costs the whole
 * answer. Types are checked before a value is read, because the JSON library throws when asked for
 * a reference of the wrong type. Results are copies and do not depend on the parsed JSON.
 */
#include "engine/notes/notes_answer.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/json.h"
#include "base/unicode.h"

namespace tavro::engine {
namespace {

using nlohmann::json;

// The pointer leads into `object` and is valid only as long as that lives. A key whose value is
// JSON null still gives a pointer, so callers check the type as well.
const json* member(const json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// trimmed_text: the member's string trimmed, when it is a string that is not blank.
std::optional<std::string> trimmed_text(const json& object, const char* key) {
  const json* value = member(object, key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  // The trimmed view points into the JSON's own string, hence the copy on return.
  const std::string_view trimmed = base::trim_white_space(value->get_ref<const std::string&>());
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

std::optional<std::uint64_t> line_id(const json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  // The parser stores plain non-negative numbers as unsigned; this branch takes signed values,
  // such as JSON built from an int. The sign is tested before the conversion, since -1 would
  // otherwise wrap to a huge id.
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0) return value.get<std::uint64_t>();
  return std::nullopt;
}

// A missing or wrong "lines" gives an empty list and does not reject the item. Whether the ids
// exist in the meeting is not checked here.
std::vector<std::uint64_t> cited_lines(const json& item) {
  const json* array = member(item, "lines");
  if (array == nullptr || !array->is_array()) return {};
  return answer_line_ids(array->get_ref<const json::array_t&>());
}

template <class Item, class Parse>
void read_items(const json& object, const char* key, std::vector<Item>& out, Parse parse) {
  const json* array = member(object, key);
  if (array == nullptr || !array->is_array()) return;
  for (const json& element : *array) {
    if (auto item = parse(element)) out.push_back(std::move(*item));
  }
}

}  // namespace

std::optional<std::string> optional_note_text(const json* value) {
  if (value == nullptr || !value->is_string()) return std::nullopt;
  const std::string_view trimmed = base::trim_white_space(value->get_ref<const std::string&>());
  static constexpr std::array<std::string_view, 8> kNone = {"-",       "n/a",  "none", "null",
                                                            "unknown", "없음", "미정", "모름"};
  // Only the comparison uses the lower-cased copy, and it needs the whole text to match: " N/A "
  // gives none, while "None of us" is kept as written.
  const std::string lower = base::to_lower(trimmed);
  if (trimmed.empty() || std::ranges::find(kNone, lower) != kNone.end()) return std::nullopt;
  return std::string(trimmed);
}

std::optional<TopicItem> notes_topic_parse(const json& item) {
  auto title = trimmed_text(item, "title");
  const json* line = member(item, "line");
  if (!title || line == nullptr) return std::nullopt;
  const auto id = line_id(*line);
  if (!id) return std::nullopt;
  return TopicItem{.title = std::move(*title), .line = *id};
}

std::vector<TopicItem> answer_topics(std::span<const json> items, const json* extra) {
  std::vector<TopicItem> topics;
  for (const json& item : items) {
    if (auto topic = notes_topic_parse(item)) topics.push_back(std::move(*topic));
  }
  // Nothing is merged, so a topic given both in `items` and as `extra` appears twice.
  if (extra != nullptr) {
    if (auto topic = notes_topic_parse(*extra)) topics.push_back(std::move(*topic));
  }
  return topics;
}

std::vector<std::uint64_t> answer_line_ids(std::span<const json> values) {
  std::vector<std::uint64_t> ids;
  for (const json& value : values) {
    if (auto id = line_id(value)) ids.push_back(*id);
  }
  return ids;
}

std::vector<std::uint64_t> ids_in_range(std::span<const std::uint64_t> ids, std::uint64_t low, std::uint64_t high) {
  std::vector<std::uint64_t> kept;
  // The upper end is excluded: with low 3 and high 6, the ids 5, 6, 3 give 5, 3. A low that is not
  // below high keeps nothing.
  for (const std::uint64_t id : ids) {
    if (low <= id && id < high) kept.push_back(id);
  }
  return kept;
}

std::vector<std::uint64_t> ids_in_set(std::span<const std::uint64_t> ids, std::span<const std::uint64_t> set) {
  std::vector<std::uint64_t> kept;
  // Repeats in `ids` survive: 4, 9, 4 against the set 4, 7 gives 4, 4. The set is searched from
  // its start for each id and need not be sorted.
  for (const std::uint64_t id : ids) {
    if (std::ranges::find(set, id) != set.end()) kept.push_back(id);
  }
  return kept;
}

std::optional<DecisionItem> notes_decision_parse(const json& item) {
  auto text = trimmed_text(item, "text");
  if (!text) return std::nullopt;
  return DecisionItem{.text = std::move(*text), .lines = cited_lines(item)};
}

// Only the task is required. A task of "none" is kept, because the words that stand for no value
// are recognised for owner and due date alone.
std::optional<ActionItem> notes_action_parse(const json& item) {
  auto task = trimmed_text(item, "task");
  if (!task) return std::nullopt;
  return ActionItem{.task = std::move(*task),
                    .owner = optional_note_text(member(item, "owner")),
                    .due = optional_note_text(member(item, "due")),
                    .lines = cited_lines(item)};
}

std::optional<json> answer_json_slice(std::string_view answer) {
  const std::size_t open = answer.find('{');
  const std::size_t close = answer.rfind('}');
  // For text such as "} {" the last brace comes before the first, and the unsigned length below
  // would wrap around.
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
  // In `ok {"a":1}.` the braces are at 3 and 9, so 7 characters are parsed.
  auto parsed = base::parse_json(answer.substr(open, close - open + 1), {.max_depth = kNotesAnswerDepth});
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

std::optional<NotesAnswer> notes_answer_parse(std::string_view answer) {
  auto parsed = answer_json_slice(answer);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const json& object = *parsed;

  NotesAnswer read;
  // A blank summary string gives an empty text, not none, so it differs from a missing summary.
  if (const json* summary = member(object, "summary"); summary != nullptr && summary->is_string()) {
    read.summary = std::string(base::trim_white_space(summary->get_ref<const std::string&>()));
  }
  const json* topics = member(object, "topics");
  const json* topic = member(object, "topic");
  // The span and the pointer refer to `parsed`, which stays alive until the topics are copied out.
  read.topics = answer_topics(topics != nullptr && topics->is_array()
                                  ? std::span<const json>(topics->get_ref<const json::array_t&>())
                                  : std::span<const json>(),
                              topic != nullptr && topic->is_object() ? topic : nullptr);
  read_items(object, "decisions", read.decisions, notes_decision_parse);
  read_items(object, "actions", read.actions, notes_action_parse);
  return read;
}

}  // namespace tavro::engine
