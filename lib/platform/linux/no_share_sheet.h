// The share sheet of a Linux desktop: there is none (no portal or desktop offers one), so the program hides
// its Share buttons and a share that is asked for anyway fails with kNoShareSheet.
//
//   std::unique_ptr<ShareSheet> sheet = no_share_sheet();
#pragma once

#include <memory>

#include "platform/share_sheet.h"

namespace tavro::platform {

// no_share_sheet: not available; prepare still says whether the file opens; show fails with Unsupported
// kNoShareSheet.
std::unique_ptr<ShareSheet> no_share_sheet();

}  // namespace tavro::platform
