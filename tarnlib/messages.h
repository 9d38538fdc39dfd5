#pragma once
// Modal message boxes over the whole program. The window layer installs the
// presenter; without one (tools, tests of lower layers) messages are dropped.
// Texts are UTF-8, as the paths they name; a name from the game's files goes
// in converted from the code page.
#include <string>
#include <string_view>

namespace tarn {

enum class MessageIcon { Error, Warning };

class MessagePresenter {
 public:
  virtual ~MessagePresenter() = default;
  // A modal box with an OK button only.
  virtual void ShowMessage(const std::string& caption, const std::string& text,
                           MessageIcon icon) = 0;
};

void SetMessagePresenter(MessagePresenter* presenter);

// Caption "Error", the error icon; the text cut to its first 255 bytes (less
// when the cut would split a character).
void ShowError(std::string_view text);
// Caption "Warning", the warning icon; the text cut as ShowError cuts it.
void ShowWarning(std::string_view text);

}  // namespace tarn
