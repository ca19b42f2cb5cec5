// The setup kind: a constant of each build. One source makes the setup program, the uninstaller and the
// add-on setup; the code tests this constant wherever they differ.
#pragma once

enum SetupKind { FullSetup = 0, Uninstaller = 1, AddOnSetup = 2 };

// Defined once per program, in a file of its own, together with RunWizard (wizard/controller.h), which
// calls that kind's run: so a program links only its own run (the uninstaller has no copy code).
extern const SetupKind kSetupKind;
