// The number check: what a translation lost or added against its source.
//
//   using namespace tavro::numguard;
//   NumberReport report = numbers_check("Version 2.1 ships in 3 hours.", translation,
//                                       kEnglishSourceReader, kEnglishTargetReader);
//   for (const NumberFinding& f : report)
//     if (f.kind == FindingKind::MissingCode || f.kind == FindingKind::MissingNumber) flag(f.text);
//
// Pure functions; any thread may call them at once. They never fail: any text, empty or not valid UTF-8,
// gives a report (invalid bytes read as U+FFFD).
#pragma once

#include <string_view>

#include "numguard/model.h"

namespace tavro::numguard {

// numbers_check: the findings of `translation` against `source`, read with `source_reader` (the source's
// language) and `target_reader` (the translation's language), in this order:
// - MissingCode: a code of the source (its leading "v"/"V" run aside) that the translation does not write
//   on number boundaries (not inside a longer number: "1.2" is not in "11.25", "2" not in "12");
// - MissingNumber: a source number that no translation value equals (within values_equal), directly or by
//   one of its alternatives, with a compatible unit; one finding per item, repeats kept. The "00" of a
//   full hour (08:00) is carried by an hour alone (8時, a las 8) unless the translation writes a clock time
//   with digits of its own;
// - AddedTimeOfDay / AddedCurrency: the added mentions of "numguard/added.h", shown as the source number
//   they match (with its minutes for a clock time) or as written; a text already in the report is dropped.
//   A time whose hour the source writes on the 24-hour clock (16, and no 4) is no added time of day.
// An empty report means nothing was found; an empty translation misses everything the source holds.
NumberReport numbers_check(std::string_view source, std::string_view translation,
                           const SourceNumberReader& source_reader, const TargetNumberReader& target_reader);

}  // namespace tavro::numguard
