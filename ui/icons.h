#pragma once
// The program's pictures: its own icon and the one beside each button's
// caption. Both come as bitmaps rendered from their SVG sources in
// packaging/ (tools/icons.sh), one for each scale a screen may have, so a
// picture is never a smaller bitmap stretched.
#include <QIcon>
#include <QSize>

class QPushButton;
class QString;
class QWidget;

// The program's icon in every size it is drawn in.
QIcon ProgramIcon();

enum class ButtonPicture { Import, Add, Edit, Remove, Save, Cancel, Exit, Build, Stop, Ok };

// The size, in logical pixels, at which every button shows its picture.
inline constexpr QSize kButtonIconSize{14, 14};

// The picture at 14, 21 and 28 pixels: 100%, 150% and 200% scale.
QIcon ButtonIcon(ButtonPicture picture);

// A push button with its picture beside the caption.
QPushButton* PictureButton(ButtonPicture picture, const QString& text, QWidget* parent);
