#include "gamefiles/listwrite.h"

#include <thread>
#include <utility>

#include "gamefiles/backups.h"
#include "platform/datafiles.h"
#include "platform/error.h"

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

std::string Joined(const LoadedLists& files) {
  std::string text;
  for (const auto& [name, lists] : files) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// The copy of a list file in a save folder, for messages.
std::string CopyPath(const std::string& folder, const std::string& name) {
  return platform::data::Utf8ToGameName(folder + platform::data::Separator() +
                                        platform::data::GameNameToUtf8(name));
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

}  // namespace

bool ReadWhenQuiet(const std::string& gameDir, const std::string& name, const WaitHooks& hooks,
                   milliseconds patience, ListFileState& state) {
  const std::string path = platform::FindFile(gameDir, name);
  const Clock::time_point start = Clock::now();
  platform::FileMarks marks = platform::StatFile(path);
  Clock::time_point quietSince = start;
  for (;;) {
    if (QuietByItsTime(marks) || Since(quietSince) >= kQuietTime) {
      platform::FileSnapshot file = platform::ReadFileSnapshot(path);
      const bool same = file.marks == marks;
      state = ListFileStateOf(name, path, std::move(file));
      if (same) return true;
      // Written while it was read: it is not done yet.
      marks = state.file.marks;
      quietSince = Clock::now();
    }
    if (Since(start) >= patience) {
      if (state.path.empty()) state = ListFileStateOf(name, path, platform::ReadFileSnapshot(path));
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

WriteResult RunListWrite(const WriteJob& job, const WaitHooks& hooks) {
  WriteResult result;
  const Clock::time_point start = Clock::now();
  Backups backups(job.backupRoot, job.gameDir);
  bool replacedAny = false;
  int refusals = 0;

  // A failure: a backup that holds no replaced file is no restore point.
  const auto fail = [&](std::string message) {
    if (!replacedAny) {
      if (!result.backupFolder.empty()) backups.Discard(result.backupFolder);
      result.backupFolder.clear();
    } else {
      message += "\n\nAlready written with the new lists: " + Joined(result.written) +
                 ". Their previous lists are kept in " +
                 platform::data::Utf8ToGameName(result.backupFolder) +
                 ": Restore earlier lists puts them back.";
    }
    throw platform::PlatformError(message);
  };
  const auto busy = [&](const std::string& name) {
    if (replacedAny) fail(name + " is being written: it was not saved");
    if (!result.backupFolder.empty()) backups.Discard(result.backupFolder);
    result.backupFolder.clear();
    result.kind = WriteResult::Kind::Busy;
    result.busyFile = name;
    return result;
  };

  for (;;) {
    result.files.clear();
    for (const std::string& name : job.fileNames) {
      const milliseconds left = std::max(milliseconds(0), job.busyTime - Since(start));
      const Clock::time_point waitStart = Clock::now();
      ListFileState state;
      const bool quiet = ReadWhenQuiet(job.gameDir, name, hooks, left, state);
      result.waited += Since(waitStart);
      if (!quiet) return busy(name);
      if (state.exists() && !state.file.error.empty())
        fail("Unable to read " + state.path + ": " + state.file.error);
      result.files.push_back(std::move(state));
    }

    result.plan = job.plan(result.files, result.written);
    if (result.plan.stop) {
      if (!replacedAny && !result.backupFolder.empty()) backups.Discard(result.backupFolder);
      if (!replacedAny) result.backupFolder.clear();
      result.kind = WriteResult::Kind::Stopped;
      return result;
    }

    // Every file is kept before the first one changes: a backup that cannot
    // be made stops the save with every file as it was. Files this save
    // wrote already keep their first copies.
    std::vector<Backups::File> copies;
    for (const ListFileState& file : result.files)
      if (file.exists() && !result.written.count(file.name))
        copies.push_back({file.name, file.file.bytes});
    const std::int64_t now =
        job.utcNow ? job.utcNow()
                   : std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    if (result.backupFolder.empty())
      result.backupFolder = backups.Keep(now, job.label, copies);
    else
      backups.Rekeep(result.backupFolder, copies);

    std::string changed;
    for (const FileWrite& write : result.plan.writes) {
      const ListFileState& file = result.files.at(write.file);
      std::string bytes = ListFileText(file.file.bytes, write.lists.friends, write.lists.ignored);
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
        if (replaced.outcome == platform::ReplaceOutcome::Damaged)
          fail("Unable to write to " + file.path +
               ", and it could not be restored: its previous content is kept in " +
               CopyPath(result.backupFolder, file.name));
        if (replaced.outcome != platform::ReplaceOutcome::Replaced)
          fail("Unable to write to " + file.path +
               (replaced.reason.empty() ? std::string() : ": " + replaced.reason));
        replacedAny = true;
      }
      // What the file holds now, as a load would read it back.
      platform::FileSnapshot now;
      now.exists = true;
      now.bytes = std::move(bytes);
      result.written[file.name] = LoadedFrom(ListFileStateOf(file.name, file.path, std::move(now)));
    }
    if (changed.empty()) {
      if (!replacedAny && !result.backupFolder.empty()) {
        backups.Discard(result.backupFolder);
        result.backupFolder.clear();
      }
      if (!result.backupFolder.empty()) backups.Prune(job.fileNames, result.backupFolder);
      result.kind = WriteResult::Kind::Written;
      return result;
    }
    // Written to since it was read: start over from a new read.
    ++result.restarts;
    if (Since(start) >= job.busyTime) return busy(changed);
  }
}

}  // namespace gamefiles
