// Without a reachable print system there are no queues, quickly, and printer contexts fail.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>

#include "pm/pm.h"
#include "pm/pmdev.h"
#include "pm/pmspl.h"

namespace {

class SplOffline : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("CUPS_SERVER", "/nonexistent/pmsvc/cups.sock", 1); }
};

TEST_F(SplOffline, NoPrintSystemMeansNoQueuesAndNoDefault) {
  const auto t0 = std::chrono::steady_clock::now();
  ULONG returned = 9, total = 9, needed = 9;
  EXPECT_EQ(SplEnumQueue(nullptr, 3, nullptr, 0, &returned, &total, &needed, nullptr), ULONG(NO_ERROR));
  EXPECT_EQ(returned, 0u);
  EXPECT_EQ(total, 0u);
  EXPECT_EQ(needed, 0u);
  char buf[65];
  PrfQueryProfileString(HINI_PROFILE, "PM_SPOOLER", "PRINTER", ";", buf, sizeof buf);
  EXPECT_STREQ(buf, ";");
  DEVOPENSTRUC dop{};
  dop.pszLogAddress = const_cast<PSZ>("anything");
  dop.pszDriverName = const_cast<PSZ>("CUPS");
  EXPECT_EQ(DevOpenDC(0, OD_INFO, "*", 3, reinterpret_cast<PDEVOPENDATA>(&dop), 0), DEV_ERROR);
  EXPECT_EQ(DevPostDeviceModes(0, nullptr, "CUPS", nullptr, nullptr, DPDM_QUERYJOBPROP) > 0, true);
  // A refused connection answers at once; this only guards against waiting for a time-out.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30));
}

}  // namespace
