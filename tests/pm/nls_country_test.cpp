// National settings: "PM_National" from the locale with a system profile file on top, and the
// country information built from them.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "pm/pm.h"
#include "pm/pmnls.h"

namespace {

std::string National(HINI hini, const char* key) {
  char buf[64];
  PrfQueryProfileString(hini, "PM_National", key, "?", buf, sizeof buf);
  return buf;
}

class NlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("LC_ALL", "C", 1);
    char tmpl[] = "/tmp/pmsvc-nls-XXXXXX";
    const int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    close(fd);
    path = tmpl;
    setenv("PM_USER_PROFILE", (path + ".user").c_str(), 1);
    unsetenv("PM_SYSTEM_PROFILE");
  }
  void TearDown() override {
    unsetenv("PM_SYSTEM_PROFILE");
    std::remove(path.c_str());
    std::remove((path + ".user").c_str());
  }
  void UseSystemFile(const std::string& text) {
    std::ofstream(path) << text;
    setenv("PM_SYSTEM_PROFILE", path.c_str(), 1);
  }
  std::string path;
};

TEST_F(NlsTest, TheLocaleGivesEveryKeyTheSystemReads) {
  for (const char* key : {"iCountry", "iDate", "sDate", "sTime", "sDecimal", "sThousand", "iMeasure", "iTime", "s1159",
                          "s2359", "sList", "iLzero", "iDigits", "iCurrency", "sCurrency"})
    EXPECT_NE(National(HINI_SYSTEMPROFILE, key), "?") << key;
  EXPECT_EQ(National(HINI_PROFILE, "sDecimal"), ".");
  EXPECT_EQ(National(HINI_PROFILE, "sDate"), "/");
  EXPECT_EQ(National(HINI_PROFILE, "iDate"), "0");  // the C locale writes month/day/year
  EXPECT_EQ(National(HINI_PROFILE, "sTime"), ":");
  EXPECT_EQ(National(HINI_PROFILE, "iTime"), "1");
}

TEST_F(NlsTest, ASystemProfileFileOverridesSomeKeysAndKeepsTheRest) {
  UseSystemFile("[PM_National]\nsDecimal=,\niDate=1\nsDate=.\n");
  EXPECT_EQ(National(HINI_PROFILE, "sDecimal"), ",");
  EXPECT_EQ(National(HINI_SYSTEMPROFILE, "iDate"), "1");
  EXPECT_EQ(National(HINI_SYSTEMPROFILE, "sTime"), ":");  // still the locale's
  COUNTRYCODE cc{0, 0};
  COUNTRYINFO ci{};
  ULONG got = 0;
  ASSERT_EQ(DosQueryCtryInfo(sizeof ci, &cc, &ci, &got), ULONG(NO_ERROR));
  EXPECT_EQ(got, 44u);
  EXPECT_STREQ(ci.szDecimal, ",");
  EXPECT_STREQ(ci.szDateSeparator, ".");
  EXPECT_EQ(ci.fsDateFmt, 1u);
  EXPECT_STREQ(ci.szTimeSeparator, ":");
  EXPECT_EQ(ci.codepage, 850u);
}

TEST_F(NlsTest, CountryInformationFollowsTheSettings) {
  UseSystemFile(
      "[PM_National]\niCountry=49\niDate=2\nsCurrency=EUR\niCurrency=3\niDigits=3\niTime=0\nsThousand=.\nsList=;\n");
  COUNTRYCODE cc{0, 0};
  COUNTRYINFO ci{};
  ULONG got = 0;
  ASSERT_EQ(DosQueryCtryInfo(sizeof ci, &cc, &ci, &got), ULONG(NO_ERROR));
  EXPECT_EQ(ci.country, 49u);
  EXPECT_EQ(ci.fsDateFmt, 2u);
  EXPECT_STREQ(ci.szCurrency, "EUR");
  EXPECT_EQ(ci.fsCurrencyFmt, 3);
  EXPECT_EQ(ci.cDecimalPlace, 3);
  EXPECT_EQ(ci.fsTimeFmt, 0);
  EXPECT_STREQ(ci.szThousandsSeparator, ".");
  EXPECT_STREQ(ci.szDataSeparator, ";");
  // The current country by number, a code page asked for, a country that is not this one.
  cc = {49, 437};
  EXPECT_EQ(DosQueryCtryInfo(sizeof ci, &cc, &ci, &got), ULONG(NO_ERROR));
  EXPECT_EQ(ci.codepage, 437u);
  cc = {44, 0};
  EXPECT_EQ(DosQueryCtryInfo(sizeof ci, &cc, &ci, &got), ULONG(ERROR_NLS_NO_CTRY_CODE));
}

TEST_F(NlsTest, LongAndShortValuesStayInsideTheirFields) {
  // A currency symbol longer than its field is cut at a character, a buffer too short is filled
  // as far as it goes.
  UseSystemFile("[PM_National]\nsCurrency=ab\xe2\x82\xac\nsDecimal=,,,\n");
  COUNTRYCODE cc{0, 0};
  COUNTRYINFO ci{};
  ULONG got = 0;
  ASSERT_EQ(DosQueryCtryInfo(sizeof ci, &cc, &ci, &got), ULONG(NO_ERROR));
  EXPECT_STREQ(ci.szCurrency, "ab");  // the euro sign's three bytes do not fit after "ab" in 4
  EXPECT_STREQ(ci.szDecimal, ",");
  COUNTRYINFO part{};
  std::memset(&part, 0x5A, sizeof part);
  EXPECT_EQ(DosQueryCtryInfo(12, &cc, &part, &got), ULONG(ERROR_NLS_TABLE_TRUNCATED));
  EXPECT_EQ(got, 12u);
  EXPECT_EQ(part.szCurrency[0], 0x5A);  // untouched beyond the 12 bytes
  EXPECT_EQ(DosQueryCtryInfo(sizeof ci, nullptr, &ci, &got), ULONG(ERROR_INVALID_PARAMETER));
}

}  // namespace
