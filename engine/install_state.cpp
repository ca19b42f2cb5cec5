#include "engine/install_state.h"

char gInstallFolder[kPathSize];
char gGroupFolder[kPathSize] = "Vantrel\\Zarlo";
int gMakerGroupChoice = 1;
int gDesktopIcons = 1;
int gRepairFlag = 0;
