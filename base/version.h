// The programs' version: the one home of the number their file properties show (the version resource of
// all three programs is made from it; the caption's "v1.0" is a text of the UI text table).
#pragma once

#define ZARLO_VERSION_MAJOR 1
#define ZARLO_VERSION_MINOR 0
#define ZARLO_VERSION_PATCH 0
