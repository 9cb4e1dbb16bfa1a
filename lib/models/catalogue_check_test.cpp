#include "models/catalogue_check.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace tavro::models {
namespace {

const std::string kCatalogueCheckDigest(64, 'a');

ComponentFile catalogue_check_a_file(std::string name) {
  return ComponentFile{std::move(name), 10, kCatalogueCheckDigest, "https://host.example/f", {}, {}};
}

Component catalogue_check_a_component(std::string id, std::string dir) {
  Component component;
  component.id = std::move(id);
  component.role = Role::Voice;
  component.dir = std::move(dir);
  component.name = "A component";
  component.files = {catalogue_check_a_file("voice.bin")};
  return component;
}

struct Broken {
  const char* what;
  std::function<void(Manifest&)> change;
  const char* error;  // nullptr: still valid
};

TEST(CatalogueCheck, EachInvariantIsHeld) {
  const Broken cases[] = {
      {"same id twice", [](Manifest& m) { m.components[1].id = "first"; },
       "the id \"first\" is given to two components"},
      {"no files", [](Manifest& m) { m.components[1].files.clear(); }, "components[1] has no files"},
      {"unpacked without a program", [](Manifest& m) { m.components[0].unpack = true; },
       "components[0] is unpacked but names no executable"},
      {"a shared folder lists the same file", [](Manifest&) {}, nullptr},
      {"a shared folder lists another file under one name", [](Manifest& m) { m.components[1].files[0].size = 11; },
       "components[1].files[0]: \"voice.bin\" is listed for the same folder with another size or digest"},
      {"the same name in two folders",
       [](Manifest& m) {
         m.components[1].dir = "other";
         m.components[1].files[0].size = 11;
       },
       nullptr},
      {"an unpacked archive meets a file of the models folder",
       [](Manifest& m) {
         m.components[0].dir = "";
         m.components[1].unpack = true;
         m.components[1].executable = "tool";
         m.components[1].files[0].sha256 = std::string(64, 'b');
       },
       "components[1].files[0]: \"voice.bin\" is listed for the same folder with another size or digest"},
      {"a digest in capitals", [](Manifest& m) { m.components[0].files[0].sha256 = std::string(64, 'A'); },
       "components[0].files[0]: \"sha256\" is not 64 lower-case hexadecimal digits"},
      {"a short digest", [](Manifest& m) { m.components[0].files[0].sha256 = "abc"; },
       "components[0].files[0]: \"sha256\" is not 64 lower-case hexadecimal digits"},
      {"a nested folder", [](Manifest& m) { m.components[0].dir = "a/b/c"; }, nullptr},
      {"the models folder itself", [](Manifest& m) { m.components[0].dir = ""; }, nullptr},
  };
  for (const auto& [what, change, error] : cases) {
    Manifest manifest{
        {catalogue_check_a_component("first", "shared"), catalogue_check_a_component("second", "shared")}};
    change(manifest);
    auto checked = check_manifest(manifest);
    if (error == nullptr) {
      EXPECT_TRUE(checked) << what << ": " << checked.error().message;
    } else {
      ASSERT_FALSE(checked) << what;
      EXPECT_EQ(checked.error().message, error) << what;
    }
  }
}

TEST(CatalogueCheck, NoPathLeavesTheModelsFolder) {
  const std::pair<const char*, std::function<void(Component&, std::string)>> fields[] = {
      {"dir", [](Component& c, std::string v) { c.dir = std::move(v); }},
      {"executable", [](Component& c, std::string v) { c.executable = std::move(v); }},
      {"files[0].name", [](Component& c, std::string v) { c.files[0].name = std::move(v); }},
      {"files[0].unpacks_to", [](Component& c, std::string v) { c.files[0].unpacks_to = std::move(v); }},
  };
  const std::string escapes[] = {"/etc", "..", "a/../..", "a//b", "a/", ".", "a\\b", std::string("a\0b", 3)};
  for (const auto& [field, set] : fields) {
    for (const std::string& value : escapes) {
      Component component = catalogue_check_a_component("only", "folder");
      set(component, value);
      auto checked = check_manifest(Manifest{{component}});
      ASSERT_FALSE(checked) << field << " " << value;
      EXPECT_EQ(checked.error().message,
                "components[0]: \"" + std::string(field) + "\" is not a folder inside the models folder");
    }
  }
  // Names joined by "/" are fine where a path is allowed, but not in a file's or program's name.
  Component nested = catalogue_check_a_component("only", "nemotron/cpu");
  nested.files[0].unpacks_to = "ipadic/sys.dic";
  EXPECT_TRUE(check_manifest(Manifest{{nested}}));
  nested.files[0].name = "sub/voice.bin";
  EXPECT_FALSE(check_manifest(Manifest{{nested}}));
}

}  // namespace
}  // namespace tavro::models
