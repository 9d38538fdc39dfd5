#include "tarnlib/messages.h"

#include "tarnlib/cut.h"

namespace tarn {

namespace {

MessagePresenter* g_presenter = nullptr;

// The text is UTF-8, as the paths it names: the cut ends before a character
// it would split.
std::string_view Cut(std::string_view text) {
  if (text.size() <= kMaxCut) return text;
  std::size_t end = kMaxCut;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

void Show(const char* caption, std::string_view text, MessageIcon icon) {
  if (g_presenter == nullptr) return;
  g_presenter->ShowMessage(caption, std::string(Cut(text)), icon);
}

}  // namespace

void SetMessagePresenter(MessagePresenter* presenter) { g_presenter = presenter; }

void ShowError(std::string_view text) { Show("Error", text, MessageIcon::Error); }

void ShowWarning(std::string_view text) { Show("Warning", text, MessageIcon::Warning); }

}  // namespace tarn
