// The small always-on-top status window of start-up, and the on-demand repaint of the background.
#pragma once

int ShowStatusWindow(const char* text, int width, int height);
int CloseStatusWindow();
void RepaintBackground();
