#pragma once
// Names between the lists and other programs: the text that Copy and a drag
// give, the names a pasted or dropped text holds, and what a file dropped on
// the import list gives. Nothing here writes a file.
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

#include "gamefiles/chatlog.h"

class QMimeData;

// Names as plain text, one a line, in the order given.
QString TextOfNames(const std::vector<std::string>& names);

// The names of a text by the program's text rule (gamefiles::NamesInText).
std::vector<std::string> NamesOfText(const QString& text);

// The local files a drop carries (files and folders); empty for other drops.
QStringList LocalFilesOf(const QMimeData* data);

// What a file dropped on the import list gives. Chat logs and texts of names
// are named here but not read: the window scans them as a build scans its
// logs (gamefiles::ScanChatLog, gamefiles::ScanNameTextFile).
struct DroppedFile {
  enum class Kind { Names, ChatLog, Text, Refused };
  Kind kind = Kind::Refused;
  QString name;                    // the file's name, without its folder
  std::vector<std::string> names;  // Names: a list file's (or, named like one, its text's)
  QString refusal;                 // Refused: why it gives nothing
};
DroppedFile ReadDroppedFile(const QString& path);

// Why a dropped file that a scan could not take gives nothing, in the words
// ReadDroppedFile uses; empty when the scan read it.
QString ScanRefusal(gamefiles::ScanResult result);
