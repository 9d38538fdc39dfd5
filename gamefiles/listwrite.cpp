#include "gamefiles/listwrite.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "gamefiles/backups.h"
#include "platform/datafiles.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/openwriters.h"

namespace gamefiles {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kLookEvery{20};
// How often a replacement refused for a moment (platform::ReplaceResult's
// transient) while the file did not change is tried again before the
// refusal is reported.
constexpr int kRefusalsTried = 10;

void Wait(const WaitHooks& hooks) {
  if (hooks.sleep)
    hooks.sleep(kLookEvery);
  else
    std::this_thread::sleep_for(kLookEvery);
  if (hooks.breathe) hooks.breathe();
}

milliseconds Since(Clock::time_point start) {
  return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

// Left alone for the quiet time by its own clock: a file changed longer ago
// is read at once, so a save costs nothing extra while the game is not
// writing. (A time ahead of the clock counts as just now.)
bool QuietByItsTime(const platform::FileMarks& marks) {
  if (!marks.exists) return true;
  const std::int64_t quietNs =
      std::chrono::duration_cast<std::chrono::nanoseconds>(kQuietTime).count();
  return platform::NowNanoseconds() - marks.modified >= quietNs;
}

// The copy of a list file in a save folder, for messages.
std::string CopyPath(const std::string& folder, const std::string& name) {
  return folder + platform::data::Separator() + name;
}

// A replacement refused while another program had the file open to write
// it (Windows will not replace a file in use): when the file has changed
// since it was read, that was the game writing, and the save starts over.
bool WrittenMeanwhile(const ListFileState& file, const WaitHooks& hooks) {
  Wait(hooks);
  const platform::FileSnapshot now = platform::ReadFileSnapshot(file.path);
  return now.exists != file.file.exists || !(now.marks == file.file.marks) ||
         now.bytes != file.file.bytes;
}

// Another program (or a thread of this one) holds the file open to write it:
// what is there may be only part of what it writes.
bool BeingWritten(const std::string& path) {
  return platform::WritersOf(path) == platform::OpenWriters::Some;
}

// The first of the files that another program holds open to write, in one
// look; empty when none is (or where a look would keep writers out, see
// platform::kLookingKeepsWritersOut).
std::string FirstBeingWritten(const std::vector<std::string>& names,
                              const std::vector<std::string>& paths) {
  if (platform::kLookingKeepsWritersOut || paths.empty()) return {};
  const std::vector<platform::OpenWriters> writers = platform::WritersOfEach(paths);
  for (size_t i = 0; i < writers.size(); ++i)
    if (writers[i] == platform::OpenWriters::Some) return names[i];
  return {};
}

const WholeRead* LastWhole(const WholeReads& reads, const std::string& name) {
  const auto it = reads.find(name);
  return it == reads.end() ? nullptr : &it->second;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

bool ReadWhenDone(const std::string& gameDir, const std::string& name, const WholeRead* last,
                  const WaitHooks& hooks, milliseconds patience, ListFileState& state) {
  const std::string path = platform::FindFile(gameDir, name);
  const Clock::time_point start = Clock::now();
  platform::FileMarks marks = platform::StatFile(path);
  Clock::time_point quietSince = start;
  for (;;) {
    if (QuietByItsTime(marks) || Since(quietSince) >= kQuietTime) {
      platform::FileSnapshot file = platform::ReadFileSnapshot(path);
      const bool same = file.marks == marks;
      state = ListFileStateOf(name, path, std::move(file), last);
      // No wait makes an unreadable file readable: the caller says why now.
      if (state.exists() && !state.readable()) return true;
      // Quiet and whole, or gone: read. (Whether a whole file is being
      // written is asked of all a save's files at once.) Not whole, with
      // nobody writing it: the damage its writer left.
      if (same && (state.whole || !state.exists() || !BeingWritten(path))) return true;
      if (!same) {
        marks = state.file.marks;
        quietSince = Clock::now();
      }
    }
    if (Since(start) >= patience) {
      if (state.path.empty())
        state = ListFileStateOf(name, path, platform::ReadFileSnapshot(path), last);
      return false;
    }
    Wait(hooks);
    const platform::FileMarks now = platform::StatFile(path);
    if (!(now == marks)) {
      marks = now;
      quietSince = Clock::now();
    }
  }
}

std::string AlreadyWrittenNote(const WriteResult& result) {
  if (result.replaced.empty()) return {};
  std::string names;
  for (const std::string& name : result.replaced) names += (names.empty() ? "" : ", ") + name;
  std::string note = "Already written with the new lists: " + names + ".";
  if (!result.backupFolder.empty())
    note += " Their previous lists are kept in " + result.backupFolder +
            ": Restore earlier lists puts them back.";
  return note;
}

WriteResult RunListWrite(const WriteJob& job, const WaitHooks& hooks) {
  WriteResult result;
  result.wholeReads = job.wholeReads;
  const Clock::time_point start = Clock::now();
  Backups backups(job.backupRoot, job.gameDir);
  int refusals = 0;

  // Every way out goes through here: the backup folder is a restore point
  // exactly when a file was replaced (or left damaged), and only then.
  const auto settle = [&] {
    if (result.replaced.empty() && !result.backupFolder.empty()) {
      backups.Discard(result.backupFolder);
      result.backupFolder.clear();
    }
  };
  const auto fail = [&](std::string message) {
    settle();
    const std::string note = AlreadyWrittenNote(result);
    if (!note.empty()) message += "\n\n" + note;
    throw platform::PlatformError(message);
  };
  const auto finish = [&](WriteResult::Kind kind) {
    settle();
    result.kind = kind;
    if (kind == WriteResult::Kind::Written && !result.backupFolder.empty())
      backups.Prune(job.fileNames, result.backupFolder);
    return result;
  };
  const auto busy = [&](const std::string& name) {
    result.busyFile = name;
    if (!result.replaced.empty()) fail(name + " is being written: it was not saved");
    return finish(WriteResult::Kind::Busy);
  };
  const auto noteReplaced = [&](const std::string& name) {
    if (!Contains(result.replaced, name)) result.replaced.push_back(name);
  };

  for (;;) {
    result.files.clear();
    for (const std::string& name : job.fileNames) {
      const milliseconds left = std::max(milliseconds(0), job.busyTime - Since(start));
      const Clock::time_point waitStart = Clock::now();
      ListFileState state;
      const bool done =
          ReadWhenDone(job.gameDir, name, LastWhole(result.wholeReads, name), hooks, left, state);
      result.waited += Since(waitStart);
      if (!done) return busy(name);
      NoteWholeRead(result.wholeReads, state);
      result.files.push_back(std::move(state));
    }

    result.plan = job.plan(result.files, result.written);
    if (result.plan.stop) return finish(WriteResult::Kind::Stopped);
    // A file is written only from a read of it.
    for (const FileWrite& write : result.plan.writes) {
      const ListFileState& file = result.files.at(write.file);
      if (file.exists() && !file.readable())
        fail("Unable to read " + file.path + ": " + file.file.error);
    }
    // Never beside another writer, however whole a file looks: one that a
    // program holds open for writing is waited for and read again. (A
    // writer that opens it later is caught by the replacement's own check
    // and by the look again after it.)
    {
      std::vector<std::string> names, paths;
      for (const FileWrite& write : result.plan.writes) {
        names.push_back(result.files.at(write.file).name);
        paths.push_back(result.files.at(write.file).path);
      }
      if (const std::string held = FirstBeingWritten(names, paths); !held.empty()) {
        if (Since(start) >= job.busyTime) return busy(held);
        Wait(hooks);
        continue;
      }
    }

    // Every file is kept before the first one changes: a backup that cannot
    // be made stops the save with every file as it was. Files this save
    // replaced already keep their first copies, and a later read caught
    // part-way never takes the place of an earlier whole one.
    std::vector<Backups::File> copies;
    for (const ListFileState& file : result.files)
      if (file.readable() && !Contains(result.replaced, file.name) &&
          (result.backupFolder.empty() || file.whole))
        copies.push_back({file.name, file.file.bytes});
    const std::int64_t now =
        job.utcNow ? job.utcNow()
                   : std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    try {
      if (result.backupFolder.empty())
        result.backupFolder = backups.Keep(now, job.label, copies);
      else
        backups.Rekeep(result.backupFolder, copies);
    } catch (const platform::PlatformError& error) {
      fail(error.what());
    }

    std::string changed;
    struct Made {
      std::string name, path, bytes;
    };
    std::vector<Made> madeNow;
    for (const FileWrite& write : result.plan.writes) {
      const ListFileState& file = result.files.at(write.file);
      // A damaged file gets the lists written into its last whole content,
      // never into the cut bytes: the game's other sections stay.
      std::string bytes =
          ListFileText(ContentToWriteInto(file, LastWhole(result.wholeReads, file.name)),
                       write.lists.friends, write.lists.ignored);
      if (!file.exists() || bytes != file.file.bytes) {
        const platform::ReplaceResult replaced =
            platform::ReplaceFileContentChecked(file.path, bytes, &file.file);
        // Refused while unchanged: another program holds it a moment (a
        // reader, or the game about to write); tried again a few times. A
        // refusal that stays (read-only, a full disk) is reported at once.
        if (replaced.outcome == platform::ReplaceOutcome::Changed ||
            (replaced.outcome == platform::ReplaceOutcome::Unchanged &&
             (WrittenMeanwhile(file, hooks) ||
              (replaced.transient && ++refusals <= kRefusalsTried)))) {
          changed = file.name;
          break;
        }
        if (replaced.outcome == platform::ReplaceOutcome::Damaged) {
          noteReplaced(file.name);
          fail("Unable to write to " + file.path +
               (replaced.reason.empty() ? std::string() : ": " + replaced.reason) +
               ", and it could not be restored: its previous content is kept in " +
               CopyPath(result.backupFolder, file.name));
        }
        if (replaced.outcome != platform::ReplaceOutcome::Replaced)
          fail("Unable to write to " + file.path +
               (replaced.reason.empty() ? std::string() : ": " + replaced.reason));
        noteReplaced(file.name);
        madeNow.push_back({file.name, file.path, bytes});
      }
      // What the file holds now, as a load would read it back.
      platform::FileSnapshot written;
      written.exists = true;
      written.bytes = std::move(bytes);
      const ListFileState state = ListFileStateOf(file.name, file.path, std::move(written));
      NoteWholeRead(result.wholeReads, state);
      result.written[file.name] = LoadedFrom(state);
    }
    // Looked at again a moment after: a write of the game's that had looked
    // at the file before the replacement (a profile write working from what
    // it read earlier) lands after it. Such a file is read again, and what
    // this save wrote into it is no base for the next round.
    if (changed.empty() && !madeNow.empty()) {
      Wait(hooks);
      std::vector<std::string> names, paths;
      for (const Made& made : madeNow) {
        const platform::FileSnapshot after = platform::ReadFileSnapshot(made.path);
        if (!after.exists || after.bytes != made.bytes) {
          changed = made.name;
          break;
        }
        names.push_back(made.name);
        paths.push_back(made.path);
      }
      if (changed.empty()) changed = FirstBeingWritten(names, paths);
      if (!changed.empty()) result.written.erase(changed);
    }
    if (changed.empty()) return finish(WriteResult::Kind::Written);
    // Written to since it was read: start over from a new read.
    ++result.restarts;
    if (Since(start) >= job.busyTime) return busy(changed);
  }
}

}  // namespace gamefiles
