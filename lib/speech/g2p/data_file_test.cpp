/*
 * Checks that a data file comes back byte for byte, and that each way of failing gives its own
 * kind and a message that starts with the file's path.
 */
#include "speech/g2p/data_file.h"

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"

namespace tavro::speech {
namespace {

using base::testing::TempFolder;

TEST(ReadDataFile, ReadsUtf8Text) {
  TempFolder folder;
  folder.write("dict.txt", "中 1\n");
  EXPECT_EQ(read_data_file(folder.path(), "dict.txt", 100), "中 1\n");
}

TEST(ReadDataFile, FailuresNameTheFile) {
  TempFolder folder;
  folder.write("latin1.txt", "caf\xE9");
  folder.write("big.txt", "0123456789");
  folder.folder("folder.txt");
  const struct {
    const char* name;
    ErrorKind kind;
    const char* reason;
  } cases[] = {
      {"missing.txt", ErrorKind::NotFound, "the file does not exist"},
      {"latin1.txt", ErrorKind::InvalidInput, "the file is not valid UTF-8 text"},
      {"big.txt", ErrorKind::InvalidInput, "the file is too large"},
      {"folder.txt", ErrorKind::Io, "could not read the file"},
  };
  for (const auto& c : cases) {
    // The cap of 9 is one byte under the ten of big.txt, while the four bytes of latin1.txt pass
    // it and reach the UTF-8 check.
    const auto text = read_data_file(folder.path(), c.name, 9);
    // Ends the test on success, because error() may only be called on a result that holds one.
    ASSERT_FALSE(text) << c.name;
    EXPECT_EQ(text.error(), (Error{c.kind, (folder / c.name).string() + ": " + c.reason}));
  }
}

TEST(DataFileError, PrefixesThePathAndKeepsTheKind) {
  EXPECT_EQ(data_file_error("/v/us_gold.json", {ErrorKind::InvalidInput, "the JSON text is not valid"}),
            (Error{ErrorKind::InvalidInput, "/v/us_gold.json: the JSON text is not valid"}));
}

}  // namespace
}  // namespace tavro::speech
