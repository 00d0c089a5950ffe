// The layer's internal resource API: the checked reader of binary resource files and the parsers
// of each resource kind. The window system builds menus, accelerator tables, dialogs, pointers
// and bitmaps from what these give; every size and offset is checked before use, and a broken
// resource gives std::nullopt.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pm/pmtypes.h"

namespace pm::res {

using Bytes = std::span<const uint8_t>;

// Bounds-checked little-endian reader. A read past the end sets the failure flag and gives 0.
class Reader {
 public:
  explicit Reader(Bytes data, size_t pos = 0) : data_(data), pos_(pos), ok_(pos <= data.size()) {}
  uint8_t U8();
  uint16_t U16();
  uint32_t U32();
  int16_t I16() { return static_cast<int16_t>(U16()); }
  Bytes Take(size_t n);
  std::string CString();  // up to and including a NUL, which must be there
  void Skip(size_t n) { Take(n); }
  size_t Pos() const { return pos_; }
  size_t Left() const { return ok_ ? data_.size() - pos_ : 0; }
  bool Ok() const { return ok_; }
  void Fail() { ok_ = false; }

 private:
  Bytes data_;
  size_t pos_;
  bool ok_;
};

struct ResEntry {
  uint16_t type;
  uint16_t id;
  Bytes data;
};

// A validated view of a resource file; the bytes must outlive it.
class ResFile {
 public:
  static std::optional<ResFile> Open(Bytes blob);
  static bool LooksLikeResFile(Bytes head);  // by the magic only
  std::optional<Bytes> Find(uint16_t type, uint16_t id) const;
  const std::vector<ResEntry>& Entries() const { return entries_; }

 private:
  std::vector<ResEntry> entries_;  // sorted by (type, id)
};

// A copy of a module's resource; hmod NULLHANDLE is the program's own resources.
std::optional<std::vector<uint8_t>> LoadResource(HMODULE hmod, uint16_t type, uint16_t id);

// Strings.
std::optional<std::string> FindString(Bytes bundle, uint16_t id);
std::optional<std::string> LoadString(HMODULE hmod, uint32_t id);

// Menu templates (the platform's layout, FORMAT.md).
struct MenuItem {
  uint16_t style = 0;
  uint16_t attribute = 0;
  uint16_t id = 0;
  std::string text;           // the item's text; for a bitmap item given by text, "#n"
  bool hasResourceId = false; // bitmap item in the 0xFF form
  uint16_t resourceId = 0;    // bitmap (or, with MIS_STATIC, pointer) resource id
  std::vector<MenuItem> submenu;
  uint16_t submenuCodepage = 0;
};
struct MenuTemplate {
  uint16_t codepage = 0;
  std::vector<MenuItem> items;
};
std::optional<MenuTemplate> ParseMenu(Bytes data);

// Accelerator tables.
struct AccelEntry {
  uint16_t fs;
  uint16_t key;
  uint16_t cmd;
};
struct AccelTable {
  uint16_t codepage = 0;
  std::vector<AccelEntry> entries;
};
std::optional<AccelTable> ParseAccelTable(Bytes data);

// Dialog templates: one root item (the dialog frame or window) with its children.
struct PresParam {
  uint32_t id;
  std::vector<uint8_t> value;
};
struct DialogItem {
  uint32_t style = 0;
  bool hasFrameFlags = false;
  uint32_t frameFlags = 0;     // FCF_ flags of DIALOG, FRAME and WINDOW
  uint16_t id = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units, origin bottom left
  uint32_t classAtom = 0;      // 0xFFFF00nn for a WC_ class, else 0 and className is set
  std::string className;
  std::string text;
  std::vector<uint8_t> ctlData;
  std::vector<uint8_t> presParams;  // the platform's PRESPARAMS block (u32 cb, then id, cb, bytes ...)
  std::vector<DialogItem> children;
};
std::optional<DialogItem> ParseDialog(Bytes data);
std::optional<std::vector<PresParam>> ParsePresParams(Bytes block);

// Pointers and icons: 32-bit pixels with a 1-bit alpha, bottom-up rows; a clear pixel is black,
// or white where it inverts the screen.
struct PointerImage {
  uint16_t cx = 0, cy = 0;
  int16_t xHotspot = 0, yHotspot = 0;
  std::vector<uint8_t> bgra;
};
std::optional<PointerImage> ParsePointer(Bytes data);

// Bitmaps of 1, 4, 8 or 24 bits; palette entries B, G, R, 0; rows bottom-up padded to 4 bytes.
struct BitmapImage {
  uint16_t cx = 0, cy = 0, bitCount = 0;
  std::vector<uint8_t> palette;  // 4 bytes per colour
  std::vector<uint8_t> bits;
  size_t Stride() const { return ((static_cast<size_t>(cx) * bitCount + 31) / 32) * 4; }
};
std::optional<BitmapImage> ParseBitmap(Bytes data);

// Help tables.
struct HelpTableEntry {
  uint16_t window;
  uint16_t subtable;
  uint16_t extPanel;
};
std::optional<std::vector<HelpTableEntry>> ParseHelpTable(Bytes data);
struct HelpSubTable {
  uint16_t wordsPerItem = 2;
  std::vector<std::vector<uint16_t>> items;  // each: item id, help panel id, further words
};
std::optional<HelpSubTable> ParseHelpSubTable(Bytes data);

}  // namespace pm::res
