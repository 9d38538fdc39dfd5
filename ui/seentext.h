#pragma once
// How the window words what the chat logs tell of a player.
#include <QString>

#include "gamefiles/sightings.h"

// The tooltip's words ("Last seen 2025-03-14 in The Plane of Knowledge",
// "Not in the chat logs"), or, for the player info dialog, the date, the zone
// and whose log it was ("2025-03-14 in The Plane of Knowledge (Arn's log)").
QString LastSeenText(const gamefiles::PlayerSeen* seen, bool inDialog);
