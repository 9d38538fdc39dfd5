#pragma once
// A text file of names dropped on the import list (the text rule:
// gamefiles/nametext.h; its bytes: gamefiles/textdecoder.h), read as a chat
// log is scanned: on a thread of its own, block by block, its names handed to
// the calling thread in batches at the window's turns; a stop keeps the names
// of a prefix of the file.
#include <string>

#include "gamefiles/chatlog.h"

namespace gamefiles {

// Whether the file is text is told by its first block (1 MiB, so the whole of
// most such files): NotText when that block is not. Past it, a byte that is
// not text spoils only the name of its line. `callbacks.threads` is not used:
// one thread decodes the file in order. Each name is reported once, in the
// spelling of its first line, as the list it goes to keeps it.
ScanResult ScanNameTextFile(const std::string& path, const ScanCallbacks& callbacks);

}  // namespace gamefiles
