/*
 * Runs a catalog made by desktop_catalog over a scratch folder that stands in for a user's data
 * and program folders. The fixture makes the catalog once over a "home", a "system" and a "bin"
 * folder, then each test writes entries and icons and asks by executable path. Because the files
 * appear after the catalog exists, a catalog that read its folders only when made would find
 * nothing here. One test covers names, the other icons.
 */
#include "platform/linux/desktop_catalog.h"

#include <stdlib.h>

#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::platform {
namespace {

namespace fs = std::filesystem;

// png_header: the start of a PNG file of that size (signature and IHDR), marked with `mark` at its end.
std::vector<std::uint8_t> png_header(std::uint32_t width, std::uint32_t height, std::uint8_t mark) {
  // The 13 after the signature is the big-endian length of the IHDR data: two 4-byte sizes plus
  // the 5 bytes appended at the end. The whole comes to 30 bytes.
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (std::uint32_t v : {width, height}) {
    // PNG stores its numbers with the high byte first, so 256 becomes 0, 0, 1, 0.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  // Five bytes finish the IHDR data. The mark stands where the checksum would begin, so two
  // headers of the same size still compare unequal.
  out.insert(out.end(), {8, 6, 0, 0, 0, mark});
  return out;
}

class DesktopCatalogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tavro-catalog-XXXXXX").string();
    // mkdtemp replaces the six X characters inside the string itself, so it needs a writable
    // buffer and root_ may only be taken from it afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    // "home" stands before "system", which gives it precedence. None of the three folders exists
    // yet.
    catalog_ = desktop_catalog({.data_dirs = {root_ / "home", root_ / "system"}, .program_dirs = {root_ / "bin"}});
  }
  void TearDown() override {
    std::error_code ignored;
    // The error_code overload keeps a failed clean-up from throwing out of TearDown.
    fs::remove_all(root_, ignored);
  }

  void write(const fs::path& relative, const std::string& text) {
    fs::create_directories((root_ / relative).parent_path());
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before a test queries the catalog.
    std::ofstream(root_ / relative) << text;
  }
  void write_png(const fs::path& relative, std::uint32_t side, std::uint8_t mark) {
    auto bytes = png_header(side, side, mark);
    // Built from iterators, since the header holds zero bytes at which a C string would stop.
    write(relative, std::string(bytes.begin(), bytes.end()));
  }
  fs::path at(const fs::path& relative) const { return root_ / relative; }

  fs::path root_;
  std::unique_ptr<AppCatalog> catalog_;
};

TEST_F(DesktopCatalogTest, NamesAnExecutableByItsEntry) {
  // The env prefix, its variable and the %U field code must be skipped to reach the program, and
  // the plain Name must win over Name[de].
  write("home/applications/player.desktop",
        "[Desktop Entry]\nType=Application\nName=Media Player\nName[de]=Medienspieler\n"
        "Exec=env LANG=C " +
            at("opt/player/bin/player").string() + " %U\n");
  // Same desktop file id as the entry in home, so this one must stay hidden, even for the bare
  // file name "player" that its Exec would match.
  write("system/applications/player.desktop", "[Desktop Entry]\nName=Hidden By Home\nExec=player\n");
  // The catalog sees the two characters \s, the desktop entry escape for a space, and must drop
  // the blanks around the value. The quotes keep a path with a space in one piece.
  write("system/applications/tools/editor.desktop",
        "[Desktop Entry]\nName=  My\\sEditor  \nExec=\"" + at("opt/My Editor/edit").string() + "\" --new %F\n");
  write("system/applications/gone.desktop", "[Desktop Entry]\nName=Gone\nHidden=true\nExec=gone\n");
  write("system/applications/link.desktop", "[Desktop Entry]\nType=Link\nName=A Link\nExec=linked\n");
  // Exec stands in the action's group, so the main group names no program and "other" must stay
  // unknown.
  write("system/applications/other.desktop", "[Desktop Entry]\nName=Wrong Group\n[Desktop Action new]\nExec=other\n");
  // A bare program name found on the program path, through a symbolic link.
  write("real/viewer-bin", "");
  fs::create_directories(at("bin"));
  // The query uses the link's target, real/viewer-bin, whose file name differs from "viewer". Only
  // resolving the link can match them.
  fs::create_symlink(at("real/viewer-bin"), at("bin/viewer"));
  write("system/applications/viewer.desktop", "[Desktop Entry]\nName=Viewer\nExec=viewer\n");
  // No "launcher" exists in the program folder, so the match has to come from TryExec.
  write("system/applications/tryexec.desktop",
        "[Desktop Entry]\nName=Tried\nExec=launcher --run\nTryExec=" + at("opt/tried").string() + "\n");

  struct Case {
    fs::path exe;
    std::optional<std::string> name;
  };
  for (const Case& c : {
           Case{at("opt/player/bin/player"), "Media Player"},
           Case{at("opt/My Editor/edit"), "My Editor"},
           Case{at("real/viewer-bin"), "Viewer"},
           Case{at("opt/tried"), "Tried"},
           Case{"/elsewhere/player", "Media Player"},  // no entry names this path: the file name decides
           Case{"/usr/bin/gone", std::nullopt},
           Case{"/usr/bin/linked", std::nullopt},
           Case{"/usr/bin/other", std::nullopt},
           Case{"", std::nullopt},
       }) {
    EXPECT_EQ(catalog_->description(c.exe), c.name) << c.exe;
  }
}

TEST_F(DesktopCatalogTest, FindsThePngIconOfAReasonableSize) {
  write("home/applications/a.desktop", "[Desktop Entry]\nName=A\nExec=/opt/a\nIcon=a-icon\n");
  // The 48 pixel icon is written before the 32 pixel one, and the marks differ, so neither
  // creation order nor a mix-up can pass for the right choice. The entry lies in home and its
  // icons in system, so the search must cross data folders.
  write_png("system/icons/hicolor/48x48/apps/a-icon.png", 48, 48);
  write_png("system/icons/hicolor/32x32/apps/a-icon.png", 32, 32);
  write("home/applications/b.desktop", "[Desktop Entry]\nName=B\nExec=/opt/b\nIcon=" + at("b.png").string() + "\n");
  write_png("b.png", 256, 2);
  // An icon name that carries its extension and is in no theme folder must still be found in
  // pixmaps.
  write("home/applications/c.desktop", "[Desktop Entry]\nName=C\nExec=/opt/c\nIcon=c.png\n");
  write_png("system/pixmaps/c.png", 16, 3);
  write("home/applications/d.desktop", "[Desktop Entry]\nName=D\nExec=/opt/d\nIcon=" + at("d.png").string() + "\n");
  // One pixel more than the 256 accepted for b, which pins the upper bound.
  write_png("d.png", 257, 4);  // too large
  write("home/applications/e.desktop", "[Desktop Entry]\nName=E\nExec=/opt/e\nIcon=e\n");
  write("system/icons/hicolor/scalable/apps/e.svg", "<svg/>");
  write("home/applications/f.desktop", "[Desktop Entry]\nName=F\nExec=/opt/f\nIcon=" + at("f.png").string() + "\n");
  write("f.png", "not a png at all, but long enough");

  EXPECT_EQ(catalog_->icon_png("/opt/a"), png_header(32, 32, 32)) << "32 pixels, the size of a large icon, first";
  EXPECT_EQ(catalog_->icon_png("/opt/b"), png_header(256, 256, 2));
  EXPECT_EQ(catalog_->icon_png("/opt/c"), png_header(16, 16, 3));
  // In turn: too large, only an SVG, no PNG signature, and no entry at all.
  for (const char* exe : {"/opt/d", "/opt/e", "/opt/f", "/opt/none"}) {
    EXPECT_EQ(catalog_->icon_png(exe), std::nullopt) << exe;
  }
}

}  // namespace
}  // namespace tavro::platform
