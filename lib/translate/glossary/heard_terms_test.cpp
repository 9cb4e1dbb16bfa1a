/*
 * Exercises the table of offered packs through scans and updates. Two shared packs serve as
 * fixtures, and each test builds its own table from them, because scans change the table and
 * remove reported packs. The checks compare both the ids handed over and the ids left behind, and
 * in places the heard indices themselves.
 */
#include "translate/glossary/heard_terms.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

// Every entry gets the same Korean target, so a scan that searched targets would count all entries
// of the pack on that one word.
GlossaryPack heard_terms_pack(std::string id, std::vector<std::string> sources) {
  GlossaryPack p;
  p.id = std::move(id);
  p.title = p.id;
  p.version = "1";
  for (std::string& s : sources) p.entries.push_back(term_new(s, "번역"));
  return p;
}

std::vector<std::string> heard_terms_ids(const std::vector<GlossaryPack>& packs) {
  std::vector<std::string> out;
  for (const GlossaryPack& p : packs) out.push_back(p.id);
  return out;
}

std::vector<std::string> table_ids(const HeardTerms& table) {
  std::vector<std::string> out;
  for (const HeardPack& h : table.packs) out.push_back(h.pack.id);
  return out;
}

// Entry indices follow this order: "photo resist" is 2 here, and "cash flow" is 1 in the next
// pack. Each is the only term of more than one word in its pack.
const GlossaryPack kChips = heard_terms_pack("chips", {"wafer", "etching", "photo resist", "lithography"});
const GlossaryPack kMoney = heard_terms_pack("money", {"dividend", "cash flow", "equity"});

TEST(HeardTermsScan, ReportsAPackOnceThreeEntriesOneOfThemLongerAreHeard) {
  struct Case {
    std::string what;
    std::vector<std::string> lines;
    bool reported;
  };
  // Each negative case misses one condition: three single words reach the count but lack a longer
  // term, repeats of "wafer" stay at one entry, and "photo resist" with "wafer" has the longer
  // term but only two entries.
  const std::vector<Case> cases = {
      {"three single words", {"the wafer and etching and lithography"}, false},
      {"one word three times", {"wafer", "wafers", "a wafer"}, false},
      {"two entries, one longer", {"the photo resist on the wafer"}, false},
      {"over several lines", {"the wafers", "photo resist", "etching done"}, true},
      {"in one line", {"Etching the wafer with photo resist"}, true},
      {"the longer term twice", {"photo resist, photo resists", "wafer"}, false},
  };
  for (const Case& c : cases) {
    // A fresh table for each case keeps what one case heard out of the next.
    HeardTerms table = heard_terms_new(std::vector<GlossaryPack>{kChips, kMoney});
    std::vector<std::string> reported;
    for (const std::string& line : c.lines) {
      for (const std::string& id : heard_terms_ids(heard_terms_scan(table, line))) reported.push_back(id);
    }
    EXPECT_EQ(reported, c.reported ? std::vector<std::string>{"chips"} : std::vector<std::string>{}) << c.what;
    EXPECT_EQ(table_ids(table),
              c.reported ? std::vector<std::string>{"money"} : (std::vector<std::string>{"chips", "money"}))
        << c.what;
  }
}

TEST(HeardTermsScan, KoreanTargetsAndParticleKeysAreNotUsed) {
  HeardTerms table =
      heard_terms_new(std::vector<GlossaryPack>{heard_terms_pack("places", {"Seoul", "Busan", "Jeju Island"})});
  EXPECT_TRUE(heard_terms_scan(table, "번역 Seoul에서 Busan Jeju Island").empty());  // "Seoul에서" is no key
  // "Busan" is entry 1 and "Jeju Island" entry 2. Index 0 is absent because "Seoul에서" did not
  // match, so the pack stays one entry short and the plain "Seoul" in the next scan completes it.
  EXPECT_EQ(table.packs[0].heard, (std::set<std::size_t>{1, 2}));
  EXPECT_EQ(heard_terms_ids(heard_terms_scan(table, "Seoul")), std::vector<std::string>{"places"});
  EXPECT_TRUE(heard_terms_scan(table, "Seoul Busan Jeju Island").empty());  // it has left the table
}

TEST(HeardTermsUpdate, KeepsKnownPacksWithWhatWasHeard) {
  HeardTerms table = heard_terms_new(std::vector<GlossaryPack>{kChips, kMoney});
  // After these two scans "chips" holds two entries and the longer-term flag, and "money" holds
  // one entry, so neither is reported and both have something to lose in an update.
  ASSERT_TRUE(heard_terms_scan(table, "photo resist and a wafer").empty());
  ASSERT_TRUE(heard_terms_scan(table, "cash flow").empty());

  heard_terms_update(table, std::vector<GlossaryPack>{kChips, kMoney});
  EXPECT_EQ(table_ids(table), (std::vector<std::string>{"chips", "money"}));
  EXPECT_EQ(table.packs[0].heard.size(), 2u);
  EXPECT_TRUE(table.packs[0].multi);

  // A changed pack under a known id keeps the pack as it was; a pack no longer offered leaves; a new one comes
  // after the kept ones.
  GlossaryPack changed = heard_terms_pack("chips", {"die"});
  const GlossaryPack law = heard_terms_pack("law", {"contract", "due diligence", "liability"});
  heard_terms_update(table, std::vector<GlossaryPack>{law, changed});
  EXPECT_EQ(table_ids(table), (std::vector<std::string>{"chips", "law"}));
  EXPECT_EQ(table.packs[0].pack.entries.size(), 4u);
  // "etching" exists only in the pack as first given, not in the changed one. It is the third
  // entry heard, so the report shows that the old entries and the old count both survived.
  EXPECT_EQ(heard_terms_ids(heard_terms_scan(table, "etching")), std::vector<std::string>{"chips"});
}

TEST(HeardTermsScan, EmptyTableGivesNothing) {
  HeardTerms table = heard_terms_new({});
  EXPECT_TRUE(heard_terms_scan(table, "wafer etching photo resist").empty());
}

}  // namespace
}  // namespace tavro::translate
