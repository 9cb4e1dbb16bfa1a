/*
 * Lays out folder trees in a temporary folder and checks what the presence functions make of them:
 * find_executable for unpacked programs, file_present for single files, and installed_path, which
 * combines them; component_entry_path is checked by joining paths alone. The helpers build
 * catalogue entries and files of a given length, since type and size decide presence and content
 * does not. Within a test, files stay in the tree from one expectation to the next, so the order
 * of the steps matters. The last two tests take their components from manifest() and from JSON
 * read by read_manifest.
 */
#include "models/installed.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "models/catalogue_read.h"
#include "models/kept_record.h"
#include "models/lookups.h"
#include "models/manifest.h"

namespace tavro::models {
namespace {

namespace fs = std::filesystem;
using base::testing::TempFolder;

// Has the length of a SHA-256 digest in hexadecimal. It matches no file on purpose or otherwise:
// the presence checks never compute a digest.
const std::string kInstalledDigest(64, 'a');

// Leaves unpacks_to unset, so file_present judges the entry by its size until a test sets that
// field.
ComponentFile installed_a_file(const std::string& name, std::uint64_t size) {
  return ComponentFile{name, size, kInstalledDigest, "https://host.example/" + name, {}, {}};
}

// Leaves unpack and executable untouched, so installed_path checks file by file and
// component_entry_path uses its fallback program names.
Component installed_a_component(Role role, std::string dir, std::vector<ComponentFile> files) {
  Component component;
  component.id = "test";
  component.role = role;
  component.dir = std::move(dir);
  component.files = std::move(files);
  return component;
}

// With unpack set, installed_path searches for the executable and never looks at the files, so no
// test has to create the 100-byte archive.
Component a_server() {
  Component server =
      installed_a_component(Role::Server, "llama-b11981-linux-cpu", {installed_a_file("llama.tar.gz", 100)});
  server.unpack = true;
  server.executable = "llama-server";
  return server;
}

// A folder of the test: made with every folder above it.
fs::path folder_at(const TempFolder& root, const std::string& relative) {
  const fs::path folder = root.path() / relative;
  fs::create_directories(folder);
  return folder;
}

// resize_file sets the length without writing data; the added bytes read as zeros and usually take
// no disk space, which makes a file of several gigabytes cheap. A second call for the same path
// gives that file a new size.
fs::path file_at(const TempFolder& root, const std::string& relative, std::uint64_t size = 1) {
  const fs::path file = root.path() / relative;
  fs::create_directories(file.parent_path());
  base::testing::write_text(file, "");
  fs::resize_file(file, size);
  return file;
}

// Each case has a top folder of its own under the root, so a file made for one case cannot answer
// the search of another.
TEST(FindExecutable, SearchesFourLevelsDownDepthFirstInByteOrder) {
  TempFolder root;
  const auto find = [&](const std::string& folder) { return find_executable(root / folder, "llama-server", 4); };

  file_at(root, "deep/one/two/llama-server");
  EXPECT_EQ(find("deep"), root / "deep/one/two/llama-server");
  // The program is five levels down. The depth falls from 4 to 0 on reaching folder "4", where
  // only that folder's own file is tried, so "5" is never entered.
  file_at(root, "too-deep/1/2/3/4/5/llama-server");
  EXPECT_EQ(find("too-deep"), std::nullopt);
  // The deepest place that still counts: folder "4" is reached with depth 0, and its own file is
  // checked before the depth ends the search.
  file_at(root, "four/1/2/3/4/llama-server");
  EXPECT_EQ(find("four"), root / "four/1/2/3/4/llama-server");

  // In bytes "B" is 0x42 and "a" is 0x61. An order that ignores case would put "a" first and
  // return the other copy.
  file_at(root, "order/a/llama-server");
  file_at(root, "order/B/llama-server");
  EXPECT_EQ(find("order"), root / "order/B/llama-server") << "\"B\" sorts before \"a\"";

  file_at(root, "prefix/llama-b11981/llama-server");
  file_at(root, "prefix/llama/bin/llama-server");
  EXPECT_EQ(find("prefix"), root / "prefix/llama/bin/llama-server") << "\"llama\" before \"llama-b11981\"";

  file_at(root, "own/a/llama-server");
  file_at(root, "own/llama-server");
  EXPECT_EQ(find("own"), root / "own/llama-server") << "the folder's own copy wins";

  // Subfolder "a" is searched to its end before "b" is looked at, so its copy wins although the
  // one in "b" is two levels nearer.
  file_at(root, "depth-first/a/1/2/llama-server");
  file_at(root, "depth-first/b/llama-server");
  EXPECT_EQ(find("depth-first"), root / "depth-first/a/1/2/llama-server") << "the first subfolder, however deep";

  // Here the copy under "a" is one level too deep. Running out of depth in one branch only ends
  // that branch, and the search goes on with "b".
  file_at(root, "past-the-limit/a/1/2/3/4/llama-server");
  file_at(root, "past-the-limit/b/llama-server");
  EXPECT_EQ(find("past-the-limit"), root / "past-the-limit/b/llama-server");

  EXPECT_EQ(find("missing"), std::nullopt);
  EXPECT_EQ(find_executable(root / "own", "llama-server", 0), root / "own/llama-server");
  EXPECT_EQ(find_executable(root / "deep", "llama-server", 0), std::nullopt);
}

TEST(FindExecutable, NeverEntersLinksAndTakesOnlyRegularFiles) {
  TempFolder root;
  // A real program that only the links below lead to: a search that entered them would return a
  // path instead of nullopt.
  file_at(root, "elsewhere/llama-server");
  folder_at(root, "linked");
  fs::create_directory_symlink(root / "elsewhere", root / "linked/a");
  // The target is relative to the folder holding the link, so it names the test's root, which
  // contains "linked" again.
  fs::create_directory_symlink("..", root / "linked/loop");  // a loop, were it followed
  EXPECT_EQ(find_executable(root / "linked", "llama-server", 4), std::nullopt);

  // A link to the program itself is a file after following it.
  folder_at(root, "file-link");
  // The answer is the path of the link as it was found, not the path of its target.
  fs::create_symlink(root / "elsewhere/llama-server", root / "file-link/llama-server");
  EXPECT_EQ(find_executable(root / "file-link", "llama-server", 4), root / "file-link/llama-server");

  // Named like the program but no file: a folder, a FIFO, a dangling link, a link loop.
  folder_at(root, "impostors/1/llama-server");
  folder_at(root, "impostors/2");
  ASSERT_EQ(::mkfifo((root / "impostors/2/llama-server").c_str(), 0600), 0);
  folder_at(root, "impostors/3");
  fs::create_symlink(root / "nowhere", root / "impostors/3/llama-server");
  folder_at(root, "impostors/4");
  // The link names itself, so resolving it fails with an error, which regular_file_at reports as
  // no file.
  fs::create_symlink("llama-server", root / "impostors/4/llama-server");
  EXPECT_EQ(find_executable(root / "impostors", "llama-server", 4), std::nullopt);
  // Folder "5" sorts after the four impostors, so finding this copy shows that each of them was
  // passed over rather than ending the search.
  file_at(root, "impostors/5/llama-server");
  EXPECT_EQ(find_executable(root / "impostors", "llama-server", 4), root / "impostors/5/llama-server");
}

TEST(FindExecutableDeathTest, PassesOverFoldersItCannotList) {
  TempFolder root;
  file_at(root, "tree/a/llama-server");
  file_at(root, "tree/b/llama-server");
  // The search may run as another user, who needs the execute permission to pass through these
  // folders and the read permission to list them.
  for (const fs::path& open : {root.path(), root / "tree", root / "tree/b"}) {
    fs::permissions(open, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  }
  fs::permissions(root / "tree/b/llama-server", fs::perms::others_read, fs::perm_options::add);
  // "a" sorts before "b", so the search meets the closed folder first and must carry on after it.
  // The child exits with 0 when it found the copy in "b", 1 for any other answer and 2 when it
  // could not give up root.
  fs::permissions(root / "tree/a", fs::perms::none);
  // Permissions do not bind root: the search runs as "nobody" then, in a process of its own.
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(2);
        std::_Exit(find_executable(root / "tree", "llama-server", 4) == root / "tree/b/llama-server" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(FilePresent, BySizeTypeAndUnpackedFile) {
  TempFolder root;
  const fs::path folder = folder_at(root, "component");
  struct Case {
    const char* what;
    ComponentFile file;
    bool present;
  };
  file_at(root, "component/exact.onnx", 1000);
  file_at(root, "component/short.onnx", 999);
  base::testing::write_text(folder / "wrong-content.onnx", std::string(10, 'x'));
  // 5154941280 does not fit in 32 bits: cut to them it would be 859973984, so this size fails if
  // any step narrows it.
  file_at(root, "component/huge.gguf", 5154941280ULL);  // sparse
  folder_at(root, "component/folder.onnx");
  fs::create_symlink(folder / "exact.onnx", folder / "linked.onnx");
  fs::create_symlink(folder / "nowhere", folder / "dangling.onnx");
  // Opening a FIFO for reading normally blocks until a writer appears, so a check that opened it
  // would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo((folder / "fifo.onnx").c_str(), 0600), 0);
  file_at(root, "component/empty.onnx", 0);
  file_at(root, "component/ipadic/sys.dic", 3);
  // The archive itself is never written. Only the file it unpacks to exists, with 3 bytes, as the
  // size of an unpacked file is not compared.
  ComponentFile archive = installed_a_file("ipadic.zip", 10519550);
  archive.unpacks_to = "ipadic/sys.dic";
  ComponentFile archive_gone = archive;
  archive_gone.unpacks_to = "ipadic/missing.dic";
  // Shows the order inside file_present: unpacks_to is asked before the rule that a size of 0
  // means absent.
  ComponentFile unknown_archive = archive;
  unknown_archive.size = 0;

  // The two FIFO rows fail for different reasons: size 0 is refused before the path is looked at,
  // while size 1 gets as far as the type check. The empty file shows that 0 means an unknown size
  // and not a size to match.
  const Case cases[] = {
      {"exact size", installed_a_file("exact.onnx", 1000), true},
      {"one byte short", installed_a_file("short.onnx", 1000), false},
      {"right size, wrong bytes", installed_a_file("wrong-content.onnx", 10), true},
      {"above 4 GiB", installed_a_file("huge.gguf", 5154941280ULL), true},
      {"missing", installed_a_file("missing.onnx", 1), false},
      {"a folder", installed_a_file("folder.onnx", 4096), false},
      {"a link to the file", installed_a_file("linked.onnx", 1000), true},
      {"a dangling link", installed_a_file("dangling.onnx", 1), false},
      {"a FIFO, never opened", installed_a_file("fifo.onnx", 0), false},
      {"a FIFO of any size", installed_a_file("fifo.onnx", 1), false},
      {"size not known, empty file", installed_a_file("empty.onnx", 0), false},
      {"unpacked file there, archive deleted", archive, true},
      {"unpacked file missing", archive_gone, false},
      {"unpacked file there, archive size not known", unknown_archive, true},
  };
  for (const auto& [what, file, present] : cases) EXPECT_EQ(file_present(file, folder), present) << what;
  EXPECT_FALSE(file_present(installed_a_file("exact.onnx", 1000), root / "no-such-folder"));
}

TEST(InstalledPath, UnpackedComponentsByTheirProgram) {
  TempFolder root;
  const Component server = a_server();
  EXPECT_EQ(installed_path(server, root.path()), std::nullopt);
  file_at(root, "llama-b11981-linux-cpu/build/bin/llama-server");
  EXPECT_EQ(installed_path(server, root.path()), root / "llama-b11981-linux-cpu/build/bin/llama-server");

  // The program is still on disk from the step above. Without an executable name there is nothing
  // to search for, so the component counts as not installed.
  Component nameless = server;
  nameless.executable.reset();
  EXPECT_EQ(installed_path(nameless, root.path()), std::nullopt);
}

TEST(InstalledPath, OtherComponentsWhenEveryFileIsPresent) {
  TempFolder root;
  // An empty dir places the file directly in the models folder. The answer for a translator is
  // that file, whereas the recognizer below is answered with its folder.
  const Component translator =
      installed_a_component(Role::Translator, "", {installed_a_file("gemma-4-E4B_q4_0-it.gguf", 5154941280ULL)});
  const Component recognizer =
      installed_a_component(Role::Recognizer, "parakeet-tdt-0.6b-v3",
                            {installed_a_file("config.json", 10), installed_a_file("vocab.txt", 20)});
  EXPECT_EQ(installed_path(translator, root.path()), std::nullopt);
  file_at(root, "gemma-4-E4B_q4_0-it.gguf", 5154941280ULL);
  EXPECT_EQ(installed_path(translator, root.path()), root / "gemma-4-E4B_q4_0-it.gguf");

  file_at(root, "parakeet-tdt-0.6b-v3/config.json", 10);
  EXPECT_EQ(installed_path(recognizer, root.path()), std::nullopt) << "one file is missing";
  file_at(root, "parakeet-tdt-0.6b-v3/vocab.txt", 20);
  EXPECT_EQ(installed_path(recognizer, root.path()), root / "parakeet-tdt-0.6b-v3");
}

TEST(ComponentEntryPath, ByRole) {
  // Need not exist: component_entry_path joins names and never asks the file system.
  const fs::path models = "/models";
  // Two files, so that the cases show that only the first one names the entry path.
  const std::vector<ComponentFile> files = {installed_a_file("first.onnx", 1), installed_a_file("second.onnx", 1)};
  const std::pair<Role, const char*> cases[] = {
      {Role::Endpoint, "/models/dir/first.onnx"},
      {Role::Translator, "/models/dir/first.onnx"},
      {Role::Speaker, "/models/dir/first.onnx"},
      {Role::RecognizerRuntime, "/models/dir/nemo-speech"},
      {Role::Server, "/models/dir/llama-server"},
      {Role::Recognizer, "/models/dir"},
      {Role::RecognizerFallback, "/models/dir"},
      {Role::RecognizerCpu, "/models/dir"},
      {Role::RecognizerNemotron, "/models/dir"},
      {Role::VoiceModel, "/models/dir"},
      {Role::Voice, "/models/dir"},
      {Role::OwnVoice, "/models/dir"},
  };
  for (const auto& [role, path] : cases) {
    EXPECT_EQ(component_entry_path(installed_a_component(role, "dir", files), models), fs::path(path))
        << role_name(role);
  }
  Component server = installed_a_component(Role::Server, "dir", files);
  server.executable = "llama-server.exe";
  EXPECT_EQ(component_entry_path(server, models), "/models/dir/llama-server.exe");
  EXPECT_EQ(component_entry_path(installed_a_component(Role::Speaker, "", files), models), "/models/first.onnx");
  // Without files there is no first name to join, so the folder itself is the answer.
  EXPECT_EQ(component_entry_path(installed_a_component(Role::Endpoint, "dir", {}), models), "/models/dir");
  EXPECT_EQ(component_entry_path(installed_a_component(Role::Recognizer, "", files), models), "/models");
}

TEST(InstalledPath, AFileWhoseSizeTheCatalogueLeavesEmptyIsCheckedAgainstItsPublishersRecord) {
  TempFolder root;
  // Relies on manifest() giving this file the size 0. With a size stated there, installed_path
  // would compare against it and never read the kept record.
  const Component* endpoint = component_for_role(manifest(), Role::Endpoint);
  ASSERT_NE(endpoint, nullptr);
  file_at(root, "endpoint/smart-turn-v3.1-cpu.onnx", 0);
  EXPECT_EQ(installed_path(*endpoint, root.path()), std::nullopt) << "an empty file is no model";
  // A plausible length is not enough: with no kept record there is no size to compare, and the
  // file counts as absent.
  file_at(root, "endpoint/smart-turn-v3.1-cpu.onnx", 8'000'000);
  EXPECT_EQ(installed_path(*endpoint, root.path()), std::nullopt) << "no size to check it against";

  // With its publisher's record kept at the install, the file's size is the record's, exactly.
  const ComponentFile& model = endpoint->files.front();
  KeptRecord kept{.component = endpoint->id, .files = {}};
  // The record supplies the size missing from the catalogue. Its digest does not belong to the
  // file on disk, which goes unnoticed because only the size is compared.
  kept.put({model.name, model.url, "main", FileRecord{8'000'000, kInstalledDigest, DigestKind::Sha256}});
  ASSERT_TRUE(write_kept_record(*endpoint, root.path(), kept));
  EXPECT_EQ(installed_path(*endpoint, root.path()), root / "endpoint/smart-turn-v3.1-cpu.onnx");
  file_at(root, "endpoint/smart-turn-v3.1-cpu.onnx", 7'999'999);
  EXPECT_EQ(installed_path(*endpoint, root.path()), std::nullopt) << "one byte short of the record";
  file_at(root, "endpoint/smart-turn-v3.1-cpu.onnx", 0);
  EXPECT_EQ(installed_path(*endpoint, root.path()), std::nullopt);

  // A server archive's size does not matter: its program decides.
  const Component* server = server_component(manifest(), "cpu");
  ASSERT_NE(server, nullptr);
  // Two levels below the component's folder, within the search depth. The archive is not created.
  file_at(root, "llama-b11981-linux-cpu/llama-b11981/bin/llama-server");
  EXPECT_EQ(installed_path(*server, root.path()), root / "llama-b11981-linux-cpu/llama-b11981/bin/llama-server");
}

// What the settings ask of the catalogue: the end-of-turn model, the first installed voice model, the Korean
// recognizer's folder; here with a catalogue whose sizes are known, as a build with published data has.
TEST(InstalledPath, TheSettingsFindTheirModelsThroughTheCatalogue) {
  // Quoted here so that it can be spliced into the JSON as a complete string value.
  const std::string digest = "\"" + kInstalledDigest + "\"";
  // Both voice models share one folder and its tokenizer.json and differ only in their model file;
  // the int8 one is listed first, which matters for the lookups below.
  auto catalogue = read_manifest(R"({"components": [
    {"id": "endpoint-v3.1", "role": "endpoint", "optional": true, "dir": "endpoint", "name": "Smart Turn",
     "license": "BSD-2-Clause", "license_url": "https://l.example", "credit": "c",
     "files": [{"name": "smart-turn-v3.1-cpu.onnx", "size": 8, "sha256": )" +
                                 digest + R"(, "url": "https://u.example"}]},
    {"id": "kokoro-82m-int8", "role": "voice-model", "optional": true, "dir": "kokoro-82m-v1.0", "name": "Kokoro",
     "license": "Apache-2.0", "license_url": "https://l.example", "credit": "c",
     "files": [{"name": "model_quantized.onnx", "size": 4, "sha256": )" +
                                 digest + R"(, "url": "https://u.example"},
               {"name": "tokenizer.json", "size": 2, "sha256": )" +
                                 digest + R"(, "url": "https://u.example"}]},
    {"id": "kokoro-82m", "role": "voice-model", "optional": true, "dir": "kokoro-82m-v1.0", "name": "Kokoro",
     "license": "Apache-2.0", "license_url": "https://l.example", "credit": "c",
     "files": [{"name": "model.onnx", "size": 16, "sha256": )" +
                                 digest + R"(, "url": "https://u.example"},
               {"name": "tokenizer.json", "size": 2, "sha256": )" +
                                 digest + R"(, "url": "https://u.example"}]},
    {"id": "nemotron-korean", "role": "recognizer-nemotron", "optional": true,
     "dir": "nemotron-3.5-asr-streaming-0.6b", "name": "Nemotron", "license": "OpenMDW-1.1",
     "license_url": "https://l.example", "credit": "c",
     "files": [{"name": "model.gguf", "size": 1, "sha256": )" +
                                 digest + R"(, "url": "https://u.example"}]}
  ]})");
  ASSERT_TRUE(catalogue) << catalogue.error().message;
  TempFolder models;
  // Walks the components in catalogue order, so when several voice models are installed the one
  // listed first wins.
  const auto first_installed_voice_model = [&]() -> std::optional<fs::path> {
    for (const Component& component : catalogue->components) {
      if (component.role != Role::VoiceModel) continue;
      if (auto path = installed_path(component, models.path())) return path;
    }
    return std::nullopt;
  };

  const Component* endpoint = component_for_role(*catalogue, Role::Endpoint);
  ASSERT_NE(endpoint, nullptr);
  EXPECT_EQ(installed_path(*endpoint, models.path()), std::nullopt);
  EXPECT_EQ(first_installed_voice_model(), std::nullopt);

  file_at(models, "endpoint/smart-turn-v3.1-cpu.onnx", 8);
  EXPECT_EQ(installed_path(*endpoint, models.path()), models / "endpoint/smart-turn-v3.1-cpu.onnx");
  // The int8 model is tried first and fails on model_quantized.onnx, then the full model has both
  // its files. The shared folder is the path for either, so the missing file is what tells them
  // apart.
  file_at(models, "kokoro-82m-v1.0/model.onnx", 16);
  file_at(models, "kokoro-82m-v1.0/tokenizer.json", 2);
  EXPECT_EQ(first_installed_voice_model(), models / "kokoro-82m-v1.0") << "the full model, the int8 one missing";
  // component_for_role goes by the catalogue alone: it returns the first entry with the role even
  // though that one is not installed.
  EXPECT_EQ(component_for_role(*catalogue, Role::VoiceModel)->id, "kokoro-82m-int8");

  const Component* korean = find_component(*catalogue, "nemotron-korean");
  ASSERT_NE(korean, nullptr);
  // Nothing was created for this component; component_folder gives the path whether or not the
  // folder exists.
  EXPECT_EQ(component_folder(*korean, models.path()), models / "nemotron-3.5-asr-streaming-0.6b");
}

}  // namespace
}  // namespace tavro::models
