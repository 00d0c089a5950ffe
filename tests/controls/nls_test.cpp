// National settings read from the system profile, once.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "../pm/res_testutil.h"
#include "ks/nls.h"

namespace {

TEST(Nls, SeparatorsAndDateOrderComeFromTheNationalProfileOnce) {
  pmtest::TempDir temp;
  setenv("PM_SYSTEM_PROFILE", temp.Write("system.ini", "[PM_National]\nsDecimal=,\nsDate=.\niDate=2\n").c_str(), 1);
  EXPECT_EQ(NlsDecimalSeparator(), ',');
  EXPECT_EQ(NlsDateSeparator(), '.');
  EXPECT_EQ(NlsDateOrder(), 2);
  // Read once: a later change of the settings is not seen while the program runs.
  temp.Write("system.ini", "[PM_National]\nsDecimal=.\nsDate=/\niDate=0\n");
  EXPECT_EQ(NlsDecimalSeparator(), ',');
  EXPECT_EQ(NlsDateSeparator(), '.');
  EXPECT_EQ(NlsDateOrder(), 2);
  unsetenv("PM_SYSTEM_PROFILE");
}

}  // namespace
