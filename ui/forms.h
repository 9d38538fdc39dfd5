#pragma once
// The program's four windows, created once in a fixed order.
#include <QFont>

// 8-point sans-serif, the font of every window.
QFont DialogFont();

// Creates fMain, fEdit, fBuild and fInfo in this order, with the keys of
// their buttons as on Windows.
void CreateForms();
// Deletes them (tests create fresh ones for each case).
void DestroyForms();
