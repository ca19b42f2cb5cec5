/*
 * Logs each box's text before anything is shown; when gSilent is set, no box appears and the
 * stopping answer (No to a Yes/No question, otherwise OK) comes back, and otherwise a question's
 * answer is logged after it.
 */
#include "platform/message_box.h"

#include "platform/process_state.h"
#include "platform/run_log.h"

namespace {
int UnattendedAnswer(UINT style) { return (style & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK; }

// A question's answer goes into the log after the question.
int NoteAnswer(UINT style, int answer) {
  if ((style & MB_TYPEMASK) == MB_YESNO) LogText(answer == IDYES ? "Answer: Yes" : "Answer: No");
  return answer;
}
}  // namespace

int ShowMessageBox(HWND owner, const char* text, UINT style) {
  LogMessage(text);
  if (gSilent) return UnattendedAnswer(style);
  return NoteAnswer(style, MessageBoxA(owner, text, gCaption, style));
}

int ShowMessageBoxW(HWND owner, const wchar_t* text, UINT style) {
  char utf8[3072] = "Message: ";
  // used is the length of the "Message: " prefix; the UTF-8 text goes after it, and a failed
  // conversion leaves the prefix alone.
  const int used = 9;
  if (WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8 + used, int(sizeof utf8) - used, nullptr, nullptr) <= 0)
    utf8[used] = 0;
  LogUtf8(utf8);
  if (gSilent) return UnattendedAnswer(style);
  wchar_t caption[64];
  MultiByteToWideChar(CP_ACP, 0, gCaption, -1, caption, 64);
  return NoteAnswer(style, MessageBoxW(owner, text, caption, style));
}
