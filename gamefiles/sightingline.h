#pragma once
// What one who-listing line says, read in full: the few lines a log's reading
// keeps for each player (its latest, its latest shown openly, the count line
// of its listing) are read once, after the pass over the log.
#include <string>
#include <string_view>

#include "gamefiles/sightings.h"

namespace gamefiles {

// The time of a line's stamp, "[Mon Jan 05 20:15:12 2004]"; kNoTime when the
// line does not begin with one that can be read.
LogTime StampTime(std::string_view line);

// The level, class (or "Title (Class)"), race and guild of a listing line
// that shows a player openly: " AFK [60 Warrior] Arn (Dwarf) <Guild> LFG".
// Parts the line lacks are empty.
PlayerFields FieldsOfLine(std::string_view line);

// The zone an entry names at its end ("... ZONE: poknowledge"), or empty.
std::string EntryZone(std::string_view line);

// The zone a listing's count line names ("There are 7 players in The Plane
// of Knowledge."), or empty: none, or the whole world ("in EverQuest").
std::string CountLineZone(std::string_view line);

// A time as a date and a time of day: "2004-01-05 20:15"; or just the date.
std::string DateText(LogTime time);
std::string DateTimeText(LogTime time);
// Seconds of a civil date (1970-01-01 is 0).
LogTime TimeOfDate(int year, int month, int day);

}  // namespace gamefiles
