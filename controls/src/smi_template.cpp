// The tool bar's reading of a menu template. The template comes from a language module, so every
// read stays inside the resource: the item count, each text and each nested length are checked.
// Items are read as the resource compiler writes them: a submenu (MIS_SUBMENU) has its text and a
// nested template; a bitmap item the 0xFF form or a "#id" text; an owner-drawn item its text; any
// other item (text or separator) a text and 2 more bytes.
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "ks/smi.h"

namespace {

constexpr USHORT kMisBitmap = 0x0002, kMisOwnerDraw = 0x0008, kMisSubmenu = 0x0010;
constexpr size_t kHeader = 10;
constexpr uint8_t kIdMarker = 0xFF;

class Cursor {
 public:
  Cursor(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool ok() const { return ok_; }
  size_t left() const { return ok_ ? n_ - at_ : 0; }
  uint8_t Peek() const { return at_ < n_ ? p_[at_] : 0; }
  uint32_t Read(int bytes) {
    if (!ok_ || n_ - at_ < size_t(bytes)) return Fail();
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p_[at_ + size_t(i)];
    at_ += size_t(bytes);
    return v;
  }
  std::string_view Text() {
    if (!ok_) return {};
    const void* end = std::memchr(p_ + at_, 0, n_ - at_);
    if (!end) return Fail(), std::string_view{};
    std::string_view s(reinterpret_cast<const char*>(p_ + at_), size_t(static_cast<const uint8_t*>(end) - (p_ + at_)));
    at_ += s.size() + 1;
    return s;
  }
  void Skip(size_t bytes) {
    if (!ok_ || n_ - at_ < bytes) Fail();
    else at_ += bytes;
  }

 private:
  uint32_t Fail() {
    ok_ = false;
    return 0;
  }
  const uint8_t* p_;
  size_t n_, at_ = 0;
  bool ok_ = true;
};

USHORT ImageIdFromText(std::string_view s) {
  if (s.size() < 2 || s[0] != '#') return 0;
  ULONG v = 0;
  for (char c : s.substr(1)) {
    if (c < '0' || c > '9' || v > 0xFFFF) return 0;
    v = v * 10 + ULONG(c - '0');
  }
  return v > 0xFFFF ? 0 : USHORT(v);
}

LHANDLE LoadImage(HMODULE module, USHORT id, bool pointer) {
  if (pointer) return LHANDLE(WinLoadPointer(HWND_DESKTOP, module, id));
  HPS hps = WinGetPS(HWND_DESKTOP);
  const HBITMAP hbm = GpiLoadBitmap(hps, module, id, 0, 0);
  WinReleasePS(hps);
  return LHANDLE(hbm);
}

}  // namespace

ULONG LoadToolbarTemplate(HMODULE module, ULONG, ULONG templateId, PSMIRECORD record) {
  if (!record) return ERROR_INVALID_PARAMETER;
  record->count = 0;
  ULONG size = 0;
  PVOID data = nullptr;
  APIRET rc = DosQueryResourceSize(module, RT_MENU, templateId, &size);
  if (rc == 0) rc = DosGetResource(module, RT_MENU, templateId, &data);
  if (rc != 0) return rc;
  const auto* bytes = static_cast<const uint8_t*>(data);
  Cursor head(bytes, size);
  const uint32_t length = head.Read(4);
  head.Skip(4);
  const uint32_t items = head.Read(2);
  const bool fits = head.ok() && length >= kHeader && length <= size;
  Cursor body(bytes + kHeader, fits ? length - kHeader : 0);
  for (uint32_t i = 0; fits && i < items && record->count < KS_SMI_MAX; ++i) {
    const USHORT style = USHORT(body.Read(2)), attribute = USHORT(body.Read(2)), id = USHORT(body.Read(2));
    USHORT imageId = 0;
    if (style & kMisSubmenu) {
      body.Text();
      Cursor peek = body;  // the nested template's first word is its length; skipped whole
      const uint32_t nested = peek.Read(4);
      if (nested < kHeader) break;
      body.Skip(nested);
    } else if (style & kMisBitmap) {
      if (body.Peek() == kIdMarker) {
        body.Skip(1);
        imageId = USHORT(body.Read(2));
      } else {
        imageId = ImageIdFromText(body.Text());
      }
    } else if (style & kMisOwnerDraw) {
      body.Text();
    } else {
      body.Text();
      body.Skip(2);
    }
    if (!body.ok()) break;
    if (!(style & kMisBitmap) || (style & kMisSubmenu)) continue;
    SMIENTRY& e = record->entries[record->count];
    e = SMIENTRY{record->count, style, attribute, id, 0, LoadImage(module, imageId, style & SMIS_POINTER)};
    ++record->count;
  }
  DosFreeResource(data);
  return 0;
}

void FreeToolbarImages(PSMIRECORD record) {
  if (!record) return;
  for (USHORT i = 0; i < record->count; ++i) {
    SMIENTRY& e = record->entries[i];
    // Released by the kind it was loaded as, so no other object of the same number is touched.
    if (e.style & SMIS_POINTER) WinDestroyPointer(HPOINTER(e.image));
    else GpiDeleteBitmap(HBITMAP(e.image));
    e.image = 0;
  }
}
