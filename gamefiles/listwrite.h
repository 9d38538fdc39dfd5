#pragma once
// The one sequence by which a save and a restore replace list files, so the
// two cannot drift apart: read each file once it is whole and nobody writes
// it (or it is left damaged), decide what to write from those bytes, keep
// them as a backup, replace each file only while it still is what was read
// and no program holds it open for writing (else start over from a new
// read), look at it once more right after, prune the backups. The game
// rewrites a file in place, key after key, whenever a character camps or
// zones, at whatever pace its disk allows; nothing it writes meanwhile is
// lost.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gamefiles/listsave.h"

namespace gamefiles {

// How long a file must have been left alone before it is taken as whole: the
// game writes a list file in many small writes, well inside this.
inline constexpr std::chrono::milliseconds kQuietTime{500};
// How long a save waits for a file that keeps being written before it gives up.
inline constexpr std::chrono::milliseconds kBusyTime{5000};

struct WaitHooks {
  // The window's turn while a file is waited for (may be empty).
  std::function<void()> breathe;
  // Waits a little; empty: sleeps.
  std::function<void(std::chrono::milliseconds)> sleep;
};

// Reads the list file once it is done: quiet for kQuietTime (at once when it
// last changed longer ago than that). A file that is whole (see
// ListFileState) is then read as it is (whether a program holds it open for
// writing is the caller's question, asked of all its files at once); one
// that is not, while a program holds it open for writing, is waited for
// however long the writer pauses; one that stays cut with nobody writing it
// is damage, read as it is.
// A file that cannot be read comes back at once with the system's reason.
// False when it is still being written after `patience`; `state` then holds
// the last read. `last`: the file's last whole read, if any.
bool ReadWhenDone(const std::string& gameDir, const std::string& name, const WholeRead* last,
                  const WaitHooks& hooks, std::chrono::milliseconds patience,
                  ListFileState& state);

// What to write into the files as read.
struct FileWrite {
  size_t file;      // index into the files read
  ListNames lists;
};
struct WritePlan {
  std::vector<FileWrite> writes;
  bool stop = false;  // write nothing (the plan cannot be written)
};

struct WriteJob {
  std::string gameDir;
  std::vector<std::string> fileNames;  // the entry's list files, all read and backed up
  std::string backupRoot;              // platform::data::BackupRoot()
  std::string label;                   // what the backup is called
  // Decides from the files as read. `rebased`: the files this job wrote
  // before it had to start over, as those bytes read back.
  std::function<WritePlan(const std::vector<ListFileState>& files, const LoadedLists& rebased)>
      plan;
  std::function<std::int64_t()> utcNow;  // seconds since 1970; empty: the system clock
  std::chrono::milliseconds busyTime = kBusyTime;
  WholeReads wholeReads;  // each file's last whole read known to the caller
};

struct WriteResult {
  enum class Kind {
    Written,  // every planned write is done
    Stopped,  // the plan said stop: nothing more written
    Busy,     // a file kept changing: nothing more written
  } kind = Kind::Written;
  std::vector<ListFileState> files;  // as read by the last round
  WritePlan plan;                    // the last round's plan
  LoadedLists written;               // each file written, as its new bytes read back
  // The files whose content this save changed, in the order it changed them:
  // exactly these are listed as written, and the backup folder is a restore
  // point exactly when there is one. A file whose bytes already were the new
  // ones is in `written` but not here.
  std::vector<std::string> replaced;
  std::string busyFile;              // Busy: the file being written
  std::string backupFolder;          // where the previous bytes are kept, if any
  int restarts = 0;                  // rounds started over because a file changed
  std::chrono::milliseconds waited{0};  // time spent waiting for files being written
  WholeReads wholeReads;             // the job's, with every whole read of this save
};

// What a save that stopped or failed after it replaced files adds to its
// message: which files hold the new lists, and where their previous content
// is kept. Empty when it replaced none.
std::string AlreadyWrittenNote(const WriteResult& result);

// Runs the sequence. Every end of it decides the backup folder and the words
// from the one record of the files replaced. Stopped is a result also after
// files were replaced (`replaced` says which); Busy only before. Throws
// PlatformError when a file to be written cannot be read or written, the
// backup cannot be made or renewed, or a file stays busy after others were
// replaced: the message gives the system's reason and AlreadyWrittenNote. A
// save that replaced nothing leaves no backup.
WriteResult RunListWrite(const WriteJob& job, const WaitHooks& hooks);

}  // namespace gamefiles
