// Every letter of every window is drawn, and every caption fits its box, as
// the Windows program draws them; under Wine this runs in a prefix as a
// player has it, without Windows fonts.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/testenv.h"
#include "tarnlib/cmdline.h"
#include "ui/forms.h"
#include "ui/pvmain.h"

namespace {

// The windows, shown on the demo game folder, so the captions that follow
// the lists hold real counts.
class WindowText : public ::testing::Test {
 protected:
  void SetUp() override {
    testenv::ResetRegistry();
    std::filesystem::copy(PALVANE_SOURCE_DIR "/examples/demo-game", game_.path() + "game",
                          std::filesystem::copy_options::recursive);
    tarn::ParseCommandLine({"-p", game_.path() + "game"});
    CreateForms();
    fMain->show();
    QElapsedTimer clock;
    clock.start();
    while (fMain->FirstActivation && clock.elapsed() < 20000)
      QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_FALSE(fMain->FirstActivation) << "the main window never loaded the game";
  }
  void TearDown() override {
    DestroyForms();
    tarn::CommandArgs.clear();
  }

  static QSet<QWidget*> AllWidgets() {
    QSet<QWidget*> all;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      all << top;
      for (QWidget* w : top->findChildren<QWidget*>()) all << w;
    }
    return all;
  }

  // A caption as drawn: "&&" is "&", a single "&" marks the underlined key.
  static QString Drawn(QString text) {
    text.replace("&&", QChar(0xE000));
    text.remove('&');
    text.replace(QChar(0xE000), "&");
    return text;
  }

  testenv::TempDir game_;
};

// Fonts whose hinting suits the system's drawing no more than Linux fonts
// suit Windows' drop single letters at some sizes ("I" of Liberation Sans at 8
// points): every printable letter of every font the windows use leaves ink.
TEST_F(WindowText, EveryLetterOfEveryFontIsDrawn) {
  std::map<QString, QFont> fonts;
  for (QWidget* w : AllWidgets()) fonts.emplace(w->font().key(), w->font());
  ASSERT_FALSE(fonts.empty());
  const auto drawn = [](const QFont& font, char16_t c) {
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(12, 32, QString(QChar(c)));
    return image;
  };
  for (const auto& [key, font] : fonts) {
    const std::string name =
        QFontInfo(font).family().toStdString() + " " + std::to_string(font.pointSize()) + " pt";
    // A font that Qt could not load draws the same box for every letter.
    ASSERT_NE(drawn(font, 'i'), drawn(font, 'W')) << name << " is not loaded";
    for (char16_t c = 0x21; c < 0x7F; ++c) {
      const QImage image = drawn(font, c);
      bool inked = false;
      for (int y = 0; y < image.height() && !inked; ++y)
        for (int x = 0; x < image.width() && !inked; ++x)
          inked = qGray(image.pixel(x, y)) < 200;
      EXPECT_TRUE(inked) << "'" << char(c) << "' draws nothing in " << name;
    }
  }
}

// A caption's ink lies inside its label, where the label draws it; a button's
// text and picture fit the button.
TEST_F(WindowText, EveryCaptionFitsItsBox) {
  int checked = 0;
  for (QWidget* w : AllWidgets()) {
    if (auto* label = qobject_cast<QLabel*>(w)) {
      const QString text = Drawn(label->text());
      if (text.isEmpty() || label->textFormat() == Qt::RichText) continue;
      const QFontMetrics metrics(label->font());
      const QRect box = label->contentsRect();
      const int advance = metrics.horizontalAdvance(text);
      const int origin = (label->alignment() & Qt::AlignRight) ? box.right() + 1 - advance
                         : (label->alignment() & Qt::AlignHCenter) ? box.left() + (box.width() - advance) / 2
                                                                   : box.left();
      const QRect ink = metrics.boundingRect(text);
      EXPECT_GE(origin + ink.left(), 0) << "\"" << text.toStdString() << "\" is cut on the left";
      EXPECT_LE(origin + ink.right(), label->width() - 1)
          << "\"" << text.toStdString() << "\" is cut on the right";
      EXPECT_LE(metrics.height(), label->height()) << "\"" << text.toStdString() << "\" is cut";
      ++checked;
    } else if (auto* button = qobject_cast<QPushButton*>(w)) {
      if (button->text().isEmpty()) continue;
      EXPECT_LE(button->sizeHint().width(), button->width())
          << "\"" << Drawn(button->text()).toStdString() << "\" does not fit its button";
      ++checked;
    }
  }
  EXPECT_GT(checked, 10);
}

}  // namespace
