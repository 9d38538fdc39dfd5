// The buttons' pictures: at the screen's scale (this program runs again at
// 150% and 200%, PALVANE_TEST_SCALE), each button shows the bitmap made for
// that scale pixel for pixel, never a smaller one stretched.
#include <QImage>
#include <QPixmap>

#include "ui/icons.h"
#include "window_fixture.h"

namespace {

// Whether the opaque pixels of `picture` appear unchanged somewhere in
// `drawn`: a stretched or half-pixel-shifted picture blends them with their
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

TEST_F(WindowTest, ButtonsShowThePictureMadeForTheScreensScale) {
  Start();
  // Enabled buttons (a disabled one shows its picture greyed) of the main
  // window and of a dialog, with short captions: the offscreen windows under
  // Wine have no fonts, and a longer caption of boxes pushes the picture out.
  const struct {
    QPushButton* button;
    const char* file;
  } buttons[] = {{fMain->bExit, "exit"}, {fBuild->bOK, "ok"}};
  for (const auto& b : buttons) {
    EXPECT_EQ(b.button->iconSize(), kButtonIconSize) << b.file;
    const qreal scale = b.button->devicePixelRatioF();
    if (qEnvironmentVariableIsSet("PALVANE_TEST_SCALE")) {  // the run at another scale is one
      ASSERT_EQ(scale, qEnvironmentVariable("PALVANE_TEST_SCALE").toDouble());
    }
    const int pixels = qRound(kButtonIconSize.width() * scale);
    const QImage picture = QImage(QString(":/buttons/%1-%2.png").arg(b.file).arg(pixels))
                               .convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(picture.size(), QSize(pixels, pixels)) << b.file << " at " << scale;
    const QImage drawn = b.button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(drawn.width(), qRound(b.button->width() * scale));
    EXPECT_TRUE(ShowsPixelForPixel(drawn, picture)) << b.file << " at " << scale;
  }
}
