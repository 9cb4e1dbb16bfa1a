#include "sharing/phones/room/phones_room.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sharing/testing/texts_testing.h"

namespace tavro::app::sharing {
namespace {

base::SteadyTime at(std::int64_t ms) { return base::SteadyTime{} + std::chrono::milliseconds(ms); }

using testing::repeated;

PhonesRoom korean_english() { return room_new(std::pair<std::string, std::string>{"ko", "en"}); }

TEST(PhonesRoom, ANameKeepsItsFirst24CharactersWithoutMarkupOrControlsTrimmed) {
  struct Case {
    std::string name;
    std::string given;
    std::string want;
  };
  const Case cases[] = {
      {"a plain name", "Ana", "Ana"},
      {"markup characters are removed, not escaped", "  <b>Kim</b> & \"Lee's\"  ", "bKim/b  Lees"},
      {"control characters of both ranges are removed",
       "A\tB\nC\x7f"
       "D\u0085E\u009fF\x01",
       "ABCDEF"},
      {"only 24 characters are kept", "abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrstuvwx"},
      {"removed characters do not count", "<<<<>>>>abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvwx"},
      {"Hangul counts one per character", "가나다라마바사아자차카타파하가나다라마바사아자차카타",
       "가나다라마바사아자차카타파하가나다라마바사아자차"},
      {"a name of 200 bytes keeps 24 of its characters", repeated("\U0001F600", 50), repeated("\U0001F600", 24)},
      {"white space is trimmed after the cut", " abcdefghijklmnopqrstuvw tail", "abcdefghijklmnopqrstuvw"},
      {"white space beyond ASCII is trimmed", "\u3000Mina\u00a0", "Mina"},
      {"bytes that are not UTF-8 become the replacement character", "Jo\xff", "Jo\uFFFD"},
      {"a name of spaces and angle brackets becomes empty", "  < > <<  >> ", ""},
  };
  for (const Case& c : cases) {
    PhonesRoom room = korean_english();
    ASSERT_TRUE(room_join(room, "t", c.given, "en", at(0)).has_value()) << c.name;
    EXPECT_EQ(room.phones.back().name, c.want) << c.name;
  }
}

TEST(PhonesRoom, AJoinNeedsOneOfTheRoomsLanguagesByteForByte) {
  struct Case {
    std::string lang;
    bool joins;
  };
  const Case cases[] = {{"ko", true}, {"en", true}, {"EN", false}, {"en ", false}, {"", false}, {"ja", false}};
  for (const Case& c : cases) {
    PhonesRoom room = korean_english();
    const auto joined = room_join(room, "t", "Ana", c.lang, at(0));
    EXPECT_EQ(joined.has_value(), c.joins) << c.lang;
    if (!c.joins) {
      EXPECT_EQ(joined.error(), PhonesJoinRefusal::BadLanguage);
      EXPECT_TRUE(room.phones.empty());
      EXPECT_EQ(room.next_number, 1u);
    }
  }
  PhonesRoom without = room_new(std::nullopt);
  EXPECT_EQ(room_join(without, "t", "Ana", "", at(0)).error(), PhonesJoinRefusal::BadLanguage);
}

// The roster holds eight phones seen within 20 s; numbers keep rising.
TEST(PhonesRoom, TheNinthJoinIsRefusedWhileEightWereSeenWithin20Seconds) {
  PhonesRoom room = korean_english();
  for (std::uint32_t i = 1; i <= 8; ++i) {
    EXPECT_EQ(room_join(room, "token" + std::to_string(i), "", "ko", at(i * 100)), i);
  }
  EXPECT_EQ(room_join(room, "token9", "", "ko", at(20'099)).error(), PhonesJoinRefusal::Full);  // phone 1 at 19.999 s
  EXPECT_EQ(room.phones.size(), 8u);
  ASSERT_NE(room_phone_by_token(room, "token2", at(20'099)), nullptr);  // phone 2 seen again
  EXPECT_EQ(room_join(room, "token9", "", "ko", at(20'300)), 9u);       // phones 1 and 3 are 20 s old
  std::vector<std::uint32_t> numbers;
  for (const PhoneEntry& phone : room.phones) numbers.push_back(phone.number);
  EXPECT_EQ(numbers, (std::vector<std::uint32_t>{2, 4, 5, 6, 7, 8, 9}));
}

TEST(PhonesRoom, NumbersAreNeverReusedAndPruningNamesThePhonesInRosterOrder) {
  PhonesRoom room = korean_english();
  for (std::uint32_t i = 1; i <= 3; ++i) ASSERT_TRUE(room_join(room, std::to_string(i), "", "en", at(0)));
  EXPECT_TRUE(room_remove(room, 2));
  EXPECT_FALSE(room_remove(room, 2));
  EXPECT_EQ(room_prune(room, at(19'999)), std::vector<std::uint32_t>{});
  EXPECT_EQ(room_prune(room, at(20'000)), (std::vector<std::uint32_t>{1, 3}));
  EXPECT_TRUE(room.phones.empty());
  EXPECT_EQ(room_join(room, "4", "", "en", at(20'000)), 4u);
}

TEST(PhonesRoom, ATokenFindsOnlyItsOwnPhoneAndRenewsIt) {
  PhonesRoom room = korean_english();
  ASSERT_TRUE(room_join(room, "abc", "", "en", at(0)));
  ASSERT_TRUE(room_join(room, "abd", "", "ko", at(0)));
  ASSERT_TRUE(room_join(room, "ab", "", "en", at(0)));
  struct Case {
    std::string token;
    std::uint32_t want;  // 0: none
  };
  const Case cases[] = {{"abd", 2}, {"abc", 1}, {"ab", 3}, {"abcd", 0}, {"a", 0}, {"", 0}, {"ABC", 0}, {"abe", 0}};
  for (const Case& c : cases) {
    PhoneEntry* found = room_phone_by_token(room, c.token, at(5000));
    EXPECT_EQ(found ? found->number : 0u, c.want) << c.token;
  }
  EXPECT_EQ(room.phones[0].last_seen, at(5000));
  room.phones[2].last_seen = at(0);
  ASSERT_NE(room_phone_by_token(room, "abd", at(9000)), nullptr);
  EXPECT_EQ(room.phones[1].last_seen, at(9000));
  EXPECT_EQ(room.phones[2].last_seen, at(0));  // a lookup renews only the phone it found
}

TEST(PhonesRoom, LanguagesAndLabelsComeFromTheRoster) {
  PhonesRoom room = korean_english();
  ASSERT_TRUE(room_join(room, "1", "Mina", "en", at(0)));
  ASSERT_TRUE(room_join(room, "2", " <> ", "ko", at(0)));
  ASSERT_TRUE(room_join(room, "3", "", "en", at(0)));
  EXPECT_EQ(room_languages(room), (std::vector<std::string>{"en", "ko"}));
  struct Case {
    std::uint32_t number;
    std::string label_template;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {1, "Phone {n}", "Mina"}, {2, "Phone {n}", "Phone 2"},    {3, "{n}번 {n}", "3번 3"}, {3, "Phone", "Phone"},
      {3, "{n", "{n"},          {4, "Phone {n}", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(phone_label(room, c.number, c.label_template), c.want) << c.label_template;
  EXPECT_TRUE(room_languages(room_new(std::nullopt)).empty());
}

}  // namespace
}  // namespace tavro::app::sharing
