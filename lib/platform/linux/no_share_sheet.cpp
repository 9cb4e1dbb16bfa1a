#include "platform/linux/no_share_sheet.h"

#include <fstream>
#include <utility>

namespace tavro::platform {
namespace {

class NoShareSheet final : public ShareSheet {
 public:
  bool share_sheet_available() override { return false; }

  SharePayload share_sheet_prepare(std::string title, std::string text, std::filesystem::path path) override {
    const bool opens = std::ifstream(path, std::ios::binary).is_open();
    return {.title = std::move(title), .text = std::move(text), .path = std::move(path), .file = opens};
  }

  Result<void> share_sheet_show(WindowId, const SharePayload&) override {
    return fail(ErrorKind::Unsupported, std::string(kNoShareSheet));
  }
};

}  // namespace

std::unique_ptr<ShareSheet> no_share_sheet() { return std::make_unique<NoShareSheet>(); }

}  // namespace tavro::platform
