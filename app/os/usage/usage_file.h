// "usage.json": the usage record (core::UsageDay) in the records folder, as one compact JSON object with its
// members in the order "day", "seconds", "crashes", "waiting". The caller holds the usage file lock around a
// read and the write that follows it.
//
//   core::UsageDay record = usage_day_read(folder);   // the empty record when missing or unreadable
//   record.crashes += 1;
//   usage_day_write(folder, record);                  // errors ignored: the old file stays whole
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/usage/usage_day.h"

namespace tavro::app::os {

inline constexpr std::string_view kUsageFileName = "usage.json";
// kMaxUsageFileBytes: the largest "usage.json" read; a larger one reads as the empty record.
inline constexpr std::size_t kMaxUsageFileBytes = 1 << 20;

// usage_day_text: the record as compact JSON: "seconds" in byte order of the key, "waiting" null or
// {"summary": {"id", "platform", "pairs": [{"pair", "minutes"}], "crashes"}, "tries"}.
std::string usage_day_text(const core::UsageDay& record);

// usage_day_parse: the record `text` holds, or none when it is not one. Every member may be missing (its
// default); members not named are skipped at the top and in "waiting"; inside the summary and its pairs every
// member is required and no other is allowed. A member given twice (except a key of "seconds": the last
// wins), a value of another type or out of its range, or text after the object makes it none.
std::optional<core::UsageDay> usage_day_parse(std::string_view text);

// usage_day_read: "usage.json" in `folder` read whole (at most kMaxUsageFileBytes); the empty record when it is
// missing, too large or not a record.
core::UsageDay usage_day_read(const std::filesystem::path& folder);

// usage_day_write: creates `folder` with its missing parents and replaces "usage.json" in it (write_atomically,
// so a write cut short leaves the old file whole). Errors are ignored.
void usage_day_write(const std::filesystem::path& folder, const core::UsageDay& record);

}  // namespace tavro::app::os
