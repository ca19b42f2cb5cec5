// The progress display on the background window: bar, percent text, status line and the picture that
// turns from grey to colour from the bottom up.
#pragma once
#include <cstdint>

struct ProgressCounters {
  int32_t range;        // picture height in rows
  int32_t total;        // bytes of the package archive
  int32_t bytesDone;    // archive bytes accounted for so far
  int32_t revealedRows; // picture rows already shown in colour
};
extern ProgressCounters gProgress;

bool ShowProgress();
bool UpdateProgress();
bool HideProgress();
void SetStatusText(const char* text);

// Portable arithmetic of the display: rows due and the percent figure for the counters.
int32_t RowsDue(int32_t bytesDone, int32_t total, int32_t range);
int32_t PercentDone(int32_t bytesDone, int32_t total);
