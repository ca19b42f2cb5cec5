// The driver's report: plain lines on standard output, or in a file named with --out (for shells where a
// GUI-subsystem program's standard output does not arrive).
#pragma once

bool OpenOutput(const char* fileName);  // null: standard output
void CloseOutput();
void Put(const char* text);
void PutLine(const char* text);
void PutNumber(long long value);
void PutHex(unsigned long long value);
// Control characters as C escapes (\r, \n, \t, \xNN), so that a text stays on one line.
void PutEscaped(const char* text);
