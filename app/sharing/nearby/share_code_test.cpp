#include "sharing/nearby/share_code.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"

namespace tavro::app::sharing {
namespace {

const std::string kUrl = "http://192.168.1.10:54321/0123456789abcdef0123456789abcdef/";  // 59 characters

TEST(ShareCode, IsOneSquareAndOnePathOfUnitModulesInsideAQuietZone) {
  ASSERT_EQ(kUrl.size(), 59u);
  const std::optional<std::string> svg = share_code_svg(kUrl);
  ASSERT_TRUE(svg);
  std::smatch parts;
  const std::regex whole(
      R"re(<svg xmlns="http://www\.w3\.org/2000/svg" viewBox="0 0 (\d+) \1" shape-rendering="crispEdges"><rect width="\1" height="\1" fill="#fff"/><path d="((?:M\d+,\d+h1v1h-1z)+)" fill="#000"/></svg>)re");
  ASSERT_TRUE(std::regex_match(*svg, parts, whole)) << *svg;
  const int side = std::stoi(parts[1]);
  // A version's side is 17 + 4 × version modules; 59 characters at level M need version 3 or 4.
  const int modules = side - 8;
  EXPECT_EQ((modules - 17) % 4, 0) << modules;
  EXPECT_TRUE(modules == 29 || modules == 33) << modules;
  // Every module lies inside the quiet zone, rows first and left to right within a row.
  const std::string path = parts[2];
  const std::regex piece(R"(M(\d+),(\d+)h1v1h-1z)");
  std::pair<int, int> last{-1, -1};
  int pieces = 0;
  for (auto it = std::sregex_iterator(path.begin(), path.end(), piece); it != std::sregex_iterator(); ++it) {
    const int x = std::stoi((*it)[1]);
    const int y = std::stoi((*it)[2]);
    EXPECT_GE(x, 4);
    EXPECT_LT(x, side - 4);
    EXPECT_GE(y, 4);
    EXPECT_LT(y, side - 4);
    EXPECT_LT(last, std::pair(y, x));
    last = {y, x};
    ++pieces;
  }
  EXPECT_GT(pieces, modules * modules / 4);
  EXPECT_EQ(svg->find('\n'), std::string::npos);
}

TEST(ShareCode, ATextTooLongForAnyVersionHasNone) { EXPECT_EQ(share_code_svg(std::string(5000, 'a')), std::nullopt); }

// The code as a phone's camera reads it: drawn by rsvg-convert and decoded by zbarimg.
TEST(ShareCode, ReadsBackAsTheShareAddress) {
  base::testing::TempFolder folder;
  const auto svg_path = folder / "code.svg";
  const auto png_path = folder / "code.png";
  const auto out_path = folder / "read.txt";
  std::ofstream(svg_path) << share_code_svg(kUrl).value();
  const std::string render = "rsvg-convert -w 328 -h 328 -o '" + png_path.string() + "' '" + svg_path.string() + "'";
  ASSERT_EQ(std::system(render.c_str()), 0) << render;
  const std::string read = "zbarimg -q --raw '" + png_path.string() + "' > '" + out_path.string() + "'";
  ASSERT_EQ(std::system(read.c_str()), 0) << read;
  std::stringstream decoded;
  decoded << std::ifstream(out_path).rdbuf();
  EXPECT_EQ(decoded.str(), kUrl + "\n");
}

}  // namespace
}  // namespace tavro::app::sharing
