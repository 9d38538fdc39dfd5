/*
 * Builds icons from bitmaps in the Qt resources, with each file's path put together from the
 * picture's name and its pixel size.
 */
#include "ui/icons.h"

#include <QPushButton>

namespace {

// The middle part of a resource path: Import at 21 pixels becomes ":/buttons/import-21.png".
const char* FileName(ButtonPicture picture) {
  switch (picture) {
    case ButtonPicture::Import: return "import";
    case ButtonPicture::Add: return "add";
    case ButtonPicture::Edit: return "edit";
    case ButtonPicture::Remove: return "remove";
    case ButtonPicture::Save: return "save";
    case ButtonPicture::Cancel: return "cancel";
    case ButtonPicture::Exit: return "exit";
    case ButtonPicture::Build: return "build";
    case ButtonPicture::Stop: return "stop";
    case ButtonPicture::Ok: return "ok";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

}  // namespace

QIcon ProgramIcon() {
  QIcon icon;
  // One arg() fills both places of %1, so 16 gives ":/icons/16x16.png".
  for (int size : {16, 24, 32, 48, 64, 128, 256})
    icon.addFile(QString(":/icons/%1x%1.png").arg(size), QSize(size, size));
  return icon;
}

QIcon ButtonIcon(ButtonPicture picture) {
  // QIcon takes, for a size times the screen's scale, the bitmap of exactly
  // that many pixels when it has one.
  QIcon icon;
  for (int size : {14, 21, 28})
    icon.addFile(QString(":/buttons/%1-%2.png").arg(FileName(picture)).arg(size),
                 QSize(size, size));
  return icon;
}

// The parent, when given, owns the button and deletes it.
QPushButton* PictureButton(ButtonPicture picture, const QString& text, QWidget* parent) {
  auto* button = new QPushButton(ButtonIcon(picture), text, parent);
  button->setIconSize(kButtonIconSize);
  return button;
}
