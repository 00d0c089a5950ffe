// The installed outline faces (from fontconfig) and the mapping of face names onto them.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

#include "font.h"

namespace pm::gpi {
namespace {

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Cuts a UTF-8 name to what a FACESIZE field holds, at a character boundary.
std::string FitName(std::string s) {
  if (s.size() < FACESIZE) return s;
  size_t n = FACESIZE - 1;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  s.resize(n);
  return s;
}

USHORT WeightClass(int fcWeight) {
  if (fcWeight <= FC_WEIGHT_THIN) return 1;
  if (fcWeight <= FC_WEIGHT_EXTRALIGHT) return 2;
  if (fcWeight <= FC_WEIGHT_LIGHT) return 3;
  if (fcWeight < FC_WEIGHT_BOOK) return 4;
  if (fcWeight <= FC_WEIGHT_MEDIUM) return 5;
  if (fcWeight <= FC_WEIGHT_DEMIBOLD) return 6;
  if (fcWeight <= FC_WEIGHT_BOLD) return 7;
  if (fcWeight <= FC_WEIGHT_EXTRABOLD) return 8;
  return 9;
}

USHORT WidthClass(int fcWidth) {
  static const int kSteps[] = {FC_WIDTH_ULTRACONDENSED, FC_WIDTH_EXTRACONDENSED, FC_WIDTH_CONDENSED,
                               FC_WIDTH_SEMICONDENSED,  FC_WIDTH_NORMAL,         FC_WIDTH_SEMIEXPANDED,
                               FC_WIDTH_EXPANDED,       FC_WIDTH_EXTRAEXPANDED};
  for (int i = 0; i < 8; ++i)
    if (fcWidth <= kSteps[i]) return USHORT(i + 1);
  return 9;
}

// The English name of a multi-language property: of those tagged "en", the longest with a space
// (the most specific family, "DejaVu Sans Condensed" over "DejaVu Sans"; a full name over a
// PostScript name), else the first.
std::string PickName(FcPattern* p, const char* object, const char* langObject) {
  std::string best, first;
  FcChar8* v;
  auto rank = [](const std::string& n) { return (n.find(' ') != std::string::npos ? 1000 : 0) + int(n.size()); };
  for (int i = 0; FcPatternGetString(p, object, i, &v) == FcResultMatch; ++i) {
    std::string name(reinterpret_cast<const char*>(v));
    if (i == 0) first = name;
    FcChar8* lang;
    bool en = FcPatternGetString(p, langObject, i, &lang) != FcResultMatch ||
              std::strncmp(reinterpret_cast<const char*>(lang), "en", 2) == 0;
    if (en && (best.empty() || rank(name) > rank(best))) best = name;
  }
  return best.empty() ? first : best;
}

struct Catalogue {
  std::vector<FaceInfo> faces;
  const FaceInfo* sans = nullptr;
  const FaceInfo* serif = nullptr;
  const FaceInfo* mono = nullptr;
};

const FaceInfo* RegularOf(const Catalogue& c, const std::string& family);

// The family of a generic name as fontconfig resolves it, if it is in the catalogue.
const FaceInfo* FcGeneric(FcConfig* config, const Catalogue& c, const char* generic) {
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(generic));
  if (!pat) return nullptr;
  FcConfigSubstitute(config, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult r;
  FcPattern* m = FcFontMatch(config, pat, &r);
  const FaceInfo* out = nullptr;
  if (m) {
    out = RegularOf(c, PickName(m, FC_FAMILY, FC_FAMILYLANG));
    FcPatternDestroy(m);
  }
  FcPatternDestroy(pat);
  return out;
}

// The face of a family nearest to the wanted style.
const FaceInfo* StyleOf(const Catalogue& c, const std::string& family, bool bold, bool italic) {
  const FaceInfo* best = nullptr;
  int bestScore = 1 << 30;
  std::string want = FoldName(family);
  for (const FaceInfo& f : c.faces) {
    if (FoldName(f.family) != want) continue;
    int score = (f.italic != italic ? 1000 : 0) + std::abs(int(f.weightClass) - (bold ? 7 : 5)) * 10 +
                std::abs(int(f.widthClass) - 5);
    if (score < bestScore) {
      bestScore = score;
      best = &f;
    }
  }
  return best;
}

const FaceInfo* RegularOf(const Catalogue& c, const std::string& family) { return StyleOf(c, family, false, false); }

const FaceInfo* FirstOf(FcConfig* config, const Catalogue& c, std::initializer_list<const char*> families,
                        const char* generic) {
  for (const char* f : families)
    if (const FaceInfo* face = RegularOf(c, f)) return face;
  return FcGeneric(config, c, generic);
}

// A configuration of our own, given back when the catalogue is made: fontconfig's global one
// would stay allocated to the end of the process.
Catalogue Build() {
  Catalogue c;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return c;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcObjectSet* os = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_FAMILYLANG, FC_FULLNAME, FC_FULLNAMELANG,
                                     FC_STYLE, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_SPACING, FC_FONTFORMAT,
                                     static_cast<char*>(nullptr));
  FcFontSet* fs = FcFontList(config, pat, os);
  struct Entry {
    FaceInfo info;
    int rank;  // lower is better: OpenType and TrueType before Type 1 copies of the same face
  };
  std::vector<Entry> entries;
  for (int i = 0; fs && i < fs->nfont; ++i) {
    FcPattern* p = fs->fonts[i];
    FcChar8 *file, *format;
    if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) continue;
    int rank = 0;
    if (FcPatternGetString(p, FC_FONTFORMAT, 0, &format) == FcResultMatch) {
      std::string fmt(reinterpret_cast<const char*>(format));
      if (fmt == "Type 1") rank = 1;
      else if (fmt != "TrueType" && fmt != "CFF") continue;
    }
    Entry e;
    e.rank = rank;
    e.info.file = reinterpret_cast<const char*>(file);
    int v;
    if (FcPatternGetInteger(p, FC_INDEX, 0, &v) == FcResultMatch) e.info.index = v;
    e.info.family = FitName(PickName(p, FC_FAMILY, FC_FAMILYLANG));
    std::string full = PickName(p, FC_FULLNAME, FC_FULLNAMELANG);
    if (full.empty()) {
      FcChar8* style;
      full = e.info.family;
      if (FcPatternGetString(p, FC_STYLE, 0, &style) == FcResultMatch) {
        std::string st(reinterpret_cast<const char*>(style));
        if (st != "Regular" && st != "Book" && st != "Roman") full += " " + st;
      }
    }
    e.info.face = FitName(full);
    if (e.info.family.empty()) continue;
    if (FcPatternGetInteger(p, FC_WEIGHT, 0, &v) == FcResultMatch) e.info.weightClass = WeightClass(v);
    if (FcPatternGetInteger(p, FC_SLANT, 0, &v) == FcResultMatch) e.info.italic = v != FC_SLANT_ROMAN;
    if (FcPatternGetInteger(p, FC_WIDTH, 0, &v) == FcResultMatch) e.info.widthClass = WidthClass(v);
    if (FcPatternGetInteger(p, FC_SPACING, 0, &v) == FcResultMatch) e.info.fixedPitch = v >= FC_MONO;
    entries.push_back(std::move(e));
  }
  if (fs) FcFontSetDestroy(fs);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);

  // One entry per style of a family: the same face often comes as OpenType and as Type 1 (with
  // another full name), and the better format is kept.
  auto style = [](const Entry& e) {
    return std::tie(e.info.family, e.info.weightClass, e.info.italic);
  };
  std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    if (style(a) != style(b)) return style(a) < style(b);
    if (a.rank != b.rank) return a.rank < b.rank;
    return a.info.file < b.info.file;
  });
  for (size_t i = 0; i < entries.size(); ++i)
    if (i == 0 || style(entries[i]) != style(entries[i - 1])) c.faces.push_back(entries[i].info);
  std::sort(c.faces.begin(), c.faces.end(), [](const FaceInfo& a, const FaceInfo& b) {
    return std::tie(a.family, a.face, a.file) < std::tie(b.family, b.face, b.file);
  });
  for (size_t i = 0; i < c.faces.size(); ++i) c.faces[i].match = LONG(i + 1);
  c.sans = FirstOf(config, c, {"Nimbus Sans", "DejaVu Sans"}, "sans-serif");
  c.serif = FirstOf(config, c, {"Nimbus Roman", "DejaVu Serif"}, "serif");
  c.mono = FirstOf(config, c, {"Nimbus Mono PS", "DejaVu Sans Mono"}, "monospace");
  FcConfigDestroy(config);
  if (!c.sans && !c.faces.empty()) c.sans = &c.faces.front();
  if (!c.serif) c.serif = c.sans;
  if (!c.mono) c.mono = c.sans;
  return c;
}

const Catalogue& Cat() {
  static const Catalogue c = Build();
  return c;
}

enum class Kind { None, Sans, Serif, Mono };

// The platform's own face names and the kind of face each stands for.
Kind PlatformKind(const std::string& lower) {
  static const struct {
    const char* name;
    Kind kind;
  } kNames[] = {
      {"helv", Kind::Sans},           {"helvetica", Kind::Sans},        {"system proportional", Kind::Sans},
      {"swiss", Kind::Sans},          {"tms rmn", Kind::Serif},         {"times new roman", Kind::Serif},
      {"times", Kind::Serif},         {"roman", Kind::Serif},           {"courier", Kind::Mono},
      {"courier new", Kind::Mono},    {"system monospaced", Kind::Mono}, {"system vio", Kind::Mono},
  };
  for (const auto& n : kNames)
    if (lower == n.name) return n.kind;
  return Kind::None;
}

}  // namespace

const std::vector<FaceInfo>& Faces() { return Cat().faces; }

const FaceInfo* DefaultFace() { return Cat().sans; }

std::string FoldName(std::string name) {
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return name;
}

namespace {
const FaceInfo* LookUpFace(const std::string& want, bool bold, bool italic, bool* exact) {
  const Catalogue& c = Cat();
  *exact = false;
  for (const FaceInfo& f : c.faces)
    if (FoldName(f.face) == want) {
      *exact = true;
      return &f;
    }
  const FaceInfo* base = nullptr;
  switch (PlatformKind(want)) {
    case Kind::Sans: base = c.sans; break;
    case Kind::Serif: base = c.serif; break;
    case Kind::Mono: base = c.mono; break;
    case Kind::None: return StyleOf(c, want, bold, italic);
  }
  return base ? StyleOf(c, base->family, bold, italic) : nullptr;
}
}  // namespace

// Every text drawn with a named font asks this; the catalogue never changes once built, so the
// answers are kept rather than scanning every face again.
const FaceInfo* MapFaceName(const std::string& name, bool bold, bool italic, bool* exact) {
  std::string want = FoldName(Trim(name));
  *exact = false;
  if (want.empty()) return nullptr;
  struct Answer {
    const FaceInfo* face;
    bool exact;
  };
  static std::mutex m;
  static std::map<std::tuple<std::string, bool, bool>, Answer> known;
  auto key = std::make_tuple(want, bold, italic);
  {
    std::lock_guard g(m);
    if (auto it = known.find(key); it != known.end()) {
      *exact = it->second.exact;
      return it->second.face;
    }
  }
  const FaceInfo* face = LookUpFace(want, bold, italic, exact);
  std::lock_guard g(m);
  known.emplace(std::move(key), Answer{face, *exact});
  return face;
}

}  // namespace pm::gpi
