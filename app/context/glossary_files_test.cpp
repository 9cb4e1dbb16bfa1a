/*
 * Exercises the kind, read and write functions on real files in a temporary folder, with sizes on
 * both sides of the limit. Failures are compared by message, because the message is what tells
 * "kind", "large" and "io:" apart.
 */
#include "context/glossary_files.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/base64.h"
#include "base/testing/temp_folder.h"

namespace tavro::app::context {
namespace {
namespace fs = std::filesystem;

std::string glossary_error(const auto& result) { return result ? "(no error)" : result.error().message; }

TEST(GlossaryFileKind, TheLastComponentsEnding) {
  // The dot in "b.c" belongs to a folder and does not count, and of "x.tar.CSV" only the part
  // after the last dot does.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/a/terms.XLSX", "xlsx"}, {"/a/b.c/terms", ""}, {"/a/.csv", ""}, {"/a/x.tar.CSV", "csv"}, {"/a/x.", ""},
  };
  for (const auto& [path, kind] : cases) EXPECT_EQ(glossary_file_kind(path), kind) << path;
}

TEST(GlossaryFileRead, KindsSizesAndFailures) {
  base::testing::TempFolder folder;
  const fs::path csv = folder.write("terms.CSV", "a,b\n");
  auto read = glossary_file_read(csv);
  ASSERT_TRUE(read.has_value()) << read.error().message;
  // Four bytes: "a,b" becomes "YSxi", and the lone newline becomes "Cg==" with its padding.
  EXPECT_EQ(*read, "YSxiCg==");
  EXPECT_TRUE(glossary_file_read(folder.write("old.xls", "x")).has_value()) << "the page names the old format";
  EXPECT_EQ(glossary_error(glossary_file_read(folder.write("book.xlsm", "x"))), "kind");
  EXPECT_EQ(glossary_error(glossary_file_read(folder.write("notes.pdf", "x"))), "kind");
  // Only the prefix is compared, as the rest is the system's own wording.
  EXPECT_EQ(glossary_error(glossary_file_read(folder / "missing.csv")).substr(0, 3), "io:");
  // The folder's name passes the kind check, so the failure has to come from the file access.
  fs::create_directory(folder / "folder.csv");
  EXPECT_EQ(glossary_error(glossary_file_read(folder / "folder.csv")).substr(0, 3), "io:");
  const std::string limit(kGlossaryFileMax, 'x');
  EXPECT_TRUE(glossary_file_read(folder.write("limit.txt", limit)).has_value()) << "exactly 5 MiB is read";
  EXPECT_EQ(glossary_error(glossary_file_read(folder.write("over.txt", limit + "x"))), "large");
}

TEST(GlossaryFileWrite, DataKindSizeAndWriting) {
  base::testing::TempFolder folder;
  const fs::path out = folder / "out.xlsx";
  ASSERT_TRUE(glossary_file_write(out, base::base64_encode("PK bytes")).has_value());
  EXPECT_EQ(base::testing::read_text(out), "PK bytes");
  // Shorter than the first content, so bytes left over from "PK bytes" would show.
  ASSERT_TRUE(glossary_file_write(out, base::base64_encode("new")).has_value());
  EXPECT_EQ(base::testing::read_text(out), "new");

  const std::string bad = glossary_error(glossary_file_write(folder / "x.pdf", "not base64!"));
  EXPECT_EQ(bad, "io:not base64 text") << "bad data is reported before a bad kind";
  EXPECT_EQ(glossary_error(glossary_file_write(folder / "x.xls", base::base64_encode("x"))), "kind");
  EXPECT_EQ(glossary_error(
                glossary_file_write(folder / "x.csv", base::base64_encode(std::string(kGlossaryFileMax + 1, 'x')))),
            "large");
  // The size is refused before the write, so not even an empty file appears.
  EXPECT_FALSE(fs::exists(folder / "x.csv"));
  // Missing parent folders are not created; the write fails instead.
  EXPECT_EQ(
      glossary_error(glossary_file_write(folder / "no" / "such" / "x.csv", base::base64_encode("x"))).substr(0, 3),
      "io:");
  EXPECT_EQ(base::testing::read_text(out), "new") << "a refused write leaves the file alone";
}

}  // namespace
}  // namespace tavro::app::context
