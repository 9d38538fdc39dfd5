#include "tarnlib/messages.h"

#include "tarnlib/cut.h"

namespace tarn {

namespace {

MessagePresenter* g_presenter = nullptr;

void Show(const char* caption, std::string_view text, MessageIcon icon) {
  if (g_presenter == nullptr) return;
  g_presenter->ShowMessage(caption, std::string(text.substr(0, kMaxCut)), icon);
}

}  // namespace

void SetMessagePresenter(MessagePresenter* presenter) { g_presenter = presenter; }

void ShowError(std::string_view text) { Show("Error", text, MessageIcon::Error); }

void ShowWarning(std::string_view text) { Show("Warning", text, MessageIcon::Warning); }

}  // namespace tarn
