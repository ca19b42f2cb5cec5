// Message boxes appear for real in the Windows tests: a helper thread finds the dialog boxes of this
// process, records their text and caption, and closes them, so that a test can assert the exact texts.
// The boxes are modal, so once the operation that showed one returns, its record is already here.
#pragma once
#include <string>
#include <vector>

struct WatchedBox {
  std::string caption;
  std::string text;  // the message text (static control 0xFFFF); empty for a dialog without one
};

// Starts the helper thread once for the whole test program.
void StartMessageWatcher();
// The boxes recorded since the last call, oldest first; clears the record.
std::vector<WatchedBox> TakeMessageBoxes();
// Only the texts of TakeMessageBoxes.
std::vector<std::string> TakeMessageTexts();
// The button the watcher presses: 0 (the default) presses the box's default button.
void SetWatcherAnswer(int buttonId);
