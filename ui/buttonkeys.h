#pragma once
// The keys of buttons as on Windows, for every window of the program: Enter,
// like Space, presses the focused button; a dialog's default button answers
// Enter only while the focus is on no other button.

// Installs the rule for the whole application; installing again changes
// nothing.
void InstallButtonKeys();
