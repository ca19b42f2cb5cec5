// The shared machinery of the wizard pages: the modal dialog that applies the control texts and the page
// description, keeps the Cancel rule and ignores every way out but the three buttons. Each page adds its
// own opening and button handling.
#pragma once
#include <windows.h>

struct PageBehaviour {
  int templateId;
  // After the control texts and the set-up; may be null.
  void (*open)(HWND page);
  // Back, Next or an accepted Cancel: the result that ends the page, or 0 to stay; null ends with id.
  int (*button)(HWND page, int id);
  // Any other control's click; may be null.
  void (*clicked)(HWND page, int id);
};

// Shows the page modally over the background window and returns IDC_NEXT, IDC_BACK or IDC_CANCEL.
int RunPage(const PageBehaviour& behaviour);

void ApplyControlTexts(int templateId, HWND page);
void SetUpPage(HWND page);

bool IsChecked(HWND page, int id);
