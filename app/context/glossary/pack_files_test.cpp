/*
 * Checks the merged list and the single-file reader against real files in a temporary folder that
 * each test makes for itself. The expected sizes build on the 31 built-in packs: a user pack with
 * a new id adds one, a pack with a built-in id swaps one, and a broken file adds one without
 * removing any. User files follow the built-in packs, so with nothing replaced they start at index
 * 31.
 */
#include "context/glossary/pack_files.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "context/glossary_files.h"

namespace tavro::app::context {
namespace {
namespace fs = std::filesystem;

// Has a built-in pack's id but a title of its own, and is saved under another file name, so the
// test can tell which of the two packs was kept.
constexpr std::string_view kFinance =
    "# id: finance\n# title: My finance\n# kind: terms\n# version: 7\nEBITDA | 에비타 | ~ebit da\n";

// A minimal pack that parses, with the id doubling as its title; tests vary the id or append to
// the text.
std::string user_pack(std::string_view id, std::string_view entry = "term | 용어") {
  return "# id: " + std::string(id) + "\n# title: " + std::string(id) + "\n# kind: terms\n# version: 1\n" +
         std::string(entry) + "\n";
}

std::vector<std::string> names_of(const std::vector<PackFile>& files) {
  std::vector<std::string> names;
  for (const PackFile& file : files) names.push_back(file.file);
  return names;
}

// The placeholder makes a comparison fail with readable text when a file that should be broken
// turns out to parse.
std::string pack_error(const PackFile& file) {
  const auto* error = std::get_if<std::string>(&file.result);
  return error != nullptr ? *error : "(a pack)";
}

TEST(GlossaryFilesRead, WithoutAFolderTheBuiltInPacksInTableOrder) {
  base::testing::TempFolder home;
  // Three ways to have no user files: no folder at all, a path that does not exist, and a plain
  // file where a folder is expected. The last two fail when the listing is opened.
  for (const std::optional<fs::path>& folder :
       {std::optional<fs::path>(), std::optional(home / "missing"), std::optional(home.write("a-file", "x"))}) {
    const std::vector<PackFile> files = glossary_files_read(folder);
    ASSERT_EQ(files.size(), 31u);
    for (std::size_t i = 0; i < files.size(); ++i) {
      EXPECT_TRUE(files[i].bundled);
      EXPECT_EQ(files[i].file, built_in_packs()[i].name);
      ASSERT_NE(files[i].pack(), nullptr) << files[i].file;
    }
  }
}

TEST(GlossaryFilesRead, AUserPackReplacesTheBuiltInPackOfItsId) {
  base::testing::TempFolder folder;
  folder.write("my-finance.txt", kFinance);
  const std::vector<PackFile> files = glossary_files_read(folder.path());
  // Still 31: 30 built-in packs and the user's one.
  ASSERT_EQ(files.size(), 31u);
  // `i + 1 < size` leaves out the last entry, which is the user's file.
  for (std::size_t i = 0; i + 1 < files.size(); ++i) EXPECT_NE(files[i].file, "finance.txt");
  const PackFile& last = files.back();
  EXPECT_EQ(last.file, "my-finance.txt");
  EXPECT_FALSE(last.bundled);
  ASSERT_NE(last.pack(), nullptr);
  EXPECT_EQ(last.pack()->title, "My finance");
  EXPECT_TRUE(is_field_pack(*last.pack())) << "a user pack of a built-in field's id is a field pack";
}

TEST(GlossaryFilesRead, TxtFilesInAnyCaseInPathOrder) {
  base::testing::TempFolder folder;
  folder.write("alpha.TXT", user_pack("alpha"));
  folder.write("Zeta.txt", user_pack("zeta"));
  folder.write("notes.md", user_pack("notes"));
  folder.write("old.text", user_pack("old"));
  folder.write("plain", user_pack("plain"));
  folder.write(".txt", user_pack("dot"));
  folder.write("second-zeta.txt", user_pack("zeta"));
  const std::vector<PackFile> files = glossary_files_read(folder.path());
  // 31 + 3: "alpha" and "zeta" are no built-in ids, so nothing is replaced, and the other four
  // files are not listed.
  ASSERT_EQ(files.size(), 34u);
  EXPECT_EQ(names_of({files.begin() + 31, files.end()}),
            (std::vector<std::string>{"Zeta.txt", "alpha.TXT", "second-zeta.txt"}))
      << "upper case before lower case; two files of one id are both kept";
}

TEST(GlossaryFilesRead, ABrokenFileIsListedWithItsErrorAndReplacesNothing) {
  // The four files with a faulty text declare built-in ids, and "huge.txt" starts as a pack with
  // the id "names". If a broken file's id counted, a built-in pack would vanish and the total
  // would fall below 37.
  base::testing::TempFolder folder;
  folder.write("business.txt", "# id: business\n# title: broken\n# kind: terms\n");
  folder.write("finance.txt", "# id: finance\n# title: x\n# kind: terms\n# version: 1\nEBITDA | \xff\xfe\n");
  folder.write("kinds.txt", "# id: sports\n# title: x\n# kind: slang\n# version: 1\n");
  folder.write("lines.txt", "# id: it\n# title: x\n# kind: names\n# version: 1\nBill | 빌 |  | [middle]\n");
  fs::create_directory(folder / "product.txt");
  // The limit's worth of '#' comes on top of a valid pack, so size is the only thing wrong with
  // it.
  folder.write("huge.txt", user_pack("names") + std::string(kGlossaryFileMax, '#'));
  const std::vector<PackFile> files = glossary_files_read(folder.path());
  ASSERT_EQ(files.size(), 31u + 6u);
  for (std::size_t i = 0; i < 31; ++i) EXPECT_TRUE(files[i].bundled && files[i].pack() != nullptr);
  struct Case {
    std::string file;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"business.txt", "glossary pack: the header has no `version`"},
      {"finance.txt", "the file is not valid UTF-8"},
      {"huge.txt", "the file is too large"},
      {"kinds.txt", "glossary pack: unknown kind `slang` (terms, idioms or names)"},
      {"lines.txt", "glossary pack, line 5: unknown name flag `middle`"},
      {"product.txt", "the file cannot be read"},
  };
  // The cases stand in path order, the order in which the files are listed, so case i is entry 31
  // + i.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const PackFile& file = files[31 + i];
    EXPECT_EQ(file.file, cases[i].file);
    EXPECT_FALSE(file.bundled);
    EXPECT_EQ(pack_error(file), cases[i].error) << cases[i].file;
  }
}

TEST(PackFileRead, ReadsUpToTheImportLimit) {
  base::testing::TempFolder folder;
  std::string text = user_pack("edge");
  // Padded with blank lines to exactly kGlossaryFileMax bytes, so the pack still parses to its
  // single entry; one more newline below crosses the limit.
  const std::string at_limit = text + std::string(kGlossaryFileMax - text.size(), '\n');
  const PackFile kept = pack_file_read(folder.write("edge.txt", at_limit));
  ASSERT_NE(kept.pack(), nullptr) << pack_error(kept);
  EXPECT_EQ(kept.pack()->entries.size(), 1u);
  EXPECT_EQ(pack_error(pack_file_read(folder.write("over.txt", at_limit + "\n"))), "the file is too large");
  EXPECT_EQ(pack_error(pack_file_read(folder / "missing.txt")), "the file cannot be opened");
}

}  // namespace
}  // namespace tavro::app::context
