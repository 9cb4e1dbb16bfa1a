// The voice file as outside input: its read checks in order, a round trip through the sealing, a failed write
// that keeps the old file, deleting with and without files, and day numbers.
#include "assist/own_voice/my_voice_file.h"

#include <fstream>

#include <gtest/gtest.h>

#include "base/files.h"
#include "core/testing/test_app.h"
#include "platform/fake/fake_data_protection.h"
#include "platform/linux/key_file_protection.h"

namespace tavro::app::assist {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

speech::OwnVoiceVector stored_vector() {
  speech::OwnVoiceVector vector{};
  for (std::size_t i = 0; i < vector.size(); ++i) vector[i] = static_cast<float>(i) * 0.001f - 0.5f;
  return vector;
}

std::string voice_data() {
  const auto bytes = speech::voice_data_write(stored_vector());
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string bytes_of(const fs::path& file) { return *base::read_file(file, 1 << 20); }

class MyVoiceFile : public ::testing::Test {
 protected:
  MyVoiceFile() {
    t.make_with(settings::settings_default());
    path = *my_voice_path(*t.app);
  }

  // seal: `plain` sealed for ann under `binding` as the whole voice file.
  void seal(std::string_view plain, std::string_view binding = kVoiceBinding) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << *ann.protect(plain, binding);
  }

  core::testing::TestApp t;
  fs::path path;
  platform::FakeDataProtection ann{"ann"};
};

TEST_F(MyVoiceFile, LiesInTheVoiceFolderOfTheProgramsDataFolder) {
  EXPECT_EQ(path, t.home.path() / "data" / "tavro" / "voice" / "my-voice.bin") << path;
}

TEST_F(MyVoiceFile, WhatIsReadIsCheckedInOrderAndEachFaultHasItsText) {
  struct Case {
    const char* what;
    std::string plain;
    std::string error;
  };
  const std::string day = {'\x10', '\x27', '\0', '\0'};
  const Case cases[] = {
      {"the magic alone", "TVVF", "too short"},
      {"another version", std::string("TVVF\x02", 5), "a format this version does not read"},
      {"another version, no day", std::string("TVVF\x00", 5), "a format this version does not read"},
      {"a part of the day", std::string("TVVF\x01", 5) + "abc", "too short"},
      {"another magic", "TVVX" + std::string("\x01", 1) + day + voice_data(), "not voice data"},
      {"shorter than the magic", "TV", "not voice data"},
      {"nothing", "", "not voice data"},
      {"no voice data", std::string("TVVF\x01", 5) + day, "voice data: not voice data"},
      {"a lying voice-data record", std::string("TVVF\x01", 5) + day + voice_data().substr(0, 100),
       "voice data: of an unexpected size"},
  };
  for (const Case& c : cases) {
    seal(c.plain);
    const auto read = my_voice_read(path, ann);
    ASSERT_FALSE(read) << c.what;
    EXPECT_EQ(read.error().kind, ErrorKind::InvalidInput) << c.what;
    EXPECT_EQ(read.error().message, c.error) << c.what;
  }
}

TEST_F(MyVoiceFile, AFileOfAnotherUserOrBindingOrChangedDoesNotDecrypt) {
  ASSERT_TRUE(my_voice_write(path, ann, stored_vector(), 20'000));
  platform::FakeDataProtection bob("bob");
  EXPECT_EQ(my_voice_read(path, bob).error().message, "could not be decrypted for this user");
  std::string changed = bytes_of(path);
  changed[changed.size() / 2] ^= 1;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << changed;
  EXPECT_EQ(my_voice_read(path, ann).error().message, "could not be decrypted for this user");
  seal(std::string("TVVF\x01", 5) + std::string(4, '\0') + voice_data(), "another binding");
  EXPECT_EQ(my_voice_read(path, ann).error().message, "could not be decrypted for this user");
}

TEST_F(MyVoiceFile, AMissingFileIsNoVoiceAndAnUnreadableOneIsASystemError) {
  const auto missing = my_voice_read(path, ann);
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
  fs::create_directories(path);  // a folder where the file should be
  const auto unreadable = my_voice_read(path, ann);
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error().kind, ErrorKind::Io);
}

TEST_F(MyVoiceFile, WhatIsWrittenReadsBackAndIsNeverPlainOnDisk) {
  const std::shared_ptr<platform::DataProtection> real =
      platform::key_file_protection(t.home.path() / "keys" / "protection.key");
  for (platform::DataProtection* protection : {static_cast<platform::DataProtection*>(&ann), real.get()}) {
    ASSERT_TRUE(my_voice_write(path, *protection, stored_vector(), 4'000'000'000u));
    const auto read = my_voice_read(path, *protection);
    ASSERT_TRUE(read && *read) << (read ? "none" : read.error().message);
    EXPECT_EQ((*read)->vector, stored_vector());
    EXPECT_EQ((*read)->last_used_day, 4'000'000'000u);
    EXPECT_FALSE(bytes_of(path).starts_with("TVVF"));
    EXPECT_EQ(bytes_of(path).find("qwen3"), std::string::npos);  // the voice data's model name is sealed too
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, base::kPrivateFile);
    EXPECT_FALSE(fs::exists(base::temp_path_for(path)));
  }
}

TEST_F(MyVoiceFile, AFailedWriteLeavesTheOldFile) {
  ASSERT_TRUE(my_voice_write(path, ann, stored_vector(), 7));
  const std::string before = bytes_of(path);
  ann.fail_protect(true);
  EXPECT_EQ(my_voice_write(path, ann, stored_vector(), 8).error().message, "could not be encrypted");
  ann.fail_protect(false);
  fs::create_directories(base::temp_path_for(path) / "blocked");  // the ".tmp" cannot be made
  EXPECT_FALSE(my_voice_write(path, ann, stored_vector(), 9));
  EXPECT_EQ(bytes_of(path), before);
  EXPECT_EQ((*my_voice_read(path, ann))->last_used_day, 7u);
  EXPECT_EQ(my_voice_write("my-voice.bin", ann, stored_vector(), 9).error().message, "no folder");
}

TEST_F(MyVoiceFile, DeletingRemovesBothFilesAndAnEmptyFolderAndNeedsNoFile) {
  ASSERT_TRUE(my_voice_delete_files(path));  // nothing there
  fs::create_directories(path.parent_path());
  ASSERT_TRUE(my_voice_delete_files(path));
  EXPECT_FALSE(fs::exists(path.parent_path()));

  ASSERT_TRUE(my_voice_write(path, ann, stored_vector(), 1));
  std::ofstream(base::temp_path_for(path)) << "half";
  std::ofstream(path.parent_path() / "other") << "kept";
  ASSERT_TRUE(my_voice_delete_in(path.parent_path().parent_path()));
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(fs::exists(base::temp_path_for(path)));
  EXPECT_TRUE(fs::exists(path.parent_path() / "other"));  // a folder with more in it stays

  fs::create_directories(path / "inside");  // cannot go: the first failure answers, the rest stays
  std::ofstream(base::temp_path_for(path)) << "half";
  EXPECT_FALSE(my_voice_delete_files(path));
  EXPECT_TRUE(fs::exists(base::temp_path_for(path)));
}

TEST(MyVoiceDay, CountsWholeUtcDaysSince1970AndNoneBefore) {
  const std::pair<base::WallTime, std::uint32_t> cases[] = {
      {sys_days{year{1969} / 12 / 31} + hours{23}, 0},     {sys_days{year{1970} / 1 / 1}, 0},
      {sys_days{year{1970} / 1 / 1} + seconds{86'399}, 0}, {sys_days{year{1970} / 1 / 2}, 1},
      {sys_days{year{2027} / 1 / 1} + hours{12}, 20'819},
  };
  for (const auto& [at, day] : cases) EXPECT_EQ(my_voice_day(at), day);
}

}  // namespace
}  // namespace tavro::app::assist
