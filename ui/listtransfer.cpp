#include "ui/listtransfer.h"

#include <QFileInfo>
#include <QMimeData>
#include <QStringDecoder>
#include <QUrl>

#include <memory>
#include <optional>

#include "gamefiles/filenames.h"
#include "gamefiles/listfile.h"
#include "gamefiles/nametext.h"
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
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  return files;
}

namespace {

// How a text file's bytes are written: a byte-order mark names its encoding
// (a text saved as Unicode on Windows begins with one); without one the
// bytes are taken as the game's own text files are.
std::optional<QStringConverter::Encoding> MarkedEncoding(const std::string& bytes) {
  return QStringConverter::encodingForData(
      QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// Without a mark, a NUL byte shows a file that is not text.
bool LooksBinary(const std::string& bytes) {
  return !MarkedEncoding(bytes) && bytes.find('\0') != std::string::npos;
}

// The text of a file in the code page of names, or nothing for a binary file.
std::optional<std::string> TextOfFile(const std::string& bytes) {
  if (const std::optional<QStringConverter::Encoding> marked = MarkedEncoding(bytes)) {
    QStringDecoder decode(*marked);
    const QString text =
        decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (decode.hasError()) return std::nullopt;
    return ToCodePage(text);
  }
  if (LooksBinary(bytes)) return std::nullopt;
  return bytes;
}

enum class ReadResult { Read, Unreadable, Binary };

// Reads a dropped file. Unless `whole`, a first block that is plainly not
// text ends the read there: a picture or a film dropped by mistake is
// not read to its end.
ReadResult ReadDropped(const std::string& path, bool whole, std::string& bytes) {
  platform::SharedReader reader;
  if (!reader.Open(path)) return ReadResult::Unreadable;
  constexpr std::size_t kBlock = std::size_t{1} << 16;
  const std::unique_ptr<char[]> block(new char[kBlock]);
  for (std::size_t got; (got = reader.Read(block.get(), kBlock)) > 0;) {
    const bool first = bytes.empty();
    bytes.append(block.get(), got);
    if (first && !whole && LooksBinary(bytes)) return ReadResult::Binary;
  }
  return ReadResult::Read;
}

}  // namespace

DroppedFile ReadDroppedFile(const QString& path) {
  DroppedFile file;
  const QFileInfo info(path);
  file.name = info.fileName();
  if (info.isDir()) {
    file.refusal = "a folder";
    return file;
  }
  const std::string fileName = ToFileName(file.name);
  if (gamefiles::IsChatLogName(fileName)) {
    file.kind = DroppedFile::Kind::ChatLog;
    return file;
  }
  // A list file is read whole: its sections decide what it is.
  const bool listFileName = gamefiles::IsListFileName(fileName);
  std::string bytes;
  const ReadResult read = ReadDropped(ToFileName(path), listFileName, bytes);
  if (read == ReadResult::Unreadable) {
    file.refusal = "cannot be read";
    return file;
  }
  if (read == ReadResult::Binary) {
    file.refusal = "not a text file";
    return file;
  }
  if (listFileName) {
    if (const auto found = gamefiles::ListSlotsOfText(bytes)) {
      gamefiles::ListNames lists = gamefiles::NamesOfSlots(*found);
      file.kind = DroppedFile::Kind::Names;
      file.names = std::move(lists.friends);
      file.names.insert(file.names.end(), std::make_move_iterator(lists.ignored.begin()),
                        std::make_move_iterator(lists.ignored.end()));
      return file;
    }
  }
  const std::optional<std::string> text = TextOfFile(bytes);
  if (!text) {
    file.refusal = "not a text file";
    return file;
  }
  file.kind = DroppedFile::Kind::Names;
  file.names = gamefiles::NamesInText(*text);
  return file;
}
