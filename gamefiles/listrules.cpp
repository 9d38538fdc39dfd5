/*
 * Builds and orders the character selector's entries, picks rows in it and in edited lists, and
 * works out what an import would add. SelectorEntries sorts with EntryBefore, which groups a
 * server's characters behind its own entry. ImportPicked changes neither list: it returns the
 * names to add along with what to report.
 */
#include "gamefiles/listrules.h"

#include <algorithm>
#include <unordered_set>

#include "gamefiles/filenames.h"
#include "gamefiles/namemarker.h"
#include "platform/collation.h"
#include "tarnlib/entries.h"

namespace gamefiles {

bool EntryBefore(const std::string& a, const std::string& b) {
  int byServer = platform::CompareNames(tarn::ServerOfEntry(a), tarn::ServerOfEntry(b));
  if (byServer != 0) return byServer < 0;
  bool aServer = tarn::IsServerEntry(a), bServer = tarn::IsServerEntry(b);
  if (aServer != bServer) return aServer;
  int byName = platform::CompareNames(tarn::CharacterOfEntry(a), tarn::CharacterOfEntry(b));
  if (byName != 0) return byName < 0;
  // Entries that collate as equal still get a fixed order from their bytes, so the sorted result
  // does not depend on the order of the files.
  return a < b;
}

std::vector<std::string> SelectorEntries(const std::vector<std::string>& uiFileNames) {
  std::vector<std::string> entries;
  std::unordered_set<std::string> serverEntries;  // collation keys
  for (const std::string& name : uiFileNames) {
    std::string entry = EntryFromUiFileName(name);
    if (entry.empty()) continue;
    std::string server = tarn::TextBefore(entry, "_");
    std::string serverEntry = server + std::string(tarn::kAllCharacters);
    // Servers are told apart by collation key, so spellings that collate alike share one entry, in
    // the spelling met first. The number test comes first, so a numeric server records no key.
    if (tarn::ReadInteger(server) == 0 &&
        serverEntries.insert(platform::CollationKey(serverEntry)).second)
      entries.push_back(serverEntry);
    entries.push_back(entry);
  }
  std::stable_sort(entries.begin(), entries.end(), EntryBefore);
  return entries;
}

int StartSelection(const std::vector<std::string>& entries, const std::string& stored) {
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (platform::CompareNames(entries[i], stored) == 0) return static_cast<int>(i);
  return entries.empty() ? -1 : 0;
}

std::vector<std::string> CharactersOfServer(const std::vector<std::string>& entries,
                                            const std::string& selected) {
  std::vector<std::string> characters;
  for (const std::string& entry : entries)
    if (!entry.empty() && !tarn::IsServerEntry(entry) && tarn::SameServer(selected, entry))
      characters.push_back(entry);
  return characters;
}

int SelectionAfterRemoval(int removed, int remaining) {
  // With 2 names left, removing row 0 selects 0 and removing row 2 selects 1; with none left the
  // result is -1.
  return removed < remaining ? removed : remaining - 1;
}

ImportResult ImportPicked(const NameList& list, const NameList& entries,
                          const std::vector<int>& picked, int limit) {
  ImportResult result;
  NameList added;  // uniqueness among the names this import adds
  // `list` stays as it is during the import, so the names gathered so far must be counted on top
  // of it.
  auto full = [&] { return list.Count() + added.Count() >= limit; };
  for (int k : picked) {
    // Tested before the row is looked at, so with a full list even a duplicate pick ends the
    // import and is not counted.
    if (full()) {
      result.limitReached = true;
      return result;
    }
    std::string name = RemoveNameMarker(entries.At(k));
    if (name.empty()) continue;  // a bare marker names nobody
    if (list.Contains(name) || added.Contains(name)) {
      ++result.duplicates;
      result.lastDuplicate = std::move(name);
    } else if (added.Add(name) >= 0) {
      result.added.push_back(std::move(name));
    }
  }
  // Rows after the last pick, picked or not, meet the full list too.
  const int next = picked.empty() ? 0 : picked.back() + 1;
  // `picked` must ascend for its last element to mark the end. With limit 100, 98 names held and
  // rows 0 and 1 of 5 added, next is 2 and the limit is reported; had the import list just those 2
  // rows, it would not be.
  result.limitReached = next < entries.Count() && full();
  return result;
}

}  // namespace gamefiles
