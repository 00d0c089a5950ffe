// The module entry: the language module's path beside the module file, the descriptor it fills
// (and leaves untouched when no language module is found), the built OrvXDisp.so bound as the
// program binds it, and the status texts of the picker and the measure tool.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "../pm/res_testutil.h"
#include "document/document_internal.h"
#include "entry_internal.h"
#include "orvdisp/document.h"
#include "pm/pmtest.h"

namespace {

namespace fs = std::filesystem;

std::string BinFile(const char* name) {
  const char* dir = std::getenv("ORV_BIN_DIR");
  return std::string(dir ? dir : "build/bin") + "/" + name;
}

TEST(EntryTest, LanguageModuleLiesBesideTheModuleFile) {
  const std::pair<const char*, const char*> cases[] = {
      {"/opt/orv/DISP.DLL", "/opt/orv/DISP.NLS"},
      {"/opt/orv.1/DISP.X.DLL", "/opt/orv.1/DISP.X.NLS"},
      {"/usr/lib/OrvXDisp.so", "/usr/lib/OrvXDisp.NLS"},
      {"/opt/orv.1/DISP", ""},  // no dot in the file name: not bound
      {"DISP", ""},
  };
  for (auto [module, nls] : cases) EXPECT_EQ(LanguageModulePath(module), nls) << module;
}

TEST(EntryTest, DescriptorIsFilledOnlyWithTheLanguageModule) {
  ASSERT_TRUE(pm::test::Start("headless:320x240x24"));
  pmtest::TempDir temp;
  const fs::path dir = fs::path(temp.Path()) / "orv.1";
  fs::create_directories(dir);
  fs::copy_file(BinFile("OrvXDisp.NLS"), dir / "DISP.X.NLS");

  ModuleDescriptor d{};
  d.size = MODULE_DESCRIPTOR_SIZE;
  for (const char* missing : {"DISP.Y.so", "DISP"}) {
    EXPECT_EQ(InitDisplayModule(&d, (dir / missing).string()), 0);
    EXPECT_EQ(d.level, 0) << missing;
  }
  EXPECT_EQ(InitDisplayModule(&d, (dir / "DISP.X.so").string()), 0);
  EXPECT_EQ(d.size, MODULE_DESCRIPTOR_SIZE);
  EXPECT_EQ(d.level, MODULE_LEVEL);
  EXPECT_EQ(d.kind, MODULE_KIND_DISPLAY);
  EXPECT_EQ(d.formatId, DISPLAY_MODULE_ID);
  EXPECT_STREQ(d.description, "Default Display Module");
  EXPECT_STREQ(d.extension, "");
  EXPECT_EQ(d.open, &DisplayOpenWindow);
  EXPECT_TRUE(!d.load && !d.save && !d.probe && !d.queryCompression && !d.options && !d.terminate);
  EXPECT_NE(g_displayNls, NULLHANDLE);
}

// The deliverable as the program binds it: only OrvInit is exported, and it finds its language
// module beside itself.
TEST(EntryTest, BuiltModuleBindsThroughItsOneExport) {
  ASSERT_TRUE(pm::test::Start("headless:320x240x24"));
  void* module = dlopen(BinFile("OrvXDisp.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto init = reinterpret_cast<OrvInitFn>(dlsym(module, "OrvInit"));
  ASSERT_NE(init, nullptr);
  EXPECT_EQ(dlsym(module, "DisplayOpenWindow"), nullptr);
  EXPECT_EQ(dlsym(module, "DocumentWndProc"), nullptr);
  ModuleDescriptor d{};
  d.size = MODULE_DESCRIPTOR_SIZE;
  EXPECT_EQ(init(&d, reinterpret_cast<OrvModuleHandle>(module), 0), 0);
  EXPECT_EQ(d.level, MODULE_LEVEL);
  EXPECT_EQ(d.kind, MODULE_KIND_DISPLAY);
  EXPECT_NE(d.open, nullptr);
  // The module stays loaded, as the program keeps it; its language module is loaded for good.
}

TEST(EntryTest, FormatsTakeOnlyTheirOneArgument) {
  EXPECT_EQ(FormatNumber("- Untitled %d", 3), "- Untitled 3");
  EXPECT_EQ(FormatNumber("%s %d%% %d", 7), "%s 7% %d");
  EXPECT_EQ(FormatText("Undo %s", "Invert"), "Undo Invert");
  EXPECT_EQ(FormatText("%d %s %s", "x"), "%d x %s");
}

TEST(EntryTest, PickerAndMeasureTexts) {
  TovImage* raw = nullptr;
  ASSERT_EQ(TovCreateImage(&raw, 4, 4, 24, 3780, 3780, TOV_MODEL_TRUECOLOR), TOV_OK);
  std::unique_ptr<TovImage, TovImageDeleter> image(raw);
  TovImage grey = *raw;
  grey.model = TOV_MODEL_GRAY;
  TovImage palette = *raw;
  palette.model = TOV_MODEL_PALETTE;
  EXPECT_EQ(orvdoc::FormatPixelText(raw, TovColor{10, 20, 30}, -1), "30 - 20 - 10");
  EXPECT_EQ(orvdoc::FormatPixelText(&palette, TovColor{10, 20, 30}, 7), "30 - 20 - 10  [7]");
  EXPECT_EQ(orvdoc::FormatPixelText(&grey, TovColor{128, 128, 128}, 128), "128  (50%)");

  struct Case {
    ULONG unit;
    LONG x0, y0, x1, y1;
    const char* want;
  };
  const Case cases[] = {
      {2, 0, 0, 0, 50, "50 - 90\xF8"},        {2, 50, 0, 0, 0, "50 - 180\xF8"}, {2, 0, 50, 0, 0, "50 - 270\xF8"},
      {2, 0, 0, 3000, 4000, "5000 - 53\xF8"}, {2, 5, 5, 5, 5, "0 - 0\xF8"},
  };
  for (const Case& c : cases) EXPECT_EQ(orvdoc::FormatMeasureText(raw, c.unit, c.x0, c.y0, c.x1, c.y1), c.want);
  // Centimetres at 3780 pels per metre: 100 pixels are 2.65 cm, with the national separator.
  const std::string cm = orvdoc::FormatMeasureText(raw, 0, 0, 0, 100, 0);
  ASSERT_EQ(cm.size(), std::string("2,65 - 0\xF8").size()) << cm;
  EXPECT_EQ(cm.substr(0, 1) + cm.substr(2), "265 - 0\xF8");
}

}  // namespace
