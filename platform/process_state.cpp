/*
 * Defines the portable shared globals; gSilent, being static, starts false.
 */
#include "platform/process_state.h"

char gMessageBuffer[512];
char gCaption[64] = "Zarlo Setup v1.0";
bool gSilent;
