/*
 * Builds the wording piece by piece, date, zone, then log owner, returning early for a null player
 * or tooltip.
 */
#include "ui/seentext.h"

#include "gamefiles/sightingline.h"
#include "ui/text.h"

QString LastSeenText(const gamefiles::PlayerSeen* seen, bool inDialog) {
  if (!seen) return "Not in the chat logs";
  QString text = seen->lastSeen == gamefiles::kNoTime
                     ? QString("at a time the log does not tell")
                     : QString::fromStdString(gamefiles::DateText(seen->lastSeen));
  if (!seen->zone.empty()) text += " in " + FromCodePage(seen->zone);
  if (!inDialog) return "Last seen " + text;
  // Decoded as UTF-8 because the character comes as a file name, unlike the code-page zone.
  if (!seen->character.empty()) text += " (" + FromFileName(seen->character) + "'s log)";
  return text;
}
