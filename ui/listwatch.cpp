#include "ui/listwatch.h"

#include <QFileInfo>

#include "gamefiles/listwrite.h"
#include "ui/text.h"

ListWatch::ListWatch(QObject* parent) : QObject(parent) {
  quiet_.setSingleShot(true);
  // The game writes a list file in many small writes; the quiet time without
  // one means it is done, for a save as for this.
  quiet_.setInterval(gamefiles::kQuietTime);
  connect(&quiet_, &QTimer::timeout, this, &ListWatch::settled);
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &ListWatch::Changed);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &ListWatch::Changed);
}

void ListWatch::Watch(const std::vector<std::string>& paths) {
  quiet_.stop();
  if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
  files_.clear();
  QStringList folders;
  for (const std::string& path : paths) {
    const QString file = FromFileName(path);
    files_ << file;
    const QString folder = QFileInfo(file).absolutePath();
    if (!folders.contains(folder)) folders << folder;
  }
  if (!folders.isEmpty()) watcher_.addPaths(folders);
  WatchFiles();
}

void ListWatch::Retry() { quiet_.start(); }

void ListWatch::WatchFiles() {
  // A file replaced whole is a new file: it is watched again under its name.
  const QStringList watched = watcher_.files();
  for (const QString& file : files_)
    if (!watched.contains(file) && QFileInfo::exists(file)) watcher_.addPath(file);
}

void ListWatch::Changed() {
  WatchFiles();
  quiet_.start();
}
