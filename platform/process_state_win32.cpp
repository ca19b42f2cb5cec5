/*
 * Defines the two Windows handles; static storage makes both start null.
 */
#include "platform/process_state.h"

HINSTANCE gInstance;
HWND gBackgroundWindow;
