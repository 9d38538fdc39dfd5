/*
 * Checks that errors and warnings reach the installed presenter with the right caption and icon,
 * cut to 255 bytes.
 */
#include "tarnlib/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Shown {
  std::string caption;
  std::string text;
  tarn::MessageIcon icon;
};

class RecordingPresenter : public tarn::MessagePresenter {
 public:
  void ShowMessage(const std::string& caption, const std::string& text,
                   tarn::MessageIcon icon) override {
    shown.push_back({caption, text, icon});
  }
  std::vector<Shown> shown;
};

TEST(Messages, CutTo255AndCaptioned) {
  RecordingPresenter presenter;
  tarn::SetMessagePresenter(&presenter);
  // 8 + 292 = 300 bytes, so the last 45 must go.
  const std::string text = " ERROR: " + std::string(292, 'x');
  tarn::ShowError(text);
  tarn::ShowWarning("short");
  // "\xD0\x98" (a Cyrillic letter) would be split by the 255th byte.
  const std::string folder = std::string(254, 'x') + "\xD0\x98gra";
  tarn::ShowError(folder);
  // The presenter is a local object, so it is taken out before it goes out of scope.
  tarn::SetMessagePresenter(nullptr);
  tarn::ShowError("dropped: nobody presents it");

  // Three entries from four calls show that the last was dropped. ASSERT stops here, as the lines
  // below index the list.
  ASSERT_EQ(presenter.shown.size(), 3u);
  EXPECT_EQ(presenter.shown[0].caption, "Error");
  EXPECT_EQ(presenter.shown[0].text, text.substr(0, 255));
  EXPECT_EQ(presenter.shown[0].icon, tarn::MessageIcon::Error);
  EXPECT_EQ(presenter.shown[1].caption, "Warning");
  EXPECT_EQ(presenter.shown[1].text, "short");
  EXPECT_EQ(presenter.shown[1].icon, tarn::MessageIcon::Warning);
  // The cut steps back to 254 bytes rather than keep half a letter.
  EXPECT_EQ(presenter.shown[2].text, std::string(254, 'x'));
}

}  // namespace
