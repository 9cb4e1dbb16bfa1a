#include "models/catalogue_read.h"

#include <functional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tavro::models {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

const std::string kCatalogueReadDigest(64, 'a');

json catalogue_read_a_file() {
  return {{"name", "model.onnx"},
          {"size", 5},
          {"sha256", kCatalogueReadDigest},
          {"url", "https://host.example/model.onnx"}};
}

json catalogue_read_a_component() {
  return {{"id", "model"},
          {"role", "speaker"},
          {"optional", true},
          {"dir", "folder"},
          {"name", "A model"},
          {"license", "MIT"},
          {"license_url", "https://host.example/license"},
          {"credit", "its makers"},
          {"files", json::array({catalogue_read_a_file()})}};
}

std::string catalogue_text(const json& component) { return json{{"components", json::array({component})}}.dump(); }

TEST(CatalogueRead, ReadsEveryFieldAndIgnoresUnknownKeys) {
  json component = catalogue_read_a_component();
  component["phone"] = true;
  component["build"] = "cpu";
  component["platform"] = "linux-x86_64";
  component["language"] = "ko";
  component["executable"] = "llama-server";
  component["unpack"] = true;
  component["added later"] = {{"nested", 1}};
  component["files"][0]["size"] = 5154941280;  // above 4 GiB, exact
  component["files"][0]["store"] = "/store/model.onnx";
  component["files"][0]["unpacks_to"] = "sub/model.bin";
  component["files"][0]["comment"] = "ignored";
  const json root = {{"about", "for people"}, {"components", json::array({component})}};

  auto read = read_manifest(root.dump());
  ASSERT_TRUE(read) << read.error().message;
  ASSERT_EQ(read->components.size(), 1u);
  const Component& c = read->components[0];
  EXPECT_EQ(c.id, "model");
  EXPECT_EQ(c.role, Role::Speaker);
  EXPECT_TRUE(c.optional);
  EXPECT_TRUE(c.phone);
  EXPECT_EQ(c.dir, "folder");
  EXPECT_EQ(c.build, "cpu");
  EXPECT_EQ(c.platform, "linux-x86_64");
  EXPECT_EQ(c.language, "ko");
  EXPECT_EQ(c.executable, "llama-server");
  EXPECT_TRUE(c.unpack);
  EXPECT_EQ(c.name, "A model");
  EXPECT_EQ(c.license, "MIT");
  EXPECT_EQ(c.license_url, "https://host.example/license");
  EXPECT_EQ(c.credit, "its makers");
  ASSERT_EQ(c.files.size(), 1u);
  EXPECT_EQ(c.files[0], (ComponentFile{"model.onnx", 5154941280ULL, kCatalogueReadDigest,
                                       "https://host.example/model.onnx", "/store/model.onnx", "sub/model.bin"}));
}

TEST(CatalogueRead, AbsentOptionalFieldsReadAsNone) {
  auto read = read_manifest(catalogue_text(catalogue_read_a_component()));
  ASSERT_TRUE(read) << read.error().message;
  const Component& c = read->components[0];
  EXPECT_FALSE(c.phone);
  EXPECT_FALSE(c.unpack);
  EXPECT_EQ(c.build, std::nullopt);
  EXPECT_EQ(c.platform, std::nullopt);
  EXPECT_EQ(c.language, std::nullopt);
  EXPECT_EQ(c.executable, std::nullopt);
  EXPECT_EQ(c.files[0].store, std::nullopt);
  EXPECT_EQ(c.files[0].unpacks_to, std::nullopt);
}

TEST(CatalogueRead, EveryRoleWordReadsAndNoOther) {
  const std::pair<const char*, std::optional<Role>> words[] = {
      {"endpoint", Role::Endpoint},
      {"recognizer", Role::Recognizer},
      {"recognizer-fallback", Role::RecognizerFallback},
      {"recognizer-cpu", Role::RecognizerCpu},
      {"recognizer-nemotron", Role::RecognizerNemotron},
      {"recognizer-runtime", Role::RecognizerRuntime},
      {"translator", Role::Translator},
      {"speaker", Role::Speaker},
      {"server", Role::Server},
      {"voice-model", Role::VoiceModel},
      {"voice", Role::Voice},
      {"own-voice", Role::OwnVoice},
      {"Speaker", std::nullopt},
      {"speakers", std::nullopt},
      {"voice_model", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [word, role] : words) {
    json component = catalogue_read_a_component();
    component["role"] = word;
    auto read = read_manifest(catalogue_text(component));
    if (role) {
      ASSERT_TRUE(read) << word << ": " << read.error().message;
      EXPECT_EQ(read->components[0].role, *role) << word;
      EXPECT_EQ(role_name(*role), word);
    } else {
      ASSERT_FALSE(read) << word;
      EXPECT_EQ(read.error().message, "components[0]: \"role\" \"" + std::string(word) + "\" is not a role");
    }
  }
}

struct Refused {
  const char* what;
  std::function<void(json& component)> change;
  const char* error;
};

TEST(CatalogueRead, RefusesMissingAndWronglyTypedFields) {
  const Refused cases[] = {
      {"no optional", [](json& c) { c.erase("optional"); }, "components[0]: \"optional\" is missing"},
      {"no id", [](json& c) { c.erase("id"); }, "components[0]: \"id\" is missing"},
      {"no role", [](json& c) { c.erase("role"); }, "components[0]: \"role\" is missing"},
      {"no dir", [](json& c) { c.erase("dir"); }, "components[0]: \"dir\" is missing"},
      {"no name", [](json& c) { c.erase("name"); }, "components[0]: \"name\" is missing"},
      {"no license", [](json& c) { c.erase("license"); }, "components[0]: \"license\" is missing"},
      {"no license_url", [](json& c) { c.erase("license_url"); }, "components[0]: \"license_url\" is missing"},
      {"no credit", [](json& c) { c.erase("credit"); }, "components[0]: \"credit\" is missing"},
      {"no files", [](json& c) { c.erase("files"); }, "components[0]: \"files\" is missing"},
      {"file without size", [](json& c) { c["files"][0].erase("size"); },
       "components[0].files[0]: \"size\" is missing"},
      {"file without sha256", [](json& c) { c["files"][0].erase("sha256"); },
       "components[0].files[0]: \"sha256\" is missing"},
      {"file without url", [](json& c) { c["files"][0].erase("url"); }, "components[0].files[0]: \"url\" is missing"},
      {"file without name", [](json& c) { c["files"][0].erase("name"); },
       "components[0].files[0]: \"name\" is missing"},
      {"negative size", [](json& c) { c["files"][0]["size"] = -1; },
       "components[0].files[0]: \"size\" is not an unsigned 64-bit integer"},
      {"fractional size", [](json& c) { c["files"][0]["size"] = 1.5; },
       "components[0].files[0]: \"size\" is not an unsigned 64-bit integer"},
      {"size as text", [](json& c) { c["files"][0]["size"] = "5"; },
       "components[0].files[0]: \"size\" is not an unsigned 64-bit integer"},
      {"optional as text", [](json& c) { c["optional"] = "true"; }, "components[0]: \"optional\" is not a boolean"},
      {"phone as null", [](json& c) { c["phone"] = nullptr; }, "components[0]: \"phone\" is not a boolean"},
      {"unpack as number", [](json& c) { c["unpack"] = 1; }, "components[0]: \"unpack\" is not a boolean"},
      {"build as null", [](json& c) { c["build"] = nullptr; }, "components[0]: \"build\" is not a string"},
      {"id as number", [](json& c) { c["id"] = 7; }, "components[0]: \"id\" is not a string"},
      {"store as array", [](json& c) { c["files"][0]["store"] = json::array(); },
       "components[0].files[0]: \"store\" is not a string"},
      {"files as object", [](json& c) { c["files"] = json::object(); }, "components[0]: \"files\" is not an array"},
      {"file as text", [](json& c) { c["files"][0] = "model.onnx"; }, "components[0].files[0]: is not an object"},
  };
  for (const auto& [what, change, error] : cases) {
    json component = catalogue_read_a_component();
    change(component);
    auto read = read_manifest(catalogue_text(component));
    ASSERT_FALSE(read) << what;
    EXPECT_EQ(read.error().kind, ErrorKind::InvalidInput) << what;
    EXPECT_EQ(read.error().message, error) << what;
  }
}

TEST(CatalogueRead, SizesAtTheEdgesOf64Bits) {
  json component = catalogue_read_a_component();
  component["files"][0]["size"] = 18446744073709551615ULL;
  auto largest = read_manifest(catalogue_text(component));
  ASSERT_TRUE(largest) << largest.error().message;
  EXPECT_EQ(largest->components[0].files[0].size, 18446744073709551615ULL);

  // One more does not fit: the text is written by hand, as no JSON library would write it.
  std::string text = catalogue_text(catalogue_read_a_component());
  const std::string size = "\"size\":5";
  ASSERT_NE(text.find(size), std::string::npos);
  for (const char* value : {"18446744073709551616", "5e3", "5.0", "-0"}) {
    std::string changed = text;
    changed.replace(changed.find(size), size.size(), std::string("\"size\":") + value);
    auto read = read_manifest(changed);
    ASSERT_FALSE(read) << value;
    EXPECT_EQ(read.error().message, "components[0].files[0]: \"size\" is not an unsigned 64-bit integer") << value;
  }
}

TEST(CatalogueRead, AFieldGivenTwiceIsRefusedAnUnknownOneIsNot) {
  const std::string text = catalogue_text(catalogue_read_a_component());
  const auto with = [&](const std::string& after, const std::string& inserted) {
    std::string changed = text;
    changed.insert(changed.find(after) + after.size(), inserted);
    return changed;
  };
  const std::pair<std::string, const char*> cases[] = {
      {with("\"components\":[{", "\"optional\":false,"), "components[0]: \"optional\" is given twice"},
      {with("\"components\":[{", "\"phone\":false,\"phone\":true,"), "components[0]: \"phone\" is given twice"},
      {with("\"files\":[{", "\"size\":5,"), "components[0].files[0]: \"size\" is given twice"},
      {with("{", "\"components\":[],"), "\"components\" is given twice"},
  };
  for (const auto& [changed, error] : cases) {
    auto read = read_manifest(changed);
    ASSERT_FALSE(read) << changed;
    EXPECT_EQ(read.error().message, error) << changed;
  }
  // Keys the catalogue does not know are ignored, given twice or not.
  EXPECT_TRUE(read_manifest(with("{", "\"about\":\"a\",\"about\":\"b\",")));
  EXPECT_TRUE(read_manifest(with("\"components\":[{", "\"note\":1,\"note\":2,")));
}

TEST(CatalogueRead, RefusesTextThatIsNotOneCatalogueObject) {
  const std::string valid = catalogue_text(catalogue_read_a_component());
  const std::pair<std::string, const char*> cases[] = {
      {valid + " {}", "the catalogue is not valid JSON: "},
      {valid + " x", "the catalogue is not valid JSON: "},
      {valid.substr(0, valid.size() - 1), "the catalogue is not valid JSON: "},
      {"", "the catalogue is not valid JSON: "},
      {"[]", "the catalogue is not a JSON object"},
      {"{}", "\"components\" is missing"},
      {"{\"components\": {}}", "\"components\" is not an array"},
  };
  for (const auto& [text, error] : cases) {
    auto read = read_manifest(text);
    ASSERT_FALSE(read) << text;
    EXPECT_THAT(read.error().message, HasSubstr(error)) << text;
  }
  // White space after the value is fine, and the parser says where it stopped.
  EXPECT_TRUE(read_manifest(valid + " \n\t"));
  EXPECT_THAT(read_manifest(valid + " x").error().message, HasSubstr("line 1, column"));
}

}  // namespace
}  // namespace tavro::models
