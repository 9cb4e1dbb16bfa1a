// The people of a calendar file: the organisation a mail address names, and a person's name from the
// CN parameter of an ORGANIZER or ATTENDEE line.
//
//   mail_organisation("mailto:minsu@mail.acme.co.kr");   // "Acme"
//   person_name("\"Kim, Minsu (Sales)\"");                // "Minsu Kim"
//
// Pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavro::app::context {

// mail_organisation: for a value that starts with "mailto:" (any ASCII case), the organisation its domain
// (after the last "@", trimmed, trailing full stops dropped, lower-cased) names: the second label from the end,
// or the third when the last is a two-letter country code after a second-level label ("co", "ac", ...) and
// there are more than two labels. The label must have at least 3 bytes of ASCII letters, digits and hyphens
// with at least one letter, and be neither a free-mail provider nor a reserved name; it is written with each
// hyphen-separated piece capitalised ("acme-robotics": "Acme Robotics"). None otherwise.
std::optional<std::string> mail_organisation(std::string_view value);

// person_name: the name a CN value gives: what lies inside round or square brackets dropped, white space
// collapsed, quotes and apostrophes trimmed off the ends; "Last, First" with exactly one comma becomes
// "First Last". None when nothing is left or the text holds "@" (an address is not a name).
std::optional<std::string> person_name(std::string_view cn);

}  // namespace tavro::app::context
