// The settings service's printer side on a private print system: the queues, the default queue
// taken into "Printer", choosing a queue, capabilities and the job-properties dialog.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ks/cprof.h"
#include "pm/pmtest.h"

namespace {

std::string g_dir;
// Stays false when the print server did not start; each test is then skipped instead of failing.
bool g_ready = false;

// Finds the script from this source file's path, not from the working directory.
std::string CupsScript() {
  std::string here = __FILE__;
  return here.substr(0, here.rfind('/')) + "/../pm/spl_cupsd.sh";
}

LONG Send(HWND h, ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr) {
  return LONG(LONGFROMMR(WinSendMsg(h, msg, mp1, mp2)));
}

std::vector<std::string> g_notices;
constexpr ULONG kScript = WM_USER + 1;
std::function<void(HWND)> g_script;
// Records change notices, and on kScript runs the current script on whichever window is active at
// that moment. A message posted before a modal dialog opens is dispatched by the dialog's own
// loop, so the script receives the dialog.
MRESULT EXPENTRY HelperProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == XMM_PROF_CHANGED) {
    g_notices.push_back(static_cast<const char*>(mp1));
    return nullptr;
  }
  if (msg == kScript) {
    if (g_script) g_script(WinQueryActiveWindow(HWND_DESKTOP));
    return nullptr;
  }
  return WinDefWindowProc(h, msg, mp1, mp2);
}

class CProfPrinters : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/ks-cprof-spl-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    g_dir = tmpl;
    const int rc = std::system(("sh '" + CupsScript() + "' start '" + g_dir + "'").c_str());
    g_ready = WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
    // The variables are set before PM starts, so that it finds the private server and profile.
    setenv("CUPS_SERVER", (g_dir + "/cups.sock").c_str(), 1);
    setenv("PM_USER_PROFILE", (g_dir + "/user.ini").c_str(), 1);
    unsetenv("PM_SYSTEM_PROFILE");
    ASSERT_TRUE(pm::test::Start("headless:640x480x24"));
  }
  static void TearDownTestSuite() {
    std::system(("sh '" + CupsScript() + "' stop '" + g_dir + "' ; rm -rf '" + g_dir + "'").c_str());
  }
  void SetUp() override {
    if (!g_ready) GTEST_SKIP() << "no cupsd to start";
    // A null key deletes the application's whole section, so no test sees the "Printer" value left
    // by the one before.
    PrfWriteProfileString(HINI_USERPROFILE, "OrvOS", nullptr, nullptr);
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "KsPrinterHelper", HelperProc, 0, 0);
    helper = WinCreateWindow(HWND_OBJECT, "KsPrinterHelper", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    prof = CreateProfileWindow(hab, "OrvOS");
    ASSERT_NE(prof, 0u);
    Send(prof, XMM_PROF_REGISTER, MPFROMHWND(helper));
    g_notices.clear();
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp, where no window or queue was made and hab is still
    // 0.
    if (!hab) return;
    WinDestroyWindow(prof);
    WinDestroyWindow(helper);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }
  std::string Printer() {
    char buf[KS_PROF_VALUE_MAX];
    PrfQueryProfileString(HINI_USERPROFILE, "OrvOS", KS_PROF_PRINTER, "<none>", buf, sizeof buf);
    return buf;
  }
  const char* QueueName(LONG index) {
    auto* q = static_cast<PPRQINFO3>(WinSendMsg(prof, XMM_PROF_QUERYQUEUE, MPFROMLONG(index), nullptr));
    return q ? q->pszName : nullptr;
  }
  HAB hab = 0;
  HMQ hmq = 0;
  HWND prof = 0, helper = 0;
};

TEST_F(CProfPrinters, QueuesListedAndTheSystemsDefaultBecomesCurrent) {
  PCSZ names[4] = {};
  ASSERT_EQ(Send(prof, XMM_PROF_LISTPRINTERS, MPFROMLONG(4), MPFROMP(names)), 2);
  // Sorted because the order of the queues is not fixed; the other tests look up an index by name
  // for the same reason.
  std::vector<std::string> listed{names[0], names[1]};
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"Raw test queue", "Small page queue"}));  // the comments
  EXPECT_EQ(Printer(), "orvraw");  // from "PM_SPOOLER", without its ";"
  // SetUp cleared the notices after creating the service, so the default queue is taken on the
  // first printer message, not at creation.
  EXPECT_EQ(g_notices, (std::vector<std::string>{KS_PROF_PRINTER}));
  const LONG current = Send(prof, XMM_PROF_QUERYPRINTER);
  ASSERT_LT(current, 2);
  EXPECT_STREQ(QueueName(current), "orvraw");
  // 0xFFFF asks for the current queue, while an index past the end gives null.
  EXPECT_STREQ(QueueName(0xFFFF), "orvraw");
  EXPECT_EQ(QueueName(2), nullptr);

  PCSZ one[1] = {};
  // The result is the number of queues, not of names stored: an array of one still returns 2.
  EXPECT_EQ(Send(prof, XMM_PROF_LISTPRINTERS, MPFROMLONG(1), MPFROMP(one)), 2);
  EXPECT_NE(one[0], nullptr);
}

TEST_F(CProfPrinters, ChoosingAQueueWritesItAndASecondServiceFindsIt) {
  // Picks the queue that is not the default, so that the selection is a real change.
  const LONG other = std::strcmp(QueueName(0), "orvsmall") == 0 ? 0 : 1;
  // Cleared after the name lookup, which may itself take the default queue and announce it.
  g_notices.clear();
  EXPECT_EQ(Send(prof, XMM_PROF_SELECTPRINTER, MPFROMLONG(other)), 1);
  EXPECT_EQ(Send(prof, XMM_PROF_QUERYPRINTER), other);
  EXPECT_EQ(Printer(), "orvsmall");
  EXPECT_EQ(g_notices, (std::vector<std::string>{KS_PROF_PRINTER}));
  // Index 2 is one past the last queue; the refusal must leave the earlier choice in place.
  EXPECT_EQ(Send(prof, XMM_PROF_SELECTPRINTER, MPFROMLONG(2)), 0);
  EXPECT_EQ(Send(prof, XMM_PROF_QUERYPRINTER), other);

  // The stored name, in any case, picks the same queue in the next run.
  PrfWriteProfileString(HINI_USERPROFILE, "OrvOS", KS_PROF_PRINTER, "ORVSMALL");
  const HWND next = CreateProfileWindow(hab, "OrvOS");
  const auto* q = static_cast<PPRQINFO3>(WinSendMsg(next, XMM_PROF_QUERYQUEUE, MPFROMLONG(0xFFFF), nullptr));
  ASSERT_NE(q, nullptr);
  EXPECT_STREQ(q->pszName, "orvsmall");
  WinDestroyWindow(next);
}

TEST_F(CProfPrinters, CapabilitiesOfAQueue) {
  const LONG small = std::strcmp(QueueName(0), "orvsmall") == 0 ? 0 : 1;
  char caps[KS_PROF_VALUE_MAX] = "";
  ASSERT_EQ(QueryPrinterCaps(prof, small, caps), 1u);
  int h = 0, w = 0, vres = 0, hres = 0, ps = -1, colors = 0;
  ASSERT_EQ(std::sscanf(caps, "%d,%d,%d,%d,%d,%d", &h, &w, &vres, &hres, &ps, &colors), 6) << caps;
  EXPECT_EQ(vres, 2835);  // 72 per inch, per metre
  EXPECT_EQ(hres, 2835);
  // 74 mm at 72 per inch is 74 * 720 / 254 = 209 pixels in whole numbers, and 105 mm gives 297.
  // The tolerance of 1 allows for rounding.
  EXPECT_NEAR(w, 74 * 72 * 10 / 254, 1);  // A7
  EXPECT_NEAR(h, 105 * 72 * 10 / 254, 1);
  EXPECT_EQ(ps, 0);
  EXPECT_EQ(colors, 2);
  // Filled beforehand, so the empty string afterwards shows that a failed query clears the buffer.
  std::strcpy(caps, "junk");
  EXPECT_EQ(QueryPrinterCaps(prof, 5, caps), 0u);
  EXPECT_STREQ(caps, "");
  EXPECT_EQ(QueryPrinterCaps(prof, -1, caps), 1u);  // the current queue
}

TEST_F(CProfPrinters, JobPropertiesShowTheDriversDialogForTheQueue) {
  std::string title;
  g_script = [&](HWND dlg) {
    char text[128] = "";
    WinQueryWindowText(dlg, sizeof text, text);
    title = text;
    pm::test::PressKey(VK_ESC);
  };
  // Posted first, because ShowJobProperties does not return until the dialog is closed, and the
  // script is what closes it.
  WinPostMsg(helper, kScript, nullptr, nullptr);
  // The result is 1 even though the dialog was left with Escape.
  EXPECT_EQ(ShowJobProperties(prof, -1), 1u);
  // The script refers to a local variable and must not outlive this test.
  g_script = nullptr;
  EXPECT_FALSE(title.empty());
  EXPECT_EQ(ShowJobProperties(prof, 7), 0u);
}

}  // namespace
