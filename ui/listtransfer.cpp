/*
 * Turns names into text and back, and sorts dropped files into kinds. ReadDroppedFile goes by the
 * file's name first and reads the contents only of one named like a list file. Text from outside
 * is converted to the program's code page before the name rule sees it.
 */
#include "ui/listtransfer.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <memory>
#include <optional>

#include "gamefiles/filenames.h"
#include "gamefiles/listfile.h"
#include "gamefiles/nametext.h"
#include "gamefiles/textdecoder.h"
#include "platform/files.h"
#include "ui/text.h"

QString TextOfNames(const std::vector<std::string>& names) {
  QStringList lines;
  lines.reserve(static_cast<qsizetype>(names.size()));
  for (const std::string& name : names) lines << FromCodePage(name);
  return lines.join('\n');
}

std::vector<std::string> NamesOfText(const QString& text) {
  return gamefiles::NamesInText(ToCodePage(text));
}

QStringList LocalFilesOf(const QMimeData* data) {
  QStringList files;
  if (!data || !data->hasUrls()) return files;
  // Web links and other URLs that are not local are passed over, so a mixed drop still gives its
  // files.
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  return files;
}

namespace {

const char kUnreadable[] = "cannot be read";
const char kNotText[] = "not a text file";

// A list file is read whole: its sections decide what it is. False when it
// cannot be opened or a read fails.
bool ReadWhole(const std::string& path, std::string& bytes) {
  platform::SharedReader reader;
  if (!reader.Open(path)) return false;
  constexpr std::size_t kBlock = std::size_t{1} << 16;
  const std::unique_ptr<char[]> block(new char[kBlock]);
  std::string error;
  // A count of 0 ends the loop both at the end of the file and on a failed read; only the error
  // text tells the two apart.
  for (std::size_t got; (got = reader.Read(block.get(), kBlock, &error)) > 0;)
    bytes.append(block.get(), got);
  return error.empty();
}

}  // namespace

QString ScanRefusal(gamefiles::ScanResult result) {
  switch (result) {
    case gamefiles::ScanResult::NotOpened:
      return kUnreadable;
    case gamefiles::ScanResult::NotText:
      return kNotText;
    default:
      return QString();
  }
}

// The kind starts as Refused, so the early returns that set only a refusal need not set it.
DroppedFile ReadDroppedFile(const QString& path) {
  DroppedFile file;
  const QFileInfo info(path);
  file.name = info.fileName();
  // Tested before the name, so a folder named like a chat log or a list file is still refused.
  if (info.isDir()) {
    file.refusal = "a folder";
    return file;
  }
  const std::string fileName = ToFileName(file.name);
  if (gamefiles::IsChatLogName(fileName)) {
    file.kind = DroppedFile::Kind::ChatLog;
    return file;
  }
  if (!gamefiles::IsListFileName(fileName)) {
    file.kind = DroppedFile::Kind::Text;
    return file;
  }
  std::string bytes;
  if (!ReadWhole(ToFileName(path), bytes)) {
    file.refusal = kUnreadable;
    return file;
  }
  if (const auto found = gamefiles::ListSlotsOfText(bytes)) {
    // Friends come first, then the ignored names: 2 friends and 3 ignored give 5 names. Duplicates
    // between the two are not removed here.
    gamefiles::ListNames lists = gamefiles::NamesOfSlots(*found);
    file.kind = DroppedFile::Kind::Names;
    file.names = std::move(lists.friends);
    file.names.insert(file.names.end(), std::make_move_iterator(lists.ignored.begin()),
                      std::make_move_iterator(lists.ignored.end()));
    return file;
  }
  // Named like a list file without being one: a text of names.
  const std::optional<std::string> text = gamefiles::TextOfBytes(bytes);
  if (!text) {
    file.refusal = kNotText;
    return file;
  }
  file.kind = DroppedFile::Kind::Names;
  file.names = gamefiles::NamesInText(*text);
  return file;
}
