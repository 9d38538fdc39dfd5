#pragma once
// The program's four windows, created once in a fixed order.
#include <QFont>
#include <QIcon>

// Settles how text is drawn, before the QApplication is made.
void PrepareTextDrawing();

// 8-point sans-serif, the font of every window.
QFont DialogFont();

// The program's icon in every size it is drawn in.
QIcon ProgramIcon();

// Creates fMain, fEdit, fBuild and fInfo in this order, with the keys of
// their buttons as on Windows; every window of the program, message boxes
// included, shows the program's icon.
void CreateForms();
// Deletes them (tests create fresh ones for each case).
void DestroyForms();
