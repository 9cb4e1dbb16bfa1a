// FakeShareSheet: a share sheet for tests. It is available unless told otherwise, records every payload it
// prepared and every sheet it showed, keeps the one registration a show leaves (replaced by the next show),
// and can be told to fail its shows or to say a file does not open. Any thread.
//
//   FakeShareSheet sheet;
//   sheet.fail_show("the sheet went away");
//   ... code under test ...
//   EXPECT_EQ(sheet.registration()->payload.title, "Weekly");
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/share_sheet.h"

namespace tavro::platform {

class FakeShareSheet final : public ShareSheet {
 public:
  // Registration: the window a show registered its payload for.
  struct Registration {
    WindowId window = 0;
    SharePayload payload;
    friend bool operator==(const Registration&, const Registration&) = default;
  };

  bool share_sheet_available() override;
  // share_sheet_prepare: `file` true unless set_file_opens(false).
  SharePayload share_sheet_prepare(std::string title, std::string text, std::filesystem::path path) override;
  // share_sheet_show: fails with the text of fail_show, registering nothing; else replaces the registration.
  Result<void> share_sheet_show(WindowId window, const SharePayload& payload) override;

  // Test controls.
  void set_available(bool available);
  void set_file_opens(bool opens);
  void fail_show(std::optional<std::string> error);  // nullopt: shows succeed again

  // What happened.
  std::vector<SharePayload> prepared() const;
  std::vector<Registration> shown() const;           // every successful show, in order
  std::optional<Registration> registration() const;  // the one registration left with the sheet

 private:
  mutable std::mutex mutex_;
  bool available_ = true;
  bool file_opens_ = true;
  std::optional<std::string> failure_;
  std::vector<SharePayload> prepared_;
  std::vector<Registration> shown_;
  std::optional<Registration> registration_;
};

}  // namespace tavro::platform
