// The reader of Steam's library list and game manifests; steamfiles.h says
// what it gives.
#include "tarnlib/steamfiles.h"

#include <algorithm>
#include <utility>

#include "platform/asciicase.h"

namespace tarn::wine {
namespace {

using platform::ascii::ContainsIgnoringCase;
using platform::ascii::EqualIgnoringCase;

// Steam's own files (steamapps/libraryfolders.vdf, which names the libraries,
// and steamapps/appmanifest_<id>.acf, one per installed game) are blocks of
// quoted keys and values:
//
//   "AppState"
//   {
//       "appid"        "205710"
//       "name"         "EverQuest"
//       "installdir"   "EverQuest"
//   }

// Calls `pair(depth, key, value)` for each key with a text value, `depth`
// being the number of blocks around it.
template <typename F>
void ForEachVdfPair(std::string_view vdf, F pair) {
  int depth = 0;
  std::optional<std::string> key;  // a key waiting for its value
  size_t i = 0;
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (i < vdf.size()) {
    const char c = vdf[i];
    if (isSpace(c)) {
      ++i;
    } else if (c == '/' && i + 1 < vdf.size() && vdf[i + 1] == '/') {
      i = vdf.find('\n', i);
    } else if (c == '{' || c == '}') {
      depth += c == '{' ? 1 : -1;
      key.reset();
      ++i;
    } else {
      std::string text;
      if (c == '"') {
        bool closed = false;
        for (++i; i < vdf.size() && !closed;) {
          char d = vdf[i++];
          if (d == '"') {
            closed = true;
          } else if (d == '\\' && i < vdf.size()) {
            d = vdf[i++];
            text += d == 'n' ? '\n' : d == 't' ? '\t' : d;
          } else {
            text += d;
          }
        }
        if (!closed) return;  // cut off
      } else {
        while (i < vdf.size() && !isSpace(vdf[i]) && vdf[i] != '{' && vdf[i] != '}' &&
               vdf[i] != '"')
          text += vdf[i++];
      }
      if (!key) {
        key = std::move(text);
        continue;
      }
      pair(depth, std::as_const(*key), std::move(text));
      key.reset();
    }
  }
}

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::vector<std::string> LibraryPaths(std::string_view vdf) {
  std::vector<std::string> paths;
  ForEachVdfPair(vdf, [&](int depth, const std::string& key, std::string value) {
    if (EqualIgnoringCase(key, "path") || (depth == 1 && AllDigits(key)))
      paths.push_back(std::move(value));
  });
  return paths;
}

std::optional<SteamGame> EverQuestOfManifest(std::string_view acf) {
  std::string appId, name, installDir;
  ForEachVdfPair(acf, [&](int depth, const std::string& key, std::string value) {
    if (depth != 1) return;
    if (EqualIgnoringCase(key, "appid")) appId = std::move(value);
    else if (EqualIgnoringCase(key, "name")) name = std::move(value);
    else if (EqualIgnoringCase(key, "installdir")) installDir = std::move(value);
  });
  // A NUL would end the path early, naming another folder.
  if (!AllDigits(appId) || installDir.empty() || installDir == "." || installDir == ".." ||
      installDir.find_first_of(std::string_view("/\0", 2)) != std::string::npos ||
      !(ContainsIgnoringCase(name, "everquest") || ContainsIgnoringCase(installDir, "everquest")))
    return std::nullopt;
  return SteamGame{std::move(appId), std::move(installDir)};
}

bool IsHandAddedGameId(std::string_view id) {
  return AllDigits(id) && id.size() == 10 && id >= "2147483648" && id <= "4294967295";
}

}  // namespace tarn::wine
