// The wizard controller: runs the page sequence of the setup kind inside the start message.
#pragma once

// 1 when it destroyed the background window itself, 0 when the caller must destroy it.
int RunWizard();
