// The Windows tests link the program's code as the full setup program.
#include "base/setup_kind.h"
#include "wizard/controller.h"
const SetupKind kSetupKind = FullSetup;
int RunWizard() { return RunFullSetup(); }
int RunUnattended() { return RunUnattendedFullSetup(); }
