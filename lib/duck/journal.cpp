/*
 * Turns the list of lowered sessions into JSON text and back. Saving builds the text by hand,
 * which fixes the order of the keys and the form of the numbers, and hands it to an atomic write.
 * Loading streams the text through EntryReader, a state machine whose callbacks return false to
 * stop the parse. Form is judged as a whole, so one fault leaves no entries; number ranges are
 * judged afterwards, entry by entry, in journal_parse.
 */
#include "duck/journal.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include <nlohmann/json.hpp>

#include "base/files.h"

namespace tavro::duck {
namespace {

using nlohmann::json;

// float_text: the shortest text that reads back to `v`, with ".0" added where it would look like an integer.
std::string float_text(float v) {
  std::array<char, 64> buffer{};
  auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v);
  std::string text(buffer.data(), error == std::errc() ? end : buffer.data());
  // An exponent already marks a float: 1e-05 stays as it is, while 1 becomes 1.0 and 0 becomes
  // 0.0.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

// Bytes that are not valid UTF-8 become the replacement character; the default handler would throw
// out of the lowering pass. Other non-ASCII text is written as it is, not escaped.
std::string string_text(const std::string& s) { return json(s).dump(-1, ' ', false, json::error_handler_t::replace); }

// EntryReader: a SAX reader of the journal's array. It fails (returns false) on anything that is not an
// array of entries; values of unknown keys are skipped however deep they are.
class EntryReader final : public nlohmann::json_sax<json> {
 public:
  std::vector<Lowered> entries;
  bool complete = false;

  bool null() override { return scalar(Value{}); }
  bool boolean(bool) override { return scalar(Value{}); }
  bool number_integer(number_integer_t v) override { return scalar(number(static_cast<double>(v))); }
  bool number_unsigned(number_unsigned_t v) override { return scalar(number(static_cast<double>(v))); }
  bool number_float(number_float_t v, const string_t&) override { return scalar(number(v)); }
  bool string(string_t& v) override {
    Value value;
    value.text = v;
    return scalar(value);
  }
  bool binary(binary_t&) override { return false; }

  bool start_object(std::size_t) override {
    if (skip_ > 0 || pending_skip_) return enter_skip();
    if (state_ != State::InArray) return false;
    state_ = State::InObject;
    fields_ = {};
    return true;
  }
  bool key(string_t& k) override {
    if (skip_ > 0) return true;
    if (state_ != State::InObject) return false;
    field_ = field_of(k);
    if (field_ < 0) {
      pending_skip_ = true;  // an unknown key: its value is skipped
      return true;
    }
    // put marks a field as seen, so a second "set" in one object stops the parse here.
    return !fields_.seen[static_cast<std::size_t>(field_)];
  }
  bool end_object() override {
    if (skip_ > 0) return leave_skip();
    if (state_ != State::InObject) return false;
    for (bool seen : fields_.seen) {
      if (!seen) return false;
    }
    entries.push_back(fields_.entry);
    state_ = State::InArray;
    return true;
  }
  // The meaning depends on the state: the first array is the journal, an array directly inside it
  // is an entry given as a tuple, and one inside a tuple or under a known key is refused.
  bool start_array(std::size_t) override {
    if (skip_ > 0 || pending_skip_) return enter_skip();
    if (state_ == State::Start) {
      state_ = State::InArray;
      return true;
    }
    if (state_ != State::InArray) return false;
    state_ = State::InTuple;
    fields_ = {};
    field_ = 0;
    return true;
  }
  bool end_array() override {
    if (skip_ > 0) return leave_skip();
    if (state_ == State::InTuple) {
      // field_ has counted the values: fewer than four are refused here, a fifth already in
      // scalar.
      if (field_ != 4) return false;
      entries.push_back(fields_.entry);
      state_ = State::InArray;
      return true;
    }
    if (state_ != State::InArray) return false;
    state_ = State::Done;
    complete = true;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  enum class State { Start, InArray, InObject, InTuple, Done };
  struct Value {
    std::optional<std::string> text;
    std::optional<double> number;
  };
  struct Fields {
    Lowered entry;
    std::array<bool, 4> seen{};
  };

  // to_float: the nearest float; beyond the float range, infinity (which the range check then drops).
  static float to_float(double v) {
    if (std::isnan(v)) return std::numeric_limits<float>::quiet_NaN();
    // Casting a double beyond the float range is undefined, so it is caught before the cast: 1e39
    // becomes infinity.
    if (std::fabs(v) > std::numeric_limits<float>::max()) {
      return v > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(v);
  }

  static Value number(double v) {
    Value value;
    value.number = v;
    return value;
  }

  static int field_of(const std::string& k) {
    if (k == "instance") return 0;
    if (k == "identifier") return 1;
    if (k == "before") return 2;
    if (k == "set") return 3;
    return -1;
  }

  // skip_ counts the open brackets of a value being skipped: for "x":{"y":[1]} it goes 1, 2, 1, 0,
  // and at 0 the reader is back in the entry.
  bool enter_skip() {
    pending_skip_ = false;
    ++skip_;
    return true;
  }
  bool leave_skip() {
    --skip_;
    return true;
  }

  // scalar: a value that is not an object or array.
  bool scalar(const Value& value) {
    // Inside a skipped value everything passes; a scalar right after an unknown key is that whole
    // value, so it just clears the flag.
    if (skip_ > 0) return true;
    if (pending_skip_) {
      pending_skip_ = false;
      return true;
    }
    if (state_ == State::InTuple) {
      if (field_ >= 4) return false;
      if (!put(field_, value)) return false;
      ++field_;
      return true;
    }
    if (state_ != State::InObject || field_ < 0) return false;
    return put(field_, value);
  }

  bool put(int field, const Value& value) {
    auto& slot = fields_.seen[static_cast<std::size_t>(field)];
    slot = true;
    switch (field) {
      case 0:
      case 1:
        if (!value.text) return false;
        (field == 0 ? fields_.entry.instance : fields_.entry.identifier) = *value.text;
        return true;
      default:
        if (!value.number) return false;
        (field == 2 ? fields_.entry.before : fields_.entry.set) = to_float(*value.number);
        return true;
    }
  }

  State state_ = State::Start;
  Fields fields_;
  // In an object the field of the last key, in a tuple the position of the next value.
  int field_ = -1;
  bool pending_skip_ = false;
  std::size_t skip_ = 0;
};

}  // namespace

std::vector<Lowered> journal_parse(std::string_view text) {
  EntryReader reader;
  bool ok = false;
  try {
    ok = json::sax_parse(text, &reader, json::input_format_t::json, true);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok || !reader.complete) return {};
  std::vector<Lowered> kept;
  for (auto& entry : reader.entries) {
    // `before` is the volume a restore writes, so it must lie in 0..1; `set` is not bounded here,
    // as restoring compares it with the session's actual volume. The finiteness test is needed
    // because NaN would pass both comparisons.
    if (!std::isfinite(entry.before) || !std::isfinite(entry.set) || entry.before < 0 || entry.before > 1) continue;
    kept.push_back(std::move(entry));
  }
  return kept;
}

std::string journal_text(const std::vector<Lowered>& entries) {
  std::string out = "[";
  bool first = true;
  for (const auto& e : entries) {
    if (!std::isfinite(e.before) || !std::isfinite(e.set)) continue;
    // A flag and not the position decides, because a skipped first entry would otherwise leave a
    // leading comma.
    if (!first) out += ',';
    first = false;
    out += "{\"instance\":" + string_text(e.instance) + ",\"identifier\":" + string_text(e.identifier) +
           ",\"before\":" + float_text(e.before) + ",\"set\":" + float_text(e.set) + "}";
  }
  out += ']';
  return out;
}

std::vector<Lowered> journal_load(const std::filesystem::path& path) {
  auto text = base::read_file(path, kJournalMaxBytes);
  if (!text) return {};
  return journal_parse(*text);
}

void journal_save(const std::optional<std::filesystem::path>& path, const std::vector<Lowered>& entries) {
  if (!path) return;
  // The error_code overloads keep file errors from throwing; this also runs from ~Ducker, where an
  // escaping exception would end the process.
  std::error_code ignored;
  if (entries.empty()) {
    std::filesystem::remove(*path, ignored);
    return;
  }
  const std::string text = journal_text(entries);
  if (path->has_parent_path()) std::filesystem::create_directories(path->parent_path(), ignored);
  // A journal that cannot be written loses only the repair after a crash; the lowering itself goes on.
  (void)base::write_file_atomic(*path, text);
}

}  // namespace tavro::duck
