// The built-in pack texts against their table: ids, kinds, versions, speech, titles and entry counts.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "context/glossary/pack_files.h"

namespace tavro::app::context {
namespace {
using translate::PackKind;

// What one built-in pack must parse to. `speech` is the parsed value, not a header line: the packs
// without a "# speech:" line are expected to give "en".
struct Row {
  std::string file;
  std::string id;
  PackKind kind;
  std::string version;
  std::string speech;
  std::size_t entries;
  std::string title;
};

// Rows stand in the order of built_in_packs(), since the tests pair the two by index. Adding an
// entry to a pack text means raising that row's count and the grand total in TheTableRowByRow;
// adding a pack also touches the counts of 31 and perhaps the range of field rows.
const std::vector<Row>& text_rows() {
  static const std::vector<Row> table = {
      {"business.txt", "business", PackKind::Terms, "3", "en", 81,
       "Business and meetings (agenda, follow-ups, roles, KPIs, OKRs, budget)"},
      {"sales-marketing.txt", "sales-marketing", PackKind::Terms, "2", "en", 76,
       "Sales and marketing (pipeline, deals, customers, campaigns)"},
      {"product.txt", "product", PackKind::Terms, "2", "en", 48,
       "Product and project management (requirements, schedule, agile, launch)"},
      {"it.txt", "it", PackKind::Terms, "2", "en", 85,
       "Software and IT (development, deployment, operations, cloud, security, data)"},
      {"finance.txt", "finance", PackKind::Terms, "2", "en", 65,
       "Finance and accounting (P&L, investment, close, working capital, tax)"},
      {"hr-legal.txt", "hr-legal", PackKind::Terms, "2", "en", 97,
       "HR, legal and compliance (US employment, visas, contracts)"},
      {"supply-chain.txt", "supply-chain", PackKind::Terms, "2", "en", 89,
       "Operations and supply chain (purchasing, delivery, inventory, logistics, customs)"},
      {"manufacturing.txt", "manufacturing", PackKind::Terms, "2", "en", 117,
       "Manufacturing and quality (production, equipment, PPAP, 8D, SPC, safety)"},
      {"semiconductor.txt", "semiconductor", PackKind::Terms, "2", "en", 68,
       "Semiconductors (fab, process, packaging, memory); use with manufacturing"},
      {"battery-ev.txt", "battery-ev", PackKind::Terms, "2", "en", 51,
       "Batteries and EVs (cells, materials, process, charging, US policy); use with manufacturing"},
      {"automotive.txt", "automotive", PackKind::Terms, "2", "en", 38,
       "Automotive (OEMs and suppliers, plants, development, regulation); use with manufacturing"},
      {"healthcare.txt", "healthcare", PackKind::Terms, "1", "en", 76,
       "Healthcare operations (hospitals, clinics, wards, scheduling, records, billing)"},
      {"pharma-biotech.txt", "pharma-biotech", PackKind::Terms, "1", "en", 98,
       "Pharma, biotech and medical devices (trials, regulatory, GMP manufacturing, licensing)"},
      {"construction.txt", "construction", PackKind::Terms, "1", "en", 79,
       "Construction and real estate (sites, trades, concrete and steel, drawings, permits, development)"},
      {"logistics.txt", "logistics", PackKind::Terms, "1", "en", 70,
       "Logistics operations (warehouse floor, trucking, air and sea cargo, shipping documents)"},
      {"aviation-travel.txt", "aviation-travel", PackKind::Terms, "1", "en", 64,
       "Aviation, hotels and travel (airline and airport operations, ground handling, hotels, travel trade)"},
      {"energy.txt", "energy", PackKind::Terms, "1", "en", 71,
       "Energy and utilities (power generation, grid, renewables, oil and gas, water)"},
      {"retail-ecommerce.txt", "retail-ecommerce", PackKind::Terms, "1", "en", 56,
       "Retail and e-commerce (stores, merchandising, online marketplaces, fulfilment)"},
      {"hospitality-events.txt", "hospitality-events", PackKind::Terms, "1", "en", 58,
       "Events and hospitality (venues, catering, conferences, weddings, front of house, ticketing)"},
      {"media-production.txt", "media-production", PackKind::Terms, "1", "en", 70,
       "Media and production (broadcast, journalism, film and video production, publishing and print)"},
      {"performing-arts.txt", "performing-arts", PackKind::Terms, "1", "en", 73,
       "Performing arts (theatre, orchestra and music rehearsal, stage management, lighting and sound)"},
      {"education-research.txt", "education-research", PackKind::Terms, "1", "en", 66,
       "Education and research (schools, universities, exams, labs, grants, publications)"},
      {"public-sector.txt", "public-sector", PackKind::Terms, "1", "en", 58,
       "Public sector (government offices, permits, procurement and tenders, budgets, public services)"},
      {"telecom.txt", "telecom", PackKind::Terms, "1", "en", 63,
       "Telecom (carriers, mobile and fixed networks, spectrum, field operations)"},
      {"insurance.txt", "insurance", PackKind::Terms, "1", "en", 62,
       "Insurance (underwriting, policies, claims, reinsurance, life and P&C)"},
      {"agri-food.txt", "agri-food", PackKind::Terms, "1", "en", 59,
       "Agriculture and food (farming, livestock, food processing and safety, restaurants and kitchens)"},
      {"design-creative.txt", "design-creative", PackKind::Terms, "1", "en", 58,
       "Design and creative (agencies, design studios, advertising production, UX research)"},
      {"sports.txt", "sports", PackKind::Terms, "1", "en", 60,
       "Sports commentary (basketball, football, game situations)"},
      {"ko-slang.txt", "ko-slang", PackKind::Idioms, "1", "ko", 66,
       "Korean slang and variety shows (for Korean videos)"},
      {"idioms.txt", "idioms", PackKind::Idioms, "2", "en", 125, "American workplace expressions (meaning in Korean)"},
      {"names.txt", "names", PackKind::Names, "2", "en", 564, "US workplace first and last names (Hangul spelling)"},
  };
  return table;
}

// entry_lines: the lines after the header that are neither blank nor comments.
std::size_t entry_lines(std::string_view text) {
  std::size_t count = 0;
  bool header = true;
  std::size_t start = 0;
  while (start < text.size()) {
    // Without a final newline find() gives npos, which min() turns into the text's end. For "a\nb"
    // the ends are 1 and 3; `start` then becomes 4, past the size of 3, and the loop stops.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    // Moved on before the `continue`s below; otherwise a blank or comment line would be read
    // forever.
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    // In a text with CRLF line ends a blank line is a lone '\r', which the trimming above has
    // already removed.
    if (line.empty()) continue;
    // Header lines start with '#' as well, so this one test skips both them and comments. Leading
    // spaces are not trimmed: an indented '#' would count as an entry.
    if (line.starts_with('#')) continue;
    header = false;
    ++count;
  }
  return header ? 0 : count;
}

TEST(BuiltInPacks, TheTableRowByRow) {
  const std::span<const core::BuiltinPack> table = built_in_packs();
  // Must stop the test on a mismatch, because the loop uses the table's index on text_rows() and
  // could run past its end.
  ASSERT_EQ(table.size(), text_rows().size());
  std::size_t total = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Row& row = text_rows()[i];
    // Adds the pack's file name to each failure in this round of the loop, as most checks below do
    // not name it.
    SCOPED_TRACE(row.file);
    EXPECT_EQ(table[i].name, row.file);
    auto pack = translate::glossary_pack_parse(table[i].text);
    ASSERT_TRUE(pack) << pack.error().display();
    // The streamed part runs only when the check fails, so front() is never called on an empty
    // list. The same holds for error() in the line above.
    EXPECT_TRUE(pack->skipped.empty()) << pack->skipped.front().display();
    EXPECT_EQ(pack->id, row.id);
    EXPECT_EQ(pack->kind, row.kind);
    EXPECT_EQ(pack->version, row.version);
    EXPECT_EQ(pack->speech, row.speech);
    EXPECT_EQ(pack->title, row.title);
    EXPECT_EQ(pack->entries.size(), row.entries);
    // Counts the lines without the parser. A line that the parser dropped without listing it in
    // `skipped`, or two lines it merged into one entry, would make the two counts differ.
    EXPECT_EQ(entry_lines(table[i].text), row.entries) << "every entry line is one entry";
    total += pack->entries.size();
    std::vector<std::string> codes;
    // The titles in other languages, by language code. Each must have text and must differ from
    // the main title, which catches an English title copied in place of a translation.
    for (const auto& [code, title] : pack->titles) {
      codes.push_back(code);
      EXPECT_FALSE(title.empty()) << code;
      EXPECT_NE(title, row.title) << code << " is written in its language";
    }
    // Compares the codes in the order `titles` gives them, so a missing, extra or reordered
    // language fails.
    EXPECT_EQ(codes, (std::vector<std::string>{"es", "ja", "ko", "zh"}));
    // The leading newline ties the match to the start of a line, so the words inside an entry or a
    // comment do not count.
    const bool speech_header = table[i].text.find("\n# speech:") != std::string_view::npos;
    EXPECT_EQ(speech_header, row.id == "ko-slang") << "only the Korean slang pack names its speech";
  }
  // The sum of the rows' counts: 1956 in the 28 terms packs, 191 in the two idiom packs (66 + 125)
  // and 564 names.
  EXPECT_EQ(total, 2711u);
  // builtin_packs_read leaves out a pack that does not parse, so 31 shows that none was dropped.
  EXPECT_EQ(builtin_packs_read().size(), 31u);
}

TEST(BuiltInPacks, NoSourceTwiceInAPack) {
  for (const translate::GlossaryPack& pack : builtin_packs_read()) {
    // A new set for each pack: the same source may stand in two packs, but not twice in one. The
    // comparison is exact, so sources that differ only in letter case count as different.
    std::set<std::string> seen;
    for (const translate::GlossaryEntry& entry : pack.entries) {
      EXPECT_TRUE(seen.insert(entry.source).second) << pack.id << ": " << entry.source;
      if (pack.kind == PackKind::Names) {
        // ASSERT rather than EXPECT, since the next line dereferences the optional, which is
        // undefined when it is empty.
        ASSERT_TRUE(entry.name.has_value()) << entry.source;
        // One flag is enough, and a name may carry both.
        EXPECT_TRUE(entry.name->first || entry.name->last) << pack.id << ": " << entry.source << " has no name flag";
      }
      EXPECT_FALSE(entry.target.empty()) << pack.id << ": " << entry.source;
    }
  }
}

TEST(BuiltInPacks, TheFieldPacksAreRowsTwoToTwentySeven) {
  std::vector<std::string> fields;
  for (const translate::GlossaryPack& pack : builtin_packs_read()) {
    // Keeps the order of the built-in table, so the comparison at the end checks the order as well
    // as the choice.
    if (is_field_pack(pack)) fields.push_back(pack.id);
  }
  std::vector<std::string> expected;
  // Indexes 1 to 26 run from "sales-marketing" to "design-creative". Index 0 is "business", and 27
  // to 30 are "sports", "ko-slang", "idioms" and "names", none of them a field. A field pack added
  // among them moves the upper bound.
  for (std::size_t i = 1; i <= 26; ++i) expected.push_back(text_rows()[i].id);
  EXPECT_EQ(fields, expected);
}

}  // namespace
}  // namespace tavro::app::context
