// Which accounts count as service accounts: the decision as a table over SIDs (Wine runs every program
// under the prefix user's token, so the accounts themselves cannot be run here).
#include <gtest/gtest.h>
#include <windows.h>
#include <sddl.h>

#include "platform/service_account.h"

TEST(ServiceAccount, TheDecisionOverTheTokensSid) {
  struct Case {
    const char* sid;
    bool service;
  } cases[] = {
      {"S-1-5-18", true},                                             // SYSTEM (Intune, Configuration Manager)
      {"S-1-5-19", true},                                             // LocalService
      {"S-1-5-20", true},                                             // NetworkService
      {"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", true},  // NT SERVICE\TrustedInstaller
      {"S-1-5-21-1004336348-1177238915-682003330-1001", false},       // a user of the machine or the domain
      {"S-1-5-21-1004336348-1177238915-682003330-500", false},        // the built-in Administrator
      {"S-1-5-32-544", false},                                        // the Administrators group
      {"S-1-5-82-3006700770-424185619-1745488364-794895919-4004696415", false},  // an application pool
      {"S-1-5-80", false},                                            // the services' authority alone
      {"S-1-1-0", false},                                             // Everyone
      {"S-1-16-12288", false},                                        // the High integrity label
  };
  for (const Case& c : cases) {
    PSID sid = nullptr;
    ASSERT_TRUE(ConvertStringSidToSidA(c.sid, &sid)) << c.sid;
    EXPECT_EQ(IsServiceAccount(sid), c.service) << c.sid;
    LocalFree(sid);
  }
  EXPECT_FALSE(IsServiceAccount(nullptr));
  // Wine's prefix user is no service account.
  EXPECT_FALSE(RunsAsServiceAccount());
}
