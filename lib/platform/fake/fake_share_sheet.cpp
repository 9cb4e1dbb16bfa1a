/*
 * Plays a share sheet in two steps: prepare builds and logs a payload, show logs it with its
 * window and keeps it as the current registration. Show takes whatever payload it is given and
 * does not look it up among the prepared ones. One mutex guards the switches and both logs, and
 * the getters return copies.
 */
#include "platform/fake/fake_share_sheet.h"

#include <utility>

namespace tavro::platform {

bool FakeShareSheet::share_sheet_available() {
  std::lock_guard lock(mutex_);
  return available_;
}

SharePayload FakeShareSheet::share_sheet_prepare(std::string title, std::string text, std::filesystem::path path) {
  std::lock_guard lock(mutex_);
  SharePayload payload{
      .title = std::move(title), .text = std::move(text), .path = std::move(path), .file = file_opens_};
  // Logged as a copy, so later changes to the returned payload do not reach the log.
  prepared_.push_back(payload);
  return payload;
}

Result<void> FakeShareSheet::share_sheet_show(WindowId window, const SharePayload& payload) {
  std::lock_guard lock(mutex_);
  // Returning here leaves the log of shows and an earlier registration as they were.
  if (failure_) return fail(ErrorKind::Unavailable, *failure_);
  registration_ = Registration{.window = window, .payload = payload};
  shown_.push_back(*registration_);
  return {};
}

void FakeShareSheet::set_available(bool available) {
  std::lock_guard lock(mutex_);
  available_ = available;
}

void FakeShareSheet::set_file_opens(bool opens) {
  std::lock_guard lock(mutex_);
  file_opens_ = opens;
}

void FakeShareSheet::fail_show(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(error);
}

std::vector<SharePayload> FakeShareSheet::prepared() const {
  std::lock_guard lock(mutex_);
  return prepared_;
}

std::vector<FakeShareSheet::Registration> FakeShareSheet::shown() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

std::optional<FakeShareSheet::Registration> FakeShareSheet::registration() const {
  std::lock_guard lock(mutex_);
  return registration_;
}

}  // namespace tavro::platform
