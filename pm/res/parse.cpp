// Parsers of the resource kinds. Each refuses (std::nullopt) what does not fit exactly.
#include <cstring>

#include "res/resfile.h"
#include "res/resformat.h"

namespace pm::res {
namespace {

// These style bits decide below which bytes follow an item's three fixed words.
constexpr uint16_t kMisBitmap = 0x0002;
constexpr uint16_t kMisOwnerDraw = 0x0008;
constexpr uint16_t kMisSubmenu = 0x0010;
// Depth counts from 0 at the outermost template, so a template at depth 16 is still read but a
// submenu inside it is refused. The limit keeps nested data from using up the stack.
constexpr int kMaxMenuDepth = 16;
constexpr int kMaxDialogDepth = 16;

std::optional<MenuTemplate> ParseMenuAt(Bytes data, int depth);

// One item's data after its style, attribute and id (FORMAT.md): the bitmap id form or a text,
// then for a submenu its nested template.
bool ParseMenuItem(Reader& r, MenuItem& item, int depth) {
  item.style = r.U16();
  item.attribute = r.U16();
  item.id = r.U16();
  if (!r.Ok()) return false;
  const bool bitmap = (item.style & kMisBitmap) != 0;
  // Reader(r) is a copy, so this looks at the next byte without moving r. A bitmap item that does
  // not start with the marker still has its text read from that same byte.
  if (bitmap && r.Left() > 0 && Reader(r).U8() == fmt::kMenuBitmapIdMarker) {
    r.U8();
    item.hasResourceId = true;
    item.resourceId = r.U16();
    item.text = "#" + std::to_string(item.resourceId);
  } else {
    item.text = r.CString();
  }
  if (!r.Ok()) return false;
  if (item.style & kMisSubmenu) {
    if (depth >= kMaxMenuDepth) return false;
    // The length is read through a copy because the nested template counts its own length field,
    // so Take must start there. A failed read gives 0, which the lower bound refuses.
    const uint32_t len = Reader(r).U32();
    if (len < fmt::kMenuHeaderSize || len > r.Left()) return false;
    auto sub = ParseMenuAt(r.Take(len), depth + 1);
    if (!sub) return false;
    item.submenu = std::move(sub->items);
    item.submenuCodepage = sub->codepage;
  } else if (!bitmap && !(item.style & kMisOwnerDraw)) {
    // Only plain text items have this word. "Open" takes 6 bytes of fixed words, 5 of text with
    // its NUL and 2 here, 13 in all.
    r.Skip(2);  // the reserved word after a text
  }
  return r.Ok();
}

// Serves the whole resource and each submenu alike. The stored length must equal the span it was
// given and the items must use it up, so stray bytes at the end refuse the menu.
std::optional<MenuTemplate> ParseMenuAt(Bytes data, int depth) {
  Reader r(data);
  const uint32_t len = r.U32();
  MenuTemplate menu;
  menu.codepage = r.U16();
  r.U16();
  const uint16_t count = r.U16();
  if (!r.Ok() || len != data.size()) return std::nullopt;
  for (uint16_t i = 0; i < count; ++i) {
    MenuItem item;
    if (!ParseMenuItem(r, item, depth)) return std::nullopt;
    menu.items.push_back(std::move(item));
  }
  if (r.Left() != 0) return std::nullopt;
  return menu;
}

// Reads one item, then calls itself for its children, which follow in pre-order. itemsLeft is
// shared by the whole recursion and drops by one for each item, so the tree can never hold more
// items than the header announced.
std::optional<DialogItem> ParseDialogItem(Reader& r, int depth, uint32_t& itemsLeft) {
  if (itemsLeft == 0 || depth > kMaxDialogDepth) return std::nullopt;
  --itemsLeft;
  DialogItem item;
  const uint16_t cbItem = r.U16();
  const uint16_t children = r.U16();
  item.style = r.U32();
  item.frameFlags = r.U32();
  const uint16_t flags = r.U16();
  item.hasFrameFlags = (flags & fmt::kDialogItemHasFrameFlags) != 0;
  item.id = r.U16();
  item.x = r.I16();
  item.y = r.I16();
  item.cx = r.I16();
  item.cy = r.I16();
  const uint16_t atom = r.U16();
  const uint16_t cchText = r.U16();
  const uint16_t cchClass = r.U16();
  const uint16_t cbCtl = r.U16();
  const uint16_t cbPres = r.U16();
  r.U16();
  // cbItem counts the 36 fixed bytes that r has already passed, so they are added back to what is
  // left. A cbItem of 48 leaves a body of 12 bytes.
  if (!r.Ok() || cbItem < fmt::kDialogItemFixedSize || cbItem > r.Left() + fmt::kDialogItemFixedSize) return std::nullopt;
  Reader body(r.Take(cbItem - fmt::kDialogItemFixedSize));
  auto text = body.Take(cchText);
  // cchText leaves out the NUL, which is checked here. If Take ran past the body, U8 also gives 0
  // and this test passes; the later body.Ok() catches that case.
  if (body.U8() != 0) return std::nullopt;
  item.text.assign(reinterpret_cast<const char*>(text.data()), text.size());
  // A class comes either as an atom with no name, 3 becoming 0xFFFF0003, or as a name that must
  // not be empty. With an atom there is not even a NUL for the name.
  if (atom != 0) {
    if (cchClass != 0) return std::nullopt;
    item.classAtom = 0xFFFF0000u | atom;
  } else {
    auto cls = body.Take(cchClass);
    if (body.U8() != 0 || cchClass == 0) return std::nullopt;
    item.className.assign(reinterpret_cast<const char*>(cls.data()), cls.size());
  }
  auto ctl = body.Take(cbCtl);
  auto pres = body.Take(cbPres);
  // Up to 3 bytes may be left over as padding to a multiple of 4. A fourth means that the lengths
  // do not describe the body.
  if (!body.Ok() || body.Left() >= fmt::kAlign) return std::nullopt;
  // A NUL inside either string would make C string users see a shorter text than its length says.
  if (std::memchr(item.text.data(), 0, item.text.size()) || std::memchr(item.className.data(), 0, item.className.size()))
    return std::nullopt;
  item.ctlData.assign(ctl.begin(), ctl.end());
  item.presParams.assign(pres.begin(), pres.end());
  // The block is parsed only to check it. The item keeps the raw bytes, and the parsed list is
  // dropped.
  if (!item.presParams.empty() && !ParsePresParams(item.presParams)) return std::nullopt;
  // Children come from r and not from body, since cbItem covers the item alone.
  for (uint16_t i = 0; i < children; ++i) {
    auto child = ParseDialogItem(r, depth + 1, itemsLeft);
    if (!child) return std::nullopt;
    item.children.push_back(std::move(*child));
  }
  return item;
}

}  // namespace

std::optional<MenuTemplate> ParseMenu(Bytes data) { return ParseMenuAt(data, 0); }

std::optional<AccelTable> ParseAccelTable(Bytes data) {
  Reader r(data);
  AccelTable table;
  const uint16_t count = r.U16();
  table.codepage = r.U16();
  if (!r.Ok() || r.Left() != size_t{count} * fmt::kAccelEntrySize) return std::nullopt;
  for (uint16_t i = 0; i < count; ++i) {
    AccelEntry e;
    e.fs = r.U16();
    e.key = r.U16();
    e.cmd = r.U16();
    table.entries.push_back(e);
  }
  return table;
}

// The leading size does not count itself, so a block of four zero bytes is a valid empty list,
// while an empty span is refused. Each pass uses at least 8 bytes or fails, so the loop ends.
std::optional<std::vector<PresParam>> ParsePresParams(Bytes block) {
  Reader r(block);
  const uint32_t cb = r.U32();
  if (!r.Ok() || cb != r.Left()) return std::nullopt;
  std::vector<PresParam> out;
  while (r.Left() > 0) {
    PresParam p;
    p.id = r.U32();
    const uint32_t len = r.U32();
    auto v = r.Take(len);
    if (!r.Ok()) return std::nullopt;
    p.value.assign(v.begin(), v.end());
    out.push_back(std::move(p));
  }
  return out;
}

std::optional<DialogItem> ParseDialog(Bytes data) {
  Reader r(data);
  const uint32_t len = r.U32();
  uint32_t count = r.U16();
  r.U16();
  if (!r.Ok() || len != data.size() || count == 0) return std::nullopt;
  auto root = ParseDialogItem(r, 0, count);
  // A count above 0 here means that the header promised items which the root's tree did not reach.
  if (!root || count != 0 || r.Left() != 0) return std::nullopt;
  return root;
}

std::optional<PointerImage> ParsePointer(Bytes data) {
  Reader r(data);
  PointerImage img;
  img.cx = r.U16();
  img.cy = r.U16();
  img.xHotspot = r.I16();
  img.yHotspot = r.I16();
  r.U32();
  if (!r.Ok() || img.cx == 0 || img.cy == 0 || img.cx > fmt::kMaxImageSide || img.cy > fmt::kMaxImageSide)
    return std::nullopt;
  const size_t maskStride = fmt::PointerMaskStride(img.cx), colorStride = fmt::PointerColorStride(img.cx);
  // The size must match exactly, which also keeps the indexing below in range. A 32 x 32 pointer
  // needs 4 * 32 * 2 = 256 mask bytes and 96 * 32 = 3072 colour bytes.
  if (r.Left() != maskStride * img.cy * 2 + colorStride * img.cy) return std::nullopt;
  auto mask = r.Take(maskStride * img.cy * 2);
  auto color = r.Take(colorStride * img.cy);
  // resize fills with zeros, so a clear pixel is already black with alpha 0 and the loop stores
  // nothing for it.
  img.bgra.resize(size_t{img.cx} * img.cy * 4);
  for (size_t y = 0; y < img.cy; ++y)
    for (size_t x = 0; x < img.cx; ++x) {
      uint8_t* px = &img.bgra[(y * img.cx + x) * 4];
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
      if (!(mask[(img.cy + y) * maskStride + x / 8] & bit)) {
        std::memcpy(px, &color[y * colorStride + x * 3], 3);
        px[3] = 255;
      } else if (mask[y * maskStride + x / 8] & bit) {
        px[0] = px[1] = px[2] = 255;  // inverts: clear and white
      }
    }
  return img;
}

std::optional<BitmapImage> ParseBitmap(Bytes data) {
  Reader r(data);
  BitmapImage img;
  img.cx = r.U16();
  img.cy = r.U16();
  img.bitCount = r.U16();
  const uint16_t colours = r.U16();
  r.U32();
  if (!r.Ok() || img.cx == 0 || img.cy == 0 || img.cx > fmt::kMaxImageSide || img.cy > fmt::kMaxImageSide)
    return std::nullopt;
  if (img.bitCount != 1 && img.bitCount != 4 && img.bitCount != 8 && img.bitCount != 24) return std::nullopt;
  // A 24-bit image must have no palette. The others need at least one colour and at most what the
  // bits can index, 16 for 4 bits.
  if (img.bitCount == 24 ? colours != 0 : (colours == 0 || colours > (1u << img.bitCount))) return std::nullopt;
  auto pal = r.Take(size_t{colours} * 4);
  if (!r.Ok() || r.Left() != img.Stride() * img.cy) return std::nullopt;
  img.palette.assign(pal.begin(), pal.end());
  auto bits = r.Take(r.Left());
  img.bits.assign(bits.begin(), bits.end());
  return img;
}

std::optional<std::vector<HelpTableEntry>> ParseHelpTable(Bytes data) {
  Reader r(data);
  const uint16_t count = r.U16();
  if (!r.Ok() || r.Left() != size_t{count} * fmt::kHelpEntrySize) return std::nullopt;
  std::vector<HelpTableEntry> out;
  for (uint16_t i = 0; i < count; ++i) {
    HelpTableEntry e;
    e.window = r.U16();
    e.subtable = r.U16();
    e.extPanel = r.U16();
    out.push_back(e);
  }
  return out;
}

std::optional<HelpSubTable> ParseHelpSubTable(Bytes data) {
  Reader r(data);
  HelpSubTable t;
  t.wordsPerItem = r.U16();
  const uint16_t count = r.U16();
  if (!r.Ok() || t.wordsPerItem < 2 || r.Left() != size_t{count} * t.wordsPerItem * 2) return std::nullopt;
  for (uint16_t i = 0; i < count; ++i) {
    std::vector<uint16_t> words;
    for (uint16_t w = 0; w < t.wordsPerItem; ++w) words.push_back(r.U16());
    t.items.push_back(std::move(words));
  }
  return t;
}

}  // namespace pm::res
