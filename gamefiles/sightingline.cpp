/*
 * Takes chat-log lines apart by position and by marker text, and turns their stamps into seconds
 * since 1970 and those back into text. StampTime checks the stamp's fixed layout; FieldsOfLine and
 * EntryZone share Bracket, which splits a player's entry around its brackets, while CountLineZone
 * reads the zone out of a line that counts players. A part that is not found comes out empty, or
 * as kNoTime for a stamp. No time zone is applied: the stamp's clock is taken as it stands.
 */
#include "gamefiles/sightingline.h"

#include <cstdio>
#include <cstring>

#include "gamefiles/wholine.h"

namespace gamefiles {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// Reads text without a bounds check, so the caller must have made sure of from + count characters.
// On false, value may hold the digits read so far.
bool Digits(std::string_view text, std::size_t from, std::size_t count, int& value) {
  value = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    // A day of the month may stand with a blank before it.
    if (text[i] == ' ' && i == from && count > 1) continue;
    if (!wholine::IsDigit(text[i])) return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// Days from 1970-01-01 of a civil date in the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day at the year's end: 1970-01-01 is day 306
  // of 1969 and day 135080 of era 4, and 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  // Division rounds toward zero; the 399 makes it round down for years before 0, which keeps yoe
  // within 0 to 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, unsigned& month, unsigned& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March: doy 306 gives mp 10, which is January, and day 306 - 306 + 1 = 1.
  // January and February belong to the next civil year, hence the year's correction below.
  const unsigned mp = (5 * doy + 2) / 153;
  day = doy - (153 * mp + 2) / 5 + 1;
  month = mp < 10 ? mp + 3 : mp - 9;
  year = static_cast<int>(y + (month <= 2));
}

// The message after the stamp; the text after the "[" that follows the
// status marks, and where its "] " stands.
struct Bracketed {
  std::string_view inside;  // between "[" and "] "
  std::string_view rest;    // after "] "
};

bool Bracket(std::string_view line, Bracketed& out) {
  if (line.size() <= wholine::kStampLength) return false;
  const std::string_view message = line.substr(wholine::kStampLength);
  const std::size_t open = message.find('[');
  if (open == kNone) return false;
  // The blank is part of the mark, so a "]" at the very end of the line does not count.
  const std::size_t close = message.find("] ", open + 1);
  if (close == kNone) return false;
  out.inside = message.substr(open + 1, close - open - 1);
  out.rest = message.substr(close + 2);
  return true;
}

std::string_view TrimmedEnd(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

LogTime TimeOfDate(int year, int month, int day) {
  return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400;
}

LogTime StampTime(std::string_view line) {
  // [Mon Jan 05 20:15:12 2004]
  if (line.size() < 26 || line[0] != '[' || line[4] != ' ' || line[8] != ' ' ||
      line[11] != ' ' || line[14] != ':' || line[17] != ':' || line[20] != ' ' ||
      line[25] != ']') {
    return kNoTime;
  }
  static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  int month = 0;
  for (int m = 0; m < 12; ++m) {
    if (std::memcmp(line.data() + 5, kMonths + 3 * m, 3) == 0) month = m + 1;
  }
  int day, hour, minute, second, year;
  if (month == 0 || !Digits(line, 9, 2, day) || !Digits(line, 12, 2, hour) ||
      !Digits(line, 15, 2, minute) || !Digits(line, 18, 2, second) ||
      !Digits(line, 21, 4, year)) {
    return kNoTime;
  }
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Second 60, a leap second, passes and counts as second 0 of the next minute.
  if (day < 1 || day > kDays[month - 1] || hour > 23 || minute > 59 || second > 60) {
    return kNoTime;
  }
  // Jan 05 20:15:12 2004 is day 12422: 12422 * 86400 + 72000 + 900 + 12 = 1073333712.
  return TimeOfDate(year, month, day) + hour * 3600 + minute * 60 + second;
}

PlayerFields FieldsOfLine(std::string_view line) {
  PlayerFields fields;
  Bracketed b;
  if (!Bracket(line, b)) return fields;
  std::size_t digits = 0;
  while (digits < b.inside.size() && wholine::IsDigit(b.inside[digits])) ++digits;
  // "[50 Cleric] " gives the level "50" and the class "Cleric"; "[ANONYMOUS] " gives an empty
  // level and the class "ANONYMOUS".
  fields.level = b.inside.substr(0, digits);
  std::string_view cls = b.inside.substr(digits);
  while (!cls.empty() && cls.front() == ' ') cls.remove_prefix(1);
  fields.playerClass = TrimmedEnd(cls);
  // The name, then " (Race)", then " <Guild>".
  std::string_view rest = b.rest;
  const std::size_t race = rest.find(" (");
  if (race != kNone) {
    const std::size_t close = rest.find(')', race + 2);
    if (close != kNone) {
      fields.race = rest.substr(race + 2, close - race - 2);
      rest = rest.substr(close + 1);
    }
  }
  const std::size_t guild = rest.find('<');
  if (guild != kNone) {
    const std::size_t close = rest.find('>', guild + 1);
    if (close != kNone) fields.guild = rest.substr(guild + 1, close - guild - 1);
  }
  return fields;
}

std::string EntryZone(std::string_view line) {
  Bracketed b;
  if (!Bracket(line, b)) return {};
  const std::size_t at = b.rest.find("ZONE: ");
  if (at == kNone) return {};
  std::string_view zone = TrimmedEnd(b.rest.substr(at + 6));
  // A group seeker's mark may follow the zone.
  if (zone.size() > 4 && zone.substr(zone.size() - 4) == " LFG") {
    zone = TrimmedEnd(zone.substr(0, zone.size() - 4));
  }
  return std::string(zone);
}

std::string CountLineZone(std::string_view line) {
  if (line.size() <= wholine::kStampLength) return {};
  const std::string_view message = line.substr(wholine::kStampLength);
  const std::size_t player = message.find(" player");
  if (player == kNone) return {};
  // Searched from the count's " player" on, so an earlier " in " is passed over.
  const std::size_t in = message.find(" in ", player);
  if (in == kNone) return {};
  std::string_view zone = message.substr(in + 4);
  // The last period ends the sentence; one inside the zone's name stays.
  const std::size_t stop = zone.rfind('.');
  if (stop != kNone) zone = zone.substr(0, stop);
  zone = TrimmedEnd(zone);
  // "There are 45 players in EverQuest." names the whole world, no zone.
  if (zone.substr(0, 9) == "EverQuest") return {};
  return std::string(zone);
}

std::string DateText(LogTime time) {
  if (time == kNoTime) return {};
  std::int64_t days = time / 86400;
  // Division rounds toward zero: a time of -60 gives 0 days but lies in day -1, 1969-12-31.
  if (time % 86400 < 0) --days;
  int year;
  unsigned month, day;
  CivilFromDays(days, year, month, day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", year, month, day);
  return text;
}

std::string DateTimeText(LogTime time) {
  if (time == kNoTime) return {};
  // The remainder of a time before 1970 is negative: -60 becomes 86340, shown as 23:59.
  std::int64_t seconds = time % 86400;
  if (seconds < 0) seconds += 86400;
  char text[16];
  std::snprintf(text, sizeof text, " %02d:%02d", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60));
  return DateText(time) + text;
}

}  // namespace gamefiles
