// The shell's folder picker, asked for directly rather than through Qt:
// Qt gives it the title before telling it to pick folders, and Wine's
// picker takes its own "Select Folder" title at that, so under Wine the
// prompt was lost. Here the title comes after the options (Windows' own
// picker keeps it in either order).
#include <windows.h>
#include <shobjidl.h>

#include <string>

#include <QWidget>

#include "folderdialog/systempicker.h"

namespace {

// Releases a COM interface when it goes out of scope.
template <class T>
struct ComRef {
  T* p = nullptr;
  ComRef() = default;
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ~ComRef() {
    if (p) p->Release();
  }
  T* operator->() const { return p; }
};

std::wstring Wide(const QString& text) { return text.toStdWString(); }

}  // namespace

QString ShowSystemFolderPicker(QWidget* owner, const QString& prompt) {
  ComRef<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&dialog.p))))
    return ShowQtFolderPicker(owner, prompt);
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  dialog->SetTitle(Wide(prompt).c_str());
  // Windows' own words for its folder picker, which Wine's leaves as for
  // opening a file.
  dialog->SetOkButtonLabel(L"Select Folder");
  dialog->SetFileNameLabel(L"Folder:");
  HWND ownerWindow = owner ? reinterpret_cast<HWND>(owner->window()->winId()) : nullptr;
  // Cancel, or closing the picker, is a failure here.
  if (FAILED(dialog->Show(ownerWindow))) return QString();
  ComRef<IShellItem> item;
  if (FAILED(dialog->GetResult(&item.p))) return QString();
  PWSTR path = nullptr;
  if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) return QString();
  const QString folder = QString::fromWCharArray(path);
  CoTaskMemFree(path);
  return folder;
}
