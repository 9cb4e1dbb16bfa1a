#include "os/update/release_manifest.h"

#include <charconv>
#include <cstdio>

#include "cloud/cloud_url.h"
#include "cloud/json_text.h"

namespace tavro::app::os {
namespace {

std::unexpected<Error> invalid(std::string_view reason) {
  return fail(ErrorKind::InvalidInput, "the update manifest is not valid: " + std::string(reason));
}

// number_at: the `digits` decimal digits at `at`, or none.
std::optional<int> number_at(std::string_view text, std::size_t at, std::size_t digits) {
  if (at + digits > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

bool leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap(year) ? 29 : kDays[month - 1];
}

// member_text: the member `key` of `object` as a text; none when absent or null; an error for another type.
Result<std::optional<std::string>> member_text(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::optional<std::string>();
  if (!found->is_string()) return fail(ErrorKind::InvalidInput, key);
  return std::optional<std::string>(found->get<std::string>());
}

}  // namespace

std::optional<ReleaseDate> release_date_parse(std::string_view text) {
  ReleaseDate date;
  const auto y = number_at(text, 0, 4), mo = number_at(text, 5, 2), d = number_at(text, 8, 2);
  const auto h = number_at(text, 11, 2), mi = number_at(text, 14, 2), s = number_at(text, 17, 2);
  if (!y || !mo || !d || !h || !mi || !s || text[4] != '-' || text[7] != '-' || text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  if (text[10] != 'T' && text[10] != 't' && text[10] != ' ') return std::nullopt;
  date = {.year = *y, .month = *mo, .day = *d, .hour = *h, .minute = *mi, .second = *s};
  if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > days_in(date.year, date.month) ||
      date.hour > 23 || date.minute > 59 || date.second > 59) {
    return std::nullopt;
  }
  std::size_t at = 19;
  if (at < text.size() && text[at] == '.') {
    const std::size_t start = ++at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    if (at == start || at - start > 9) return std::nullopt;
    date.fraction = std::string(text.substr(start, at - start));
  }
  const std::string_view zone = text.substr(std::min(at, text.size()));
  if (zone == "Z" || zone == "z") return date;
  if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':') return std::nullopt;
  const auto oh = number_at(zone, 1, 2), om = number_at(zone, 4, 2);
  if (!oh || !om || *oh > 23 || *om > 59) return std::nullopt;
  date.offset_minutes = (zone[0] == '-' ? -1 : 1) * (*oh * 60 + *om);
  return date;
}

std::string release_date_text(const ReleaseDate& date) {
  std::string fraction = date.fraction;
  while (fraction.size() > 1 && fraction.back() == '0') fraction.pop_back();
  if (fraction.empty()) fraction = "0";
  const int offset = date.offset_minutes < 0 ? -date.offset_minutes : date.offset_minutes;
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%s %c%02d:%02d:00", date.year, date.month, date.day,
                date.hour, date.minute, date.second, fraction.c_str(), date.offset_minutes < 0 ? '-' : '+', offset / 60,
                offset % 60);
  return text;
}

Result<UpdateRelease> release_manifest_parse(std::string_view text) {
  if (text.size() > kManifestMost) return invalid("too large");
  auto parsed = cloud::json_text_parse(text);
  if (!parsed || !parsed->is_object()) return invalid("not JSON");
  const nlohmann::json& manifest = *parsed;

  UpdateRelease release;
  const auto version = member_text(manifest, "version");
  if (!version || !*version) return invalid("no version");
  auto semantic = core::semantic_version_parse(**version);
  if (!semantic) return invalid("the version is not a semantic version");
  release.version = std::move(*semantic);
  release.version_text = **version;

  const auto notes = member_text(manifest, "notes");
  if (!notes) return invalid("the notes are not a text");
  release.notes = *notes;
  const auto date = member_text(manifest, "pub_date");
  if (!date) return invalid("the date is not valid");
  if (*date) {
    release.date = release_date_parse(**date);
    if (!release.date) return invalid("the date is not valid");
  }

  const auto platforms = manifest.find("platforms");
  if (platforms == manifest.end() || !platforms->is_object()) return invalid("no release for this platform");
  const auto entry = platforms->find(kPlatformKey);
  if (entry == platforms->end() || !entry->is_object()) return invalid("no release for this platform");
  const auto url = member_text(*entry, "url");
  if (!url || !*url) return invalid("no release for this platform");
  const auto address = cloud::cloud_url_parse(**url);
  if (!address || address->scheme != "https") return invalid("the download address is not https");
  release.url = **url;
  const auto signature = member_text(*entry, "signature");
  if (!signature || !*signature || (*signature)->empty()) return invalid("no signature");
  release.signature = **signature;
  return release;
}

}  // namespace tavro::app::os
