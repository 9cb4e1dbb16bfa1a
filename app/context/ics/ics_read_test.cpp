#include "context/ics/ics_read.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "context/ics/ics_people.h"

namespace tavro::app::context {
namespace {

using Strings = std::vector<std::string>;

// The reading's time in these tests: 2026-11-02 (a Monday) 12:00 UTC.
constexpr std::int64_t kNow = 1'793'620'800'000;

// One VEVENT holding `lines` (CRLF line ends, as calendar programs write them).
std::string event_of(const Strings& lines) {
  std::string text = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  return text + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

CalendarEvent read(const std::string& text) {
  std::optional<CalendarEvent> event = ics_read(text, kNow);
  EXPECT_TRUE(event) << text;
  return event.value_or(CalendarEvent{});
}

TEST(IcsRead, TitlesThroughMarksFoldingAndEscapes) {
  struct Case {
    std::string text;
    std::string title;
  };
  const std::vector<Case> cases = {
      {"\xEF\xBB\xBF\xEF\xBB\xBF" + event_of({"SUMMARY:Plan"}), "Plan"},
      {event_of({"SUMMARY:Quarterly", " review"}), "Quarterlyreview"},
      {event_of({"SUMMARY:Quarterly", "  review"}), "Quarterly review"},
      {event_of({"SUMMARY:Quarterly", "\treview"}), "Quarterlyreview"},
      {event_of({"SUMMARY:Budget\\, plan\\nnext"}), "Budget, plan next"},
      {event_of({"SUMMARY:a\\;b\\\\c\\td\\"}), "a;b\\ctd"},
      {event_of({"SUMMARY:  ", "SUMMARY:Second"}), "Second"},
      {event_of({"SUMMARY:First", "SUMMARY:Second"}), "First"},
      {event_of({"summary;LANGUAGE=en:Lower name"}), "Lower name"},
      {"BEGIN:VEVENT\nSUMMARY:No carriage returns\nEND:VEVENT", "No carriage returns"},
      {event_of({"SUMMARY:", "", " after the empty line"}), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.text).title, c.title) << c.text;
}

TEST(IcsRead, NoEventWithoutAFinishedVevent) {
  const Strings texts = {
      "",
      "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n",
      "BEGIN:VEVENT\r\nSUMMARY:Never ended\r\n",
      "BEGIN:VEVENT \r\nSUMMARY:Blank after\r\nEND:VEVENT\r\n",
      "\xEF\xBB\xBF"
      "BEGIN:VCALENDAR\r\n\xEF\xBB\xBF"
      "BEGIN:VEVENT\r\nSUMMARY:x\r\nEND:VEVENT\r\n",
      "BEGIN:VEVENT\r\nBEGIN:VALARM\r\nEND:VEVENT\r\n",
  };
  for (const std::string& text : texts) EXPECT_FALSE(ics_read(text, kNow)) << text;
}

TEST(IcsRead, Starts) {
  struct Case {
    std::string line;
    std::optional<EventStart> start;
  };
  const std::vector<Case> cases = {
      {"DTSTART;VALUE=DATE:20240115", EventStart{"2024-01-15", std::nullopt, false}},
      {"DTSTART;VALUE=date:20240115T093000Z", EventStart{"2024-01-15", std::nullopt, false}},
      {"DTSTART:20240115", EventStart{"2024-01-15", std::nullopt, false}},
      {"DTSTART:20240115T093000Z", EventStart{"2024-01-15", "09:30", true}},
      {"DTSTART:20240115T093000z", EventStart{"2024-01-15", "09:30", true}},
      {"DTSTART;TZID=Asia/Seoul:20240115T093000", EventStart{"2024-01-15", "00:30", true}},
      {"DTSTART;TZID=America/New_York:20240115T093000", EventStart{"2024-01-15", "14:30", true}},
      {"DTSTART;TZID=America/New_York:20240715T093000", EventStart{"2024-07-15", "13:30", true}},
      {"DTSTART;TZID=\"Eastern Standard Time\":20240115T233000", EventStart{"2024-01-16", "04:30", true}},
      {"DTSTART;TZID=Korea Standard Time:20240101T083000", EventStart{"2023-12-31", "23:30", true}},
      {"DTSTART;TZID=US/Pacific:20240310T023000", EventStart{"2024-03-10", "10:30", true}},
      {"DTSTART;TZID=America/New_York:20241103T013000", EventStart{"2024-11-03", "05:30", true}},
      {"DTSTART;TZID=America/New_York:20240115T093000Z", EventStart{"2024-01-15", "09:30", true}},
      {"DTSTART;TZID=Nowhere/Known:20240115T093000", EventStart{"2024-01-15", "09:30", false}},
      {"DTSTART;TZID=Asia/Seoul;VALUE=DATE:20240115", EventStart{"2024-01-15", std::nullopt, false}},
      {"DTSTART: 20240229T2359 ", EventStart{"2024-02-29", "23:59", false}},
      {"DTSTART:2024-01-15", std::nullopt},
      {"DTSTART:20240115T9", std::nullopt},
      {"DTSTART:20240115t093000", std::nullopt},
      {"DTSTART:20240115X", std::nullopt},
      {"DTSTART:20241399T999900", std::nullopt},
      {"DTSTART:20240001", std::nullopt},
      {"DTSTART:20240100", std::nullopt},
      {"DTSTART:20230229", std::nullopt},
      {"DTSTART:20240431", std::nullopt},
      {"DTSTART:20240115T240000", std::nullopt},
      {"DTSTART:20240115T096000", std::nullopt},
      {"DTSTART:2024011", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(read(event_of({c.line})).start, c.start) << c.line;
  // The second DTSTART wins, also when it cannot be read.
  EXPECT_EQ(read(event_of({"DTSTART:20240115", "DTSTART:20240116T1000"})).start,
            (EventStart{"2024-01-16", "10:00", false}));
  EXPECT_EQ(read(event_of({"DTSTART:20240115", "DTSTART:bad"})).start, std::nullopt);
}

// A weekly Monday meeting at 09:30 New York time since 2024 (an hour long), whose 2026-11-02 occurrence
// was moved to the Tuesday and whose 2026-11-09 one is skipped.
Strings weekly(const Strings& more) {
  Strings lines = {"UID:weekly-1", "SUMMARY:Weekly sync", "DTSTART;TZID=America/New_York:20240108T093000",
                   "DTEND;TZID=America/New_York:20240108T103000", "RRULE:FREQ=WEEKLY;BYDAY=MO"};
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

TEST(IcsRead, ARepeatingMeetingStartsAtItsOccurrenceNotOverByNow) {
  struct Case {
    std::string what;
    std::string text;
    std::int64_t now;
    EventStart start;
  };
  const std::int64_t hour = 3'600'000;
  const std::string moved =
      "BEGIN:VEVENT\r\nUID:weekly-1\r\nRECURRENCE-ID;TZID=America/New_York:20261102T093000\r\n"
      "DTSTART;TZID=America/New_York:20261103T160000\r\nSUMMARY:Moved\r\nEND:VEVENT\r\n";
  const std::string other =
      "BEGIN:VEVENT\r\nUID:other\r\nRECURRENCE-ID;TZID=America/New_York:20261102T093000\r\n"
      "DTSTART;TZID=America/New_York:20261102T080000\r\nEND:VEVENT\r\n";
  const std::vector<Case> cases = {
      {"the week's Monday, in UTC", event_of(weekly({})), kNow, {"2026-11-02", "14:30", true}},
      {"still under way at 15:00 UTC", event_of(weekly({})), kNow + 3 * hour, {"2026-11-02", "14:30", true}},
      {"over at 15:30 UTC: next week", event_of(weekly({})), kNow + 4 * hour, {"2026-11-09", "14:30", true}},
      {"a skipped week",
       event_of(weekly({"EXDATE;TZID=America/New_York:20261102T093000,20261109T093000"})),
       kNow,
       {"2026-11-16", "14:30", true}},
      {"an override at its own time, its title the series'",
       moved + event_of(weekly({})),
       kNow,
       {"2026-11-03", "21:00", true}},
      {"the override after the series, the Monday it replaced left out",
       event_of(weekly({})) + moved,
       kNow,
       {"2026-11-03", "21:00", true}},
      {"an override of another meeting changes nothing",
       event_of(weekly({})) + other,
       kNow,
       {"2026-11-02", "14:30", true}},
      {"a series that ended: its last meeting",
       event_of(weekly({})).replace(event_of(weekly({})).find("BYDAY=MO"), 8, "BYDAY=MO;COUNT=3"),
       kNow,
       {"2024-01-22", "14:30", true}},
      {"a rule that cannot be read: the first",
       event_of(weekly({})).replace(event_of(weekly({})).find("FREQ=WEEKLY"), 11, "FREQ=SOMETIMES"),
       kNow,
       {"2024-01-08", "14:30", true}},
      {"a monthly second Tuesday, in UTC",
       event_of({"DTSTART:20240109T090000Z", "RRULE:FREQ=MONTHLY;BYDAY=2TU"}),
       kNow,
       {"2026-11-10", "09:00", true}},
      {"an all-day yearly one, today counted",
       event_of({"DTSTART;VALUE=DATE:20201102", "RRULE:FREQ=YEARLY"}),
       kNow,
       {"2026-11-02", std::nullopt, false}},
  };
  for (const Case& c : cases) {
    const std::optional<CalendarEvent> event = ics_read(c.text, c.now);
    ASSERT_TRUE(event) << c.what;
    EXPECT_EQ(event->start, c.start) << c.what;
    EXPECT_EQ(event->title, c.what.starts_with("an override at") ? "Weekly sync" : event->title) << c.what;
  }
}

TEST(IcsRead, ACharacterAFoldCutInTwoIsWholeOnceUnfolded) {
  // "회의" is ED 9A 8C EC 9D 98: a writer folding by bytes cut it after its fourth byte.
  const std::string text =
      "BEGIN:VEVENT\r\nSUMMARY:Weekly \xED\x9A\x8C\xEC\r\n \x9D\x98 sync\r\n"
      "DESCRIPTION:Bad \xFF byte\r\nEND:VEVENT\r\n";
  const CalendarEvent event = read(text);
  EXPECT_EQ(event.title, "Weekly 회의 sync");
  EXPECT_EQ(event.description, "Bad \uFFFD byte");
}

TEST(IcsPeople, OrganisationsFromMailDomains) {
  struct Case {
    std::string value;
    std::optional<std::string> organisation;
  };
  const std::vector<Case> cases = {
      {"mailto:a@mail.acme.co.kr", "Acme"},
      {"MAILTO:a@acme.com", "Acme"},
      {"mailto:a@co.kr", std::nullopt},
      {"mailto:a@gmail.com", std::nullopt},
      {"mailto:a@example.com", std::nullopt},
      {"mailto:a@123.com", std::nullopt},
      {"mailto:a@my-big--firm.io", "My Big Firm"},
      {"mailto:a@acme.com.", "Acme"},
      {"mailto:a@ACME.COM ", "Acme"},
      {"mailto:a@b@acme-robotics.de", "Acme Robotics"},
      {"mailto:acme.com", std::nullopt},
      {"mailto:a@localhost", std::nullopt},
      {"mailto:a@ac.uk", std::nullopt},
      {"mailto:a@uni.ac.uk", "Uni"},
      {"mailto:a@ab.com", std::nullopt},
      {"mailto:a@acme_x.com", std::nullopt},
      {"mailto:a@..com", std::nullopt},
      {"a@acme.com", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(mail_organisation(c.value), c.organisation) << c.value;
}

TEST(IcsPeople, NamesFromCn) {
  struct Case {
    std::string cn;
    std::optional<std::string> name;
  };
  const std::vector<Case> cases = {
      {"Kim (Sales)", "Kim"},
      {"Park, Jisoo", "Jisoo Park"},
      {"Lee, Ann, PhD", "Lee, Ann, PhD"},
      {", Ann", ", Ann"},
      {"ann@acme.com", std::nullopt},
      {"  'Ann   Lee'  ", "Ann Lee"},
      {"Ann [x (y] z) Lee", "Ann Lee"},
      {"Ann ) Lee", "Ann Lee"},
      {"(Room)", std::nullopt},
      {"\"\"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(person_name(c.cn), c.name) << c.cn;
}

TEST(IcsRead, PeopleAndOrganisations) {
  struct Case {
    Strings lines;
    Strings attendees;
    Strings organisations;
  };
  const std::vector<Case> cases = {
      {{"ATTENDEE;CN=\"Park, Jisoo\";ROLE=REQ:mailto:jisoo@acme.co.kr"}, {"Jisoo Park"}, {"Acme"}},
      {{"ATTENDEE;CN=\"Lee: the; lead\":mailto:lee@beta.io"}, {"Lee: the; lead"}, {"Beta"}},
      {{"ATTENDEE;CUTYPE=ROOM;CN=Room 1:mailto:room@acme.com"}, {}, {}},
      {{"ATTENDEE;CUTYPE=individual;CN=Ann:mailto:ann@acme.com"}, {"Ann"}, {"Acme"}},
      {{"ATTENDEE;CN=ann@acme.com:mailto:ann@acme.com"}, {}, {"Acme"}},
      {{"ATTENDEE:mailto:ann@acme.com", "ATTENDEE;CN=Bo:mailto:bo@gmail.com"}, {"Bo"}, {"Acme"}},
      {{"ATTENDEE;CN=Ann:mailto:a@acme.com", "ATTENDEE;CN=Bo:mailto:b@beta.com", "ORGANIZER;CN=Cy:mailto:c@gamma.com",
        "ORGANIZER;CN=Di:mailto:d@delta.com"},
       {"Di", "Cy", "Ann", "Bo"},
       {"Delta", "Gamma", "Acme", "Beta"}},
      {{"ATTENDEE;CN=Ann:mailto:a@ACME.com", "ATTENDEE;CN=ANN:mailto:a@acme.com"}, {"Ann"}, {"Acme"}},
      {{"ATTENDEE;CN=Ann:mailto:a@acme-x.com", "ATTENDEE;CN=Bo:mailto:b@ACME-X.com"}, {"Ann", "Bo"}, {"Acme X"}},
      {{"BEGIN:VALARM", "ATTENDEE;CN=Alarm:mailto:a@acme.com", "END:VALARM"}, {}, {}},
  };
  for (const Case& c : cases) {
    const CalendarEvent event = read(event_of(c.lines));
    EXPECT_EQ(event.attendees, c.attendees) << c.lines.front();
    EXPECT_EQ(event.organisations, c.organisations) << c.lines.front();
  }
}

TEST(IcsRead, AtMostTwoHundredPeopleAndTwentyOrganisations) {
  Strings lines;
  for (int i = 0; i < 10'000; ++i) {
    lines.push_back("ATTENDEE;CN=Person " + std::to_string(i) + ":mailto:p@org" + std::to_string(i) + ".com");
  }
  const CalendarEvent event = read(event_of(lines));
  ASSERT_EQ(event.attendees.size(), kMaxAttendees);
  EXPECT_EQ(event.attendees.back(), "Person 199");
  ASSERT_EQ(event.organisations.size(), kMaxOrganisations);
  EXPECT_EQ(event.organisations.back(), "Org19");
}

TEST(IcsRead, Descriptions) {
  struct Case {
    Strings lines;
    std::string description;
  };
  const std::vector<Case> cases = {
      {{"DESCRIPTION:Budget\\nHiring\\n-:~-:~-:~-:~-:~-:~-:~-:~-:~\\nJoin the call"}, "Budget\nHiring"},
      {{"DESCRIPTION:Budget\\n-------\\nHiring"}, "Budget\n-------\nHiring"},
      {{"DESCRIPTION:See https://x.io/a and www.acme.com or <a@b.c> mail ann@acme.com now"}, "See and or mail now"},
      {{"DESCRIPTION:  one\\n\\n  two  "}, "one\n\ntwo"},
      {{"DESCRIPTION:https://only.link", "DESCRIPTION:Second"}, "Second"},
      {{"DESCRIPTION:First", "DESCRIPTION:Second"}, "First"},
      {{"DESCRIPTION:Event", "BEGIN:VALARM", "DESCRIPTION:Reminder", "END:VALARM"}, "Event"},
      {{"BEGIN:VALARM", "DESCRIPTION:Reminder", "END:VALARM", "DESCRIPTION:Event"}, "Event"},
  };
  for (const Case& c : cases) EXPECT_EQ(read(event_of(c.lines)).description, c.description) << c.lines.front();
  const std::string long_agenda(30'000, 'x');
  EXPECT_EQ(read(event_of({"DESCRIPTION:" + long_agenda})).description.size(), kMaxDescriptionChars);
}

TEST(IcsRead, ChoosesTheRecurringMeetingOverItsOverrides) {
  const std::string override_one = "BEGIN:VEVENT\r\nRECURRENCE-ID:20240122T0930\r\nSUMMARY:Moved\r\nEND:VEVENT\r\n";
  const std::string override_two =
      "BEGIN:VEVENT\r\nRECURRENCE-ID:20240129T0930\r\nSUMMARY:Moved again\r\nEND:VEVENT\r\n";
  const std::string recurring = "BEGIN:VEVENT\r\nRRULE:FREQ=WEEKLY\r\nSUMMARY:Weekly\r\nEND:VEVENT\r\n";
  EXPECT_EQ(read(override_one + recurring).title, "Weekly");
  EXPECT_EQ(read(recurring + override_one).title, "Weekly");
  EXPECT_EQ(read(override_one + override_two).title, "Moved");
  // An event nested in an event counts as nesting only; the outer one is read.
  EXPECT_EQ(
      read("BEGIN:VEVENT\r\nBEGIN:VEVENT\r\nSUMMARY:Inner\r\nEND:VEVENT\r\nSUMMARY:Outer\r\nEND:VEVENT\r\n").title,
      "Outer");
}

TEST(IcsRead, OutsideInputNeverBreaksIt) {
  std::string deep = "BEGIN:VEVENT\r\n";
  for (int i = 0; i < 50'000; ++i) deep += "BEGIN:X\r\n";
  EXPECT_FALSE(ics_read(deep + "SUMMARY:Deep\r\nEND:VEVENT\r\n", kNow));
  std::string folded = "BEGIN:VEVENT\r\nSUMMARY:a";
  for (int i = 0; i < 20'000; ++i) folded += "\r\n b";
  EXPECT_EQ(read(folded + "\r\nEND:VEVENT\r\n").title.size(), 20'001u);
  EXPECT_EQ(read(event_of({"SUMMARY:\xEF\xBF\xBD caf\xC3\xA9", ":no name", ";X=1:no name", "SUMMARY"})).title,
            "\xEF\xBF\xBD caf\xC3\xA9");
}

TEST(CollapseWhitespace, JoinsThePiecesWithOneSpace) {
  EXPECT_EQ(collapse_whitespace("  a \t b\u3000\u00a0c\n"), "a b c");
  EXPECT_EQ(collapse_whitespace(" \n "), "");
}

}  // namespace
}  // namespace tavro::app::context
