#pragma once
// The program's four windows, created once in a fixed order.
#include <QFont>

// Settles how text is drawn, before the QApplication is made.
void PrepareTextDrawing();

// Settles the screen scale, before the QApplication is made: the screen's
// own factor, 150% kept as 1.5, for which every picture has a bitmap.
void PrepareScaling();

// 8-point sans-serif, the font of every window.
QFont DialogFont();

// Creates fMain, fEdit, fBuild and fInfo in this order, with the keys of
// their buttons as on Windows; every window of the program, message boxes
// included, shows the program's icon.
void CreateForms();
// Deletes them (tests create fresh ones for each case).
void DestroyForms();
