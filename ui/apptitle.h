#pragma once
// The application title: the name under which the program stands while it
// runs ("Palvane"; "PLVN (Building N)" while the import list is built). It
// captions the standard error box. The program keeps it itself: set as Qt's
// application display name, it would be appended to every window's title bar.
#include <QString>

QString ApplicationTitle();
void SetApplicationTitle(const QString& title);
