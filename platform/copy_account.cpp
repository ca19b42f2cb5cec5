/*
 * Phase names for the log, in CopyPhase order, and totals that start at zero.
 */
#include "platform/copy_account.h"

const char* const kCopyPhaseNames[kCopyPhases] = {"digest", "folders", "create", "write",
                                                  "wait",   "inflate", "close",  "paint"};
uint64_t gCopyAccount[kCopyPhases];
