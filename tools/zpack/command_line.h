// The zpack command line: build, list, verify, extract. Returns the exit status: 0 done, 1 failed or
// damaged, 2 bad usage.
#pragma once

int RunZpack(int argc, char** argv);
