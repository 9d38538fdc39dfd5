#pragma once
// The screen cursor shows that the program is busy.
enum class ScreenCursor { Default, AppStart, HourGlass };

void SetScreenCursor(ScreenCursor cursor);
ScreenCursor CurrentScreenCursor();
