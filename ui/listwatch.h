#pragma once
// Watches the list files of the shown entry and says so once they have been
// quiet for a while: the game writes a file key by key, and the lists are to
// be read only once it is done.
#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <string>
#include <vector>

class ListWatch : public QObject {
  Q_OBJECT
 public:
  explicit ListWatch(QObject* parent);

  // The files to watch (paths in the file system's encoding), replacing
  // those watched so far. Their folders are watched too, so a file that is
  // replaced whole, made or deleted is seen.
  void Watch(const std::vector<std::string>& paths);
  // Says `settled` again after the quiet time (when the news could not be
  // taken now).
  void Retry();

 signals:
  void settled();

 private:
  void Changed();
  void WatchFiles();

  QFileSystemWatcher watcher_;
  QTimer quiet_;
  QStringList files_;
};
