#pragma once
// The system's own folder picker, shown modally over `owner` with `prompt`:
// on Windows the shell's (the folder picker of IFileOpenDialog), elsewhere
// the desktop's where Qt's platform theme or portal offers one, else Qt's
// own dialog. Gives the chosen folder, or empty on Cancel. Only folders of
// the file system can be chosen.
#include <QString>

class QWidget;

QString ShowSystemFolderPicker(QWidget* owner, const QString& prompt);

// Qt's way to the same (Windows: for a system whose shell has no picker).
QString ShowQtFolderPicker(QWidget* owner, const QString& prompt);
