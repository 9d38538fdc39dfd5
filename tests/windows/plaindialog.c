/* A plain Win32 program for the keys test: a main window ("Plain Main") that
   opens a modal dialog ("Plain Dialog": name box, OK, Cancel) on Alt+A, run by
   the system's own dialog manager. What Wine does with its windows is Wine's
   own, with no toolkit between. */
#include <windows.h>
#include <string.h>

static INT_PTR CALLBACK DialogProc(HWND d, UINT m, WPARAM wp, LPARAM lp) {
  (void)lp;
  switch (m) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
        EndDialog(d, LOWORD(wp));
        return TRUE;
      }
  }
  return FALSE;
}

/* An in-memory dialog template: DLGTEMPLATE, then items. */
static WORD *Align(WORD *p) { return (WORD *)(((ULONG_PTR)p + 3) & ~(ULONG_PTR)3); }
static WORD *Str(WORD *p, const wchar_t *s) {
  size_t n = wcslen(s) + 1;
  memcpy(p, s, n * sizeof(WORD));
  return p + n;
}
static WORD *Item(WORD *p, DWORD style, short x, short y, short cx, short cy, WORD id,
                  WORD cls, const wchar_t *text) {
  DLGITEMTEMPLATE *it = (DLGITEMTEMPLATE *)Align(p);
  it->style = style | WS_CHILD | WS_VISIBLE;
  it->dwExtendedStyle = 0;
  it->x = x; it->y = y; it->cx = cx; it->cy = cy; it->id = id;
  p = (WORD *)(it + 1);
  *p++ = 0xFFFF; *p++ = cls;
  p = Str(p, text);
  *p++ = 0;
  return p;
}

static INT_PTR ShowDialog(HWND owner) {
  static WORD buffer[1024];
  memset(buffer, 0, sizeof buffer);
  DLGTEMPLATE *t = (DLGTEMPLATE *)buffer;
  t->style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  t->cdit = 3;
  t->cx = 174; t->cy = 62;
  WORD *p = (WORD *)(t + 1);
  *p++ = 0; *p++ = 0;                 /* no menu, default class */
  p = Str(p, L"Plain Dialog");
  *p++ = 8;
  p = Str(p, L"MS Shell Dlg");
  p = Item(p, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 48, 12, 107, 14, 100, 0x0081, L"");
  p = Item(p, BS_DEFPUSHBUTTON | WS_TABSTOP, 48, 34, 50, 16, IDOK, 0x0080, L"OK");
  p = Item(p, BS_PUSHBUTTON | WS_TABSTOP, 106, 34, 50, 16, IDCANCEL, 0x0080, L"Cancel");
  return DialogBoxIndirectParamW(GetModuleHandleW(NULL), t, owner, DialogProc, 0);
}

static LRESULT CALLBACK MainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_SYSCHAR:
      if (wp == 'a' || wp == 'A') { ShowDialog(w); return 0; }
      break;
    case WM_DESTROY: PostQuitMessage(0); return 0;
  }
  return DefWindowProcW(w, m, wp, lp);
}

int WINAPI WinMain(HINSTANCE inst, HINSTANCE prev, LPSTR cmd, int show) {
  (void)prev; (void)cmd;
  WNDCLASSW c = {0};
  c.lpfnWndProc = MainProc;
  c.hInstance = inst;
  c.hCursor = LoadCursor(NULL, IDC_ARROW);
  c.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  c.lpszClassName = L"PlainMain";
  RegisterClassW(&c);
  HWND main_window = CreateWindowW(L"PlainMain", L"Plain Main", WS_OVERLAPPEDWINDOW, 100, 100, 400,
                              300, NULL, NULL, inst, NULL);
  ShowWindow(main_window, show);
  MSG msg;
  while (GetMessageW(&msg, NULL, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
