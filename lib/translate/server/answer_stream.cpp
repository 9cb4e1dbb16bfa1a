/*
 * Turns the arriving bytes into lines and the lines into answer text. feed() gathers bytes in
 * pending_ until a line feed and passes the whole line to line(), which appends an event's text to
 * text_ or changes state_. Once state_ leaves Reading nothing more is read, so the first outcome
 * stands. end() must follow the last bytes, since only it reads an unfinished line and notices a
 * missing end.
 */
#include "translate/server/answer_stream.h"

#include <utility>

#include "base/json.h"
#include "base/text.h"

namespace tavro::translate::internal {

AnswerStream::AnswerStream(StopTest should_cancel) : should_cancel_(std::move(should_cancel)) {}

AnswerStream::State AnswerStream::feed(std::string_view chunk) {
  while (state_ == State::Reading && !chunk.empty()) {
    const std::size_t end = chunk.find('\n');
    const std::string_view part = chunk.substr(0, end);
    // Checked before appending, so pending_ never grows past kMaxLine even if no line feed ever
    // comes.
    if (pending_.size() + part.size() > kMaxLine) {
      fail("an answer line is longer than " + std::to_string(kMaxLine) + " bytes");
      break;
    }
    pending_.append(part);
    if (end == std::string_view::npos) break;
    chunk.remove_prefix(end + 1);
    // Moved out and then cleared, because a moved-from string has no promised content and the next
    // line must begin empty.
    std::string whole = std::move(pending_);
    pending_.clear();
    line(whole);
  }
  return state_;
}

AnswerStream::State AnswerStream::end() {
  if (state_ == State::Reading && !pending_.empty()) {
    std::string last = std::move(pending_);
    pending_.clear();
    line(last);
  }
  if (state_ == State::Reading) fail("the answer stream broke off before its end");
  return state_;
}

void AnswerStream::line(std::string_view text) {
  if (should_cancel_ && should_cancel_()) {
    state_ = State::Cancelled;
    return;
  }
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  // Checked on the whole line, not on a chunk, since a chunk may end in the middle of a character.
  if (!base::is_valid_utf8(text)) return fail("an answer line is not valid UTF-8");
  constexpr std::string_view kData = "data:";
  if (!text.starts_with(kData)) return;
  const std::string_view data = base::trim(text.substr(kData.size()));
  if (data == "[DONE]") {
    state_ = State::Done;
    return;
  }
  auto event = base::parse_json(data);
  if (!event) return fail(event.error().message);
  const nlohmann::json* choices = event->is_object() && event->contains("choices") ? &(*event)["choices"] : nullptr;
  if (choices == nullptr || !choices->is_array() || choices->empty()) return;
  const nlohmann::json& first = (*choices)[0];
  if (!first.is_object()) return;
  // Read before the delta, so that an event with an empty delta still leaves its reason; a null
  // reason keeps the earlier one.
  if (auto reason = first.find("finish_reason"); reason != first.end() && reason->is_string()) {
    finish_reason_ = reason->get<std::string>();
  }
  auto delta = first.find("delta");
  if (delta == first.end() || !delta->is_object()) return;
  auto content = delta->find("content");
  if (content == delta->end() || !content->is_string()) return;
  const std::string& piece = content->get_ref<const std::string&>();
  if (text_.size() + piece.size() > kMaxText)
    return fail("the answer is larger than " + std::to_string(kMaxText) + " bytes");
  text_ += piece;
}

void AnswerStream::fail(std::string why) {
  state_ = State::Failed;
  error_ = std::move(why);
}

}  // namespace tavro::translate::internal
