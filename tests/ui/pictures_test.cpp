// The buttons' pictures: drawn at 100%, 150% and 200% scale, each button
// shows the bitmap made for that scale pixel for pixel, never a smaller one
// stretched.
#include <QImage>
#include <QPainter>

#include "ui/icons.h"
#include "window_fixture.h"

namespace {

// Where the opaque pixels of `picture` appear unchanged in `drawn`, if
// anywhere: a stretched or shifted picture blends them with their
// neighbours.
bool ShowsPixelForPixel(const QImage& drawn, const QImage& picture) {
  for (int y = 0; y + picture.height() <= drawn.height(); ++y)
    for (int x = 0; x + picture.width() <= drawn.width(); ++x) {
      bool same = true;
      for (int py = 0; same && py < picture.height(); ++py)
        for (int px = 0; same && px < picture.width(); ++px) {
          const QRgb p = picture.pixel(px, py);
          if (qAlpha(p) == 255 && drawn.pixel(x + px, y + py) != p) same = false;
        }
      if (same) return true;
    }
  return false;
}

}  // namespace

TEST_F(WindowTest, ButtonsShowTheirPictureMadeForEachScale) {
  Start();
  // Enabled buttons (a disabled one shows its picture greyed).
  const struct {
    QPushButton* button;
    const char* file;
  } buttons[] = {{fMain->bExit, "exit"}, {fMain->bBuild, "build"}, {fEdit->bCan, "cancel"}};
  for (const auto& b : buttons) {
    EXPECT_EQ(b.button->iconSize(), kButtonIconSize) << b.file;
    for (qreal scale : {1.0, 1.5, 2.0}) {
      const int pixels = qRound(kButtonIconSize.width() * scale);
      const QImage picture =
          QImage(QString(":/buttons/%1-%2.png").arg(b.file).arg(pixels))
              .convertToFormat(QImage::Format_ARGB32);
      ASSERT_EQ(picture.size(), QSize(pixels, pixels)) << b.file;
      QImage drawn(b.button->size() * scale, QImage::Format_ARGB32);
      drawn.setDevicePixelRatio(scale);
      drawn.fill(Qt::white);
      b.button->render(&drawn);
      drawn.setDevicePixelRatio(1);
      EXPECT_TRUE(ShowsPixelForPixel(drawn, picture)) << b.file << " at " << scale;
    }
  }
}
