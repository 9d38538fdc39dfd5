#include "ui/listtransfer.h"

#include <QFileInfo>
#include <QMimeData>
#include <QStringDecoder>
#include <QUrl>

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

// The text of a file in the code page of names, or nothing for a binary
// file. A byte-order mark says how the text is written (a text saved as
// Unicode on Windows begins with one); without it the bytes are taken as
// the game's own text files are, and a NUL byte marks a file that is not text.
std::optional<std::string> TextOfFile(const std::string& bytes) {
  const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
  if (const std::optional<QStringConverter::Encoding> marked =
          QStringConverter::encodingForData(view)) {
    QStringDecoder decode(*marked);
    const QString text = decode(view);
    if (decode.hasError()) return std::nullopt;
    return ToCodePage(text);
  }
  if (bytes.find('\0') != std::string::npos) return std::nullopt;
  return bytes;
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
  std::string bytes;
  if (!platform::ReadWholeFile(ToFileName(path), bytes)) {
    file.refusal = "cannot be read";
    return file;
  }
  if (gamefiles::IsListFileName(fileName)) {
    if (const auto lists = gamefiles::ListSlotsOfText(bytes)) {
      file.kind = DroppedFile::Kind::Names;
      file.names = gamefiles::NamesOfSlots(*lists);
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
