// A clock for the copy's own account of where its time goes (platform/copy_account.h).
#pragma once
#include <cstdint>

// Microseconds since some fixed moment; only differences mean anything.
uint64_t StopwatchMicroseconds();
