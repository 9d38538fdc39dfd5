/*
 * Execute asks the current chooser for a folder, normalises the answer and keeps it with a display
 * name. The chooser is one static function shared by all dialogs, which SetChooser replaces.
 */
#include "folderdialog/folderdialog.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include "folderdialog/systempicker.h"

namespace {

QString DefaultChooser(QWidget* owner, const QString& title) {
  return ShowSystemFolderPicker(owner, title);
}

TBrowseForFolderDialog::Chooser& CurrentChooser() {
  static TBrowseForFolderDialog::Chooser chooser = DefaultChooser;
  return chooser;
}

}  // namespace

TBrowseForFolderDialog::TBrowseForFolderDialog(QObject* owner)
    : QObject(owner) {}

unsigned TBrowseForFolderDialog::BrowseFlags() const {
  // Indexed by option ordinal: Options 0x12 has bits 1 and 4 set, giving 0x0001 | 0x2000 = 0x2001.
  static const unsigned kFlags[] = {0x0008, 0x0001, 0x0002,
                                    0x1000, 0x2000, 0x0004};
  unsigned flags = 0;
  for (int i = 0; i < 6; ++i)
    if (Options & (1u << i)) flags |= kFlags[i];
  return flags;
}

void TBrowseForFolderDialog::Execute() {
  QWidget* owner = qobject_cast<QWidget*>(parent());
  QString chosen = CurrentChooser()(owner, Title);
  folder_.clear();
  displayName_.clear();
  if (chosen.isEmpty()) return;
  QString path = QDir::toNativeSeparators(QDir::cleanPath(chosen));
  QFileInfo info(QDir::cleanPath(chosen));
  bool root = info.isRoot() || QDir(QDir::cleanPath(chosen)).isRoot();
  if (root && !path.endsWith(QDir::separator())) path += QDir::separator();
  if (!root) {
    while (path.size() > 1 && path.endsWith(QDir::separator())) path.chop(1);
  }
  // A root has no last component, so fileName() would be empty; the path itself stands in.
  displayName_ = root ? path : info.fileName();
  folder_ = path;
}

void TBrowseForFolderDialog::SetChooser(Chooser chooser) {
  // An empty function restores the default, since calling an empty std::function throws.
  CurrentChooser() = chooser ? std::move(chooser) : Chooser(DefaultChooser);
}
