// Where the setup programs start: they link no C runtime start-up code (no argument parsing, no
// floating-point or thread-local set-up, none of which they use). The static initialisers run, then
// WinMain with the command line's arguments, and its result ends the process.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

// The linker's list of static initialisers: -1, the functions, 0.
extern "C" void (*__CTOR_LIST__[])();

namespace {
// Last to first, in the order of the C runtime's start-up code.
void RunStaticInitialisers() {
  int count = 0;
  while (__CTOR_LIST__[count + 1]) ++count;
  for (; count > 0; --count) __CTOR_LIST__[count]();
}

// The command line after the program's name, as the C runtime hands it to WinMain.
char* ArgumentsOf(char* line) {
  bool quoted = false;
  for (; *line && (quoted || (*line != ' ' && *line != '\t')); ++line) {
    if (*line == '"') quoted = !quoted;
  }
  while (*line == ' ' || *line == '\t') ++line;
  return line;
}
}  // namespace

// The system gives no alignment guarantee beyond 4 bytes for the stack at the entry point.
extern "C" __attribute__((force_align_arg_pointer)) void ProgramStart() {
  RunStaticInitialisers();
  STARTUPINFOA startup;
  startup.cb = sizeof startup;
  GetStartupInfoA(&startup);
  const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
  ExitProcess(UINT(WinMain(GetModuleHandleA(nullptr), nullptr, ArgumentsOf(GetCommandLineA()), show)));
}
