// Steam's library list and game manifests, read from the user's disk: any
// bytes read without harm; a game folder is taken only inside its library
// (one folder name below steamapps/common/, never "..", an absolute path or a
// name a NUL would cut short); and a folder name written the way Steam
// escapes it is read back as it was whenever it is such a name.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "tarnlib/steamfiles.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "steam files invariant broken: %s\n", what);
    std::abort();
  }
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The game folder a manifest gives lies strictly inside the library's
// steamapps/common/, by the text alone.
void CheckInsideLibrary(const tarn::wine::SteamGame& game) {
  Check(AllDigits(game.appId), "an app id that is not a number");
  const std::string common = "/library/steamapps/common/";
  Check(game.installDir.find('\0') == std::string::npos, "a folder name with a NUL");
  const std::string folder =
      std::filesystem::path(common + game.installDir).lexically_normal().string();
  Check(folder.size() > common.size() && folder.compare(0, common.size(), common) == 0 &&
            folder.find('/', common.size()) == std::string::npos,
        "a game folder outside its library");
}

std::string Escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += c;
    }
  }
  return out;
}

bool IsOneFolderName(std::string_view s) {
  return !s.empty() && s != "." && s != ".." && s.find('/') == std::string_view::npos &&
         s.find('\0') == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // The bytes as a file of either kind.
  for (const std::string& path : tarn::wine::LibraryPaths(bytes))
    (void)tarn::wine::IsHandAddedGameId(path);
  if (const auto game = tarn::wine::EverQuestOfManifest(bytes)) CheckInsideLibrary(*game);

  // The bytes as the folder name of EverQuest's manifest.
  const std::string_view dir = bytes.substr(0, 512);
  const std::string acf = "\"AppState\"\n{\n\t\"appid\"\t\t\"205710\"\n\t\"name\"\t\t\"EverQuest\"\n"
                          "\t\"installdir\"\t\t\"" + Escape(dir) + "\"\n}\n";
  const auto game = tarn::wine::EverQuestOfManifest(acf);
  Check(game.has_value() == IsOneFolderName(dir), "a folder name taken or refused wrongly");
  if (game) {
    Check(game->installDir == dir, "a folder name read back changed");
    CheckInsideLibrary(*game);
  }
  return 0;
}
