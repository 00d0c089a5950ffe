/*
 * Turns the preprocessed tokens of a resource script into binary resources, stored in Resources
 * under their type and id. Compile runs one Parser over the tokens, and its methods share a single
 * cursor, each leaving it just past what it has read. Menus and dialogs are read into node trees
 * first and then written out, because their records put counts and sizes ahead of the content.
 * Strings are collected across the whole script and written last, since one bundle may draw on
 * several tables. A syntax or range error is thrown as an exception and ends the run.
 */
#include "parser.h"

#include <array>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>

#include "expr.h"
#include "files.h"
#include "images.h"
#include "res/resformat.h"

namespace orvrc {
namespace {

namespace fmt = pm::res::fmt;

// The upper limit for one resource, just under 4 GiB, so that a size still fits in 32 bits.
constexpr size_t kMaxResource = 0xFFFFFFF0u;

enum : uint16_t {
  kRtPointer = 1, kRtBitmap = 2, kRtMenu = 3, kRtDialog = 4, kRtString = 5, kRtAccel = 8, kRtRcData = 9,
  kRtHelpTable = 18, kRtHelpSubTable = 19
};
// Several separate flag families share this enum, so equal values do not conflict: 0x1 is kMisText
// in a menu item and kAfChar in an accelerator. The kWc values carry 0xFFFF in the high half to
// mark a numeric class; the low half alone is written, 3 for kWcButton.
enum : uint32_t {
  kMisText = 0x1, kMisBitmap = 0x2, kMisSeparator = 0x4, kMisOwnerDraw = 0x8, kMisSubmenu = 0x10,
  kAfChar = 0x1, kAfVirtualKey = 0x2, kAfScanCode = 0x4, kAfShift = 0x8, kAfControl = 0x10, kAfAlt = 0x20,
  kAfLoneKey = 0x40, kAfSysCommand = 0x100, kAfHelp = 0x200,
  kWsVisible = 0x80000000, kWsGroup = 0x10000, kWsTabstop = 0x20000, kWsClipSiblings = 0x10000000,
  kWsSaveBits = 0x04000000, kFsNoByteAlign = 0x10, kFsDlgBorder = 0x80,
  kWcFrame = 0xFFFF0001, kWcCombo = 0xFFFF0002, kWcButton = 0xFFFF0003, kWcStatic = 0xFFFF0005,
  kWcEntry = 0xFFFF0006, kWcList = 0xFFFF0007, kWcMle = 0xFFFF000A, kWcSpin = 0xFFFF0020,
  kWcContainer = 0xFFFF0025, kWcSlider = 0xFFFF0026, kWcValueSet = 0xFFFF0027, kWcNotebook = 0xFFFF0028,
  kBsPush = 0, kBsCheck = 1, kBsAutoCheck = 2, kBsRadio = 3, kBsAutoRadio = 4, kBsDefault = 0x400,
  kSsText = 1, kSsGroupBox = 2, kSsIcon = 3, kDtLeft = 0, kDtCenter = 0x100, kDtRight = 0x200,
  kCbsSimple = 1, kMlsBorder = 2
};
constexpr uint16_t kDefaultCodepage = 850;

// style and attr are wider than their 16-bit fields in the file, so that MenuItems can detect a
// value that would not fit.
struct MenuNode {
  uint32_t style = 0, attr = 0;
  uint16_t id = 0;
  std::string text;
  std::vector<MenuNode> children;
};

// A cls of 0 means the class is given by className; any other value makes WriteDialogItem ignore
// className.
struct DlgNode {
  uint32_t style = 0, frameFlags = 0;
  bool hasFrameFlags = false;
  uint16_t id = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint32_t cls = 0;
  std::string className, text;
  std::vector<uint8_t> ctlData;
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> presParams;
  std::vector<DlgNode> children;
};

// What a dialog item statement is: its class, default style and which fields it has.
struct ControlKind {
  const char* keyword;
  uint32_t cls;
  uint32_t defaults;
  bool hasText;       // a text before the id
  bool hasClass;      // a class after the size
  bool frame;         // a frame-flags field after the style
  bool iconText;      // the text is an icon resource id
  uint32_t typeMask = 0;  // bits of the control type that a written style replaces
};

constexpr uint32_t kCtl = kWsTabstop | kWsVisible;
// DialogItem is driven by this table, so a new control of the same shape needs just a row.
// Keywords must be upper case for SameWord, and a row without a last number has a typeMask of 0.
const ControlKind kControls[] = {
    {"CONTROL", 0, 0, true, true, false, false},
    {"DIALOG", kWcFrame, kFsNoByteAlign | kFsDlgBorder | kWsClipSiblings | kWsSaveBits, true, false, true, false},
    {"FRAME", kWcFrame, 0, true, false, true, false},
    {"WINDOW", 0, 0, true, true, true, false},
    {"PUSHBUTTON", kWcButton, kBsPush | kCtl, true, false, false, false, 0xF},
    {"DEFPUSHBUTTON", kWcButton, kBsPush | kBsDefault | kCtl, true, false, false, false, 0xF},
    {"CHECKBOX", kWcButton, kBsCheck | kCtl, true, false, false, false, 0xF},
    {"AUTOCHECKBOX", kWcButton, kBsAutoCheck | kCtl, true, false, false, false, 0xF},
    {"RADIOBUTTON", kWcButton, kBsRadio | kCtl, true, false, false, false, 0xF},
    {"AUTORADIOBUTTON", kWcButton, kBsAutoRadio | kCtl, true, false, false, false, 0xF},
    {"LTEXT", kWcStatic, kSsText | kDtLeft | kWsGroup | kWsVisible, true, false, false, false, 0xF},
    {"RTEXT", kWcStatic, kSsText | kDtRight | kWsGroup | kWsVisible, true, false, false, false, 0xF},
    {"CTEXT", kWcStatic, kSsText | kDtCenter | kWsGroup | kWsVisible, true, false, false, false, 0xF},
    {"GROUPBOX", kWcStatic, kSsGroupBox | kWsGroup | kWsVisible, true, false, false, false, 0xF},
    {"ENTRYFIELD", kWcEntry, kCtl, true, false, false, false},
    {"COMBOBOX", kWcCombo, kCbsSimple | kCtl, true, false, false, false, 0x7},
    {"MLE", kWcMle, kMlsBorder | kCtl, true, false, false, false},
    {"LISTBOX", kWcList, kCtl, false, false, false, false},
    {"SPINBUTTON", kWcSpin, kCtl, false, false, false, false},
    {"SLIDER", kWcSlider, kCtl, false, false, false, false},
    {"VALUESET", kWcValueSet, kCtl, false, false, false, false},
    {"NOTEBOOK", kWcNotebook, kCtl, false, false, false, false},
    {"CONTAINER", kWcContainer, kCtl, false, false, false, false},
    {"ICON", kWcStatic, kSsIcon | kWsVisible, true, false, false, true, 0xF},
};

// Ignores the case of a only, so b must be upper case. Both must end together: "MENUITEM" does not
// match "MENU".
bool SameWord(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return i == a.size() && !b[i];
}

// Keeps references to its inputs and to out, which must outlive it. The token list must not be
// empty and must close with an End token, because the cursor stops on the last one.
class Parser {
 public:
  Parser(const std::vector<Token>& t, const Macros& m, const CompileContext& ctx, Resources& out)
      : t_(t), macros_(m), ctx_(ctx), out_(out) {}

  // Strings are flushed after the last statement, when no later STRINGTABLE can add to a bundle.
  void Run() {
    while (Peek().kind != Token::End) Statement();
    FlushStrings();
  }

 private:
  // --- tokens
  const Token& Peek(size_t k = 0) const { return t_[std::min(pos_ + k, t_.size() - 1)]; }
  // Never moves beyond the last token, so reading on at the end yields End again. The reference
  // points into the token list, so callers can keep it for error positions after the cursor has
  // moved.
  const Token& Next() {
    const Token& t = Peek();
    if (pos_ < t_.size() - 1) ++pos_;
    return t;
  }
  // Keywords must be identifiers; a quoted "END" is data and closes no block.
  bool IsWord(const char* w, size_t k = 0) const { return Peek(k).kind == Token::Ident && SameWord(Peek(k).text, w); }
  bool AcceptWord(const char* w) {
    if (!IsWord(w)) return false;
    Next();
    return true;
  }
  bool IsPunct(const char* p) const { return Peek().kind == Token::Punct && Peek().text == p; }
  bool Accept(const char* p) {
    if (!IsPunct(p)) return false;
    Next();
    return true;
  }
  void Expect(const char* p) {
    if (!Accept(p)) throw Error(Peek(), std::string("'") + p + "' expected, found '" + Describe(Peek()) + "'");
  }
  static std::string Describe(const Token& t) { return t.kind == Token::End ? "end of file" : t.text; }
  bool IsBegin() const { return IsWord("BEGIN") || IsPunct("{"); }
  void ExpectBegin() {
    if (!IsBegin()) throw Error(Peek(), "BEGIN expected, found '" + Describe(Peek()) + "'");
    Next();
  }
  // Either closing form is accepted, whichever one opened the block. Throwing at the end of the
  // input is what stops the "while (!AcceptEnd())" loops on a script with a missing END.
  bool AcceptEnd() {
    if (IsWord("END") || IsPunct("}")) {
      Next();
      return true;
    }
    if (Peek().kind == Token::End) throw Error(Peek(), "END missing");
    return false;
  }

  // --- values
  Value Expression() { return Expr(t_, pos_, macros_).Parse(); }
  int64_t Number() { return Expression().v; }
  // The range is checked before the cast, which would otherwise turn 65536 into 0. The token is
  // taken before the expression is read, so the error points at its start.
  uint16_t Id(const char* what = "id") {
    const Token& at = Peek();
    const int64_t v = Number();
    if (v < 0 || v > 0xFFFF) throw Error(at, std::string(what) + " out of range: " + std::to_string(v));
    return static_cast<uint16_t>(v);
  }
  // Resource ids run from 1 to 65535, while Id also lets 0 through for items, strings and
  // commands.
  uint16_t ResourceId() {
    const Token& at = Peek();
    const uint16_t id = Id("resource id");
    if (id == 0) throw Error(at, "resource id 0");
    return id;
  }
  int16_t Coord() {
    const Token& at = Peek();
    const int64_t v = Number();
    if (v < -32768 || v > 32767) throw Error(at, "coordinate out of range: " + std::to_string(v));
    return static_cast<int16_t>(v);
  }
  // Accepts both signed and unsigned 32-bit spellings: -1 and 0xFFFFFFFF give the same bits.
  uint32_t U32Value(const Token& at, int64_t v) {
    if (v < -2147483648LL || v > 0xFFFFFFFFLL) throw Error(at, "value out of range");
    return static_cast<uint32_t>(v);
  }
  // Consumes a token only on success, so a caller can go on to try a number. A macro counts as a
  // string when its body is exactly one string token; a macro naming another macro is not followed
  // here.
  std::optional<std::string> MaybeString() {
    if (Peek().kind == Token::String) return Next().text;
    if (Peek().kind == Token::Ident) {
      auto it = macros_.find(Peek().text);
      if (it != macros_.end() && it->second.body.size() == 1 && it->second.body[0].kind == Token::String) {
        Next();
        return it->second.body[0].text;
      }
    }
    return std::nullopt;
  }
  std::string String() {
    auto s = MaybeString();
    if (!s) throw Error(Peek(), "string expected, found '" + Describe(Peek()) + "'");
    return *s;
  }
  // A style list: "|"-joined terms, where "NOT term" removes bits from the defaults. The bits
  // of typeMask in the defaults give way to a written control type.
  uint32_t Style(uint32_t defaults, uint32_t typeMask = 0) {
    // The two masks never overlap, because each term is removed from the other one. When a bit is
    // named twice, the later mention decides.
    uint32_t set = 0, cleared = 0;
    for (;;) {
      const bool remove = AcceptWord("NOT");
      const Token& at = Peek();
      // ParseNoOr leaves the "|" to this loop, so that a NOT applies to its own term and not to
      // the rest of the list.
      const uint32_t term = U32Value(at, Expr(t_, pos_, macros_).ParseNoOr().v);
      if (remove) cleared |= term, set &= ~term;
      else set |= term, cleared &= ~term;
      if (!Accept("|")) break;
    }
    // Control types are numbers, not flags. An AUTOCHECKBOX (2) with a written type of 1 would
    // become 3, a radio button, if the default were not removed first.
    if (set & typeMask) defaults &= ~typeMask;
    // Clearing comes last so that NOT can also remove a default: a PUSHBUTTON with "NOT 0x20000"
    // loses its tab stop and stays visible.
    return (defaults | set) & ~cleared;
  }
  // Options may come in any order and may repeat, so the list is scanned again until a full pass
  // finds none. They are dropped and leave no trace in the output.
  void SkipLoadOptions() {
    static const char* const kOptions[] = {"PRELOAD", "LOADONCALL", "MOVEABLE", "FIXED", "DISCARDABLE",
                                           "PURE", "IMPURE", "SEGALIGN"};
    for (bool again = true; again;) {
      again = false;
      for (const char* o : kOptions)
        if (AcceptWord(o)) again = true;
    }
  }
  // A file name: a string, or the unquoted text up to the end of the line.
  std::string FileName() {
    const Token& first = Peek();
    if (auto s = MaybeString()) return Resolve(first, *s);
    std::string name;
    // Line numbers repeat from one included file to the next, so the end of an unquoted name is
    // judged by line and file together.
    const int line = first.line;
    const std::string file = first.file;
    while (Peek().kind != Token::End && Peek().line == line && Peek().file == file) name += Next().text;
    if (name.empty()) throw Error(first, "file name expected");
    return Resolve(first, name);
  }
  std::string Resolve(const Token& at, const std::string& name) {
    // The search is given the file that holds the token, which may be an included one and not the
    // main script.
    const std::string found = FindFile(name, at.file, ctx_.includeDirs, true);
    if (found.empty()) throw Error(at, "cannot find file \"" + name + "\"");
    // Recorded for the caller's dependency list; a null pointer means none is wanted.
    if (ctx_.dependencies) ctx_.dependencies->push_back(found);
    return found;
  }
  std::vector<uint8_t> ReadRaw(const Token& at, const std::string& path) {
    std::string s, error;
    if (ReadRegularFile(path, kMaxResource, s, error) != ReadStatus::Ok) throw Error(at, error);
    return {s.begin(), s.end()};
  }
  // Every resource is stored through here. emplace leaves an existing entry untouched, so a second
  // resource with the same type and id is reported and does not replace the first.
  void Add(const Token& at, uint16_t type, uint16_t id, std::vector<uint8_t> data) {
    if (data.size() > kMaxResource) throw Error(at, "resource too large");
    if (!out_.items.emplace(std::pair{type, id}, std::move(data)).second)
      throw Error(at, "resource " + std::to_string(id) + " of type " + std::to_string(type) + " defined twice");
  }

  // --- statements
  void Statement() {
    // Each handler starts with the cursor just after the keyword. kw still refers to the keyword
    // and gives later errors, such as a duplicate id, their position.
    const Token& kw = Peek();
    if (kw.kind != Token::Ident) throw Error(kw, "statement expected, found '" + Describe(kw) + "'");
    if (AcceptWord("STRINGTABLE")) return StringTable();
    if (AcceptWord("MENU")) return Menu(kw);
    if (AcceptWord("ACCELTABLE")) return AccelTable(kw);
    if (AcceptWord("DLGTEMPLATE") || AcceptWord("WINDOWTEMPLATE")) return DialogTemplate(kw);
    if (AcceptWord("POINTER") || AcceptWord("ICON")) return Image(kw, kRtPointer);
    if (AcceptWord("BITMAP")) return Image(kw, kRtBitmap);
    if (AcceptWord("RCDATA")) return RcData(kw);
    if (AcceptWord("HELPTABLE")) return HelpTable(kw);
    if (AcceptWord("HELPSUBTABLE")) return HelpSubTable(kw);
    if (AcceptWord("RESOURCE")) return RawResource(kw);
    if (AcceptWord("CODEPAGE")) {
      // Applies to the statements that follow; resources already read keep the code page they were
      // given.
      codepage_ = Id("code page");
      return;
    }
    throw Error(kw, "unknown statement '" + kw.text + "'");
  }

  void StringTable() {
    SkipLoadOptions();
    ExpectBegin();
    while (!AcceptEnd()) {
      const Token& at = Peek();
      const uint16_t id = Id("string id");
      Accept(",");
      std::string text = String();
      // The stored length counts the closing zero byte, so 0xFFFE characters give 0xFFFF, the most
      // a 16-bit field holds.
      if (text.size() > 0xFFFE) throw Error(at, "string too long");
      // The quotient picks the bundle and the remainder the slot in it, so ids may come in any
      // order and from several tables.
      auto& slot = strings_[id / fmt::kStringsPerBundle][id % fmt::kStringsPerBundle];
      // An engaged optional marks the slot as used, so even an empty string counts as defined.
      if (slot) throw Error(at, "string " + std::to_string(id) + " defined twice");
      slot = std::move(text);
      // A bundle has a single code page. If its strings were read under different ones, the last
      // string read decides.
      bundleCodepage_[id / fmt::kStringsPerBundle] = codepage_;
    }
  }

  // Writes each bundle as its code page followed by all its slots in order, so a string is found
  // by position and needs no id of its own.
  void FlushStrings() {
    for (const auto& [bundle, slots] : strings_) {
      Bytes b;
      b.U16(bundleCodepage_[bundle]);
      for (const auto& s : slots) {
        // A missing string is a bare length of 0. An empty but defined one has length 1 and its
        // zero byte, so the two stay distinct.
        if (!s) {
          b.U16(0);
          continue;
        }
        b.U16(static_cast<uint32_t>(s->size() + 1));
        b.CString(*s);
      }
      // A bundle can come from several statements, so no single token fits; this one only gives
      // errors a file label.
      Token at;
      at.file = "<strings>";
      // Bundle 0 is stored as resource 1, which keeps resource id 0 unused.
      Add(at, kRtString, static_cast<uint16_t>(bundle + 1), std::move(b.Data()));
    }
  }

  void Menu(const Token& kw) {
    const uint16_t id = ResourceId();
    SkipLoadOptions();
    const uint16_t cp = codepage_;
    Bytes b;
    WriteMenu(b, MenuItems(0), cp);
    Add(kw, kRtMenu, id, std::move(b.Data()));
  }

  // Reads one BEGIN/END block and calls itself for each SUBMENU. The depth limit allows 16 levels
  // and bounds the recursion here and in WriteMenu.
  std::vector<MenuNode> MenuItems(int depth) {
    if (depth > 15) throw Error(Peek(), "menus nested too deeply");
    ExpectBegin();
    std::vector<MenuNode> items;
    while (!AcceptEnd()) {
      const Token& kw = Peek();
      MenuNode n;
      const bool sub = AcceptWord("SUBMENU");
      if (!sub && !AcceptWord("MENUITEM")) throw Error(kw, "MENUITEM or SUBMENU expected, found '" + Describe(kw) + "'");
      // A separator has no text, id or style list, so it is stored at once with an id of 0 and
      // empty text.
      if (!sub && AcceptWord("SEPARATOR")) {
        n.style = kMisSeparator;
        items.push_back(std::move(n));
        continue;
      }
      const Token& textAt = Peek();
      n.text = String();
      Expect(",");
      n.id = Id("item id");
      uint32_t style = 0;
      if (Accept(",")) {
        style = Style(0);
        if (Accept(",")) n.attr = Style(0);
      }
      // An item is a text item unless its style says bitmap, separator or owner-draw; this also
      // holds for a SUBMENU.
      if (!(style & (kMisBitmap | kMisSeparator | kMisOwnerDraw))) style |= kMisText;
      if (sub) style |= kMisSubmenu;
      if (style > 0xFFFF || n.attr > 0xFFFF) throw Error(textAt, "menu item style or attribute out of range");
      // WriteMenu uses this byte to announce a numeric bitmap id, so a text starting with it could
      // not be told apart from one.
      if ((style & kMisBitmap) && !n.text.empty() && static_cast<uint8_t>(n.text[0]) == fmt::kMenuBitmapIdMarker)
        throw Error(textAt, "a bitmap item's text cannot begin with byte 0xFF");
      n.style = style;
      if (sub) n.children = MenuItems(depth + 1);
      items.push_back(std::move(n));
    }
    if (items.size() > 0xFFFF) throw Error(Peek(), "too many menu items");
    return items;
  }

  // Reads "#123" as 123. At most five digits are allowed, so v stays below 100000 and cannot
  // overflow; "#70000" then fails the 16-bit check. Text that does not qualify is written as a
  // plain string.
  static std::optional<uint16_t> BitmapNumber(const std::string& text) {
    if (text.size() < 2 || text[0] != '#' || text.size() > 6) return std::nullopt;
    uint32_t v = 0;
    for (size_t i = 1; i < text.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
      v = v * 10 + static_cast<uint32_t>(text[i] - '0');
    }
    if (v > 0xFFFF) return std::nullopt;
    return static_cast<uint16_t>(v);
  }

  void WriteMenu(Bytes& b, const std::vector<MenuNode>& items, uint16_t cp) {
    const size_t start = b.Size();
    // Holds the place of the block's size, which is known only once its items and nested submenus
    // are written.
    b.U32(0);
    b.U16(cp);
    b.U16(0);
    b.U16(static_cast<uint32_t>(items.size()));
    for (const MenuNode& n : items) {
      b.U16(n.style);
      b.U16(n.attr);
      b.U16(n.id);
      const bool bitmap = n.style & kMisBitmap;
      // A numeric bitmap is the marker byte and a 16-bit id; all other items store their text with
      // a closing zero.
      if (auto num = bitmap ? BitmapNumber(n.text) : std::nullopt) {
        b.U8(fmt::kMenuBitmapIdMarker);
        b.U16(*num);
      } else {
        b.CString(n.text);
      }
      // A submenu's block follows its item directly. A plain text item or separator gets a 16-bit
      // zero there instead, while a bitmap or owner-draw item without a submenu gets nothing.
      if (n.style & kMisSubmenu) WriteMenu(b, n.children, cp);
      else if (!bitmap && !(n.style & kMisOwnerDraw)) b.U16(0);
    }
    // Measured from start, not from the buffer's beginning, because a nested menu lies inside its
    // parent's bytes. The size includes the field itself.
    b.Put32(start, static_cast<uint32_t>(b.Size() - start));
  }

  void AccelTable(const Token& kw) {
    const uint16_t id = ResourceId();
    SkipLoadOptions();
    ExpectBegin();
    // Entries go into their own buffer because the count stands before them in the resource.
    Bytes entries;
    uint32_t count = 0;
    while (!AcceptEnd()) {
      const Token& at = Peek();
      uint32_t fs = 0, key = 0;
      if (auto s = MaybeString()) {
        // "^c" becomes key 0x63 with the control flag. A lone "^" has length 1 and is an ordinary
        // key.
        if (s->size() == 2 && (*s)[0] == '^') {
          fs |= kAfControl;
          key = static_cast<unsigned char>((*s)[1]);
        } else if (s->size() == 1) {
          key = static_cast<unsigned char>((*s)[0]);
        } else {
          throw Error(at, "an accelerator key is one character or ^ and one character");
        }
      } else {
        key = U32Value(at, Number());
        if (key > 0xFFFF) throw Error(at, "key out of range");
      }
      Expect(",");
      const uint16_t cmd = Id("command");
      // Each option is a keyword or a numeric expression, and all of them are combined:
      // "VIRTUALKEY, SHIFT" gives 0x2 | 0x8 = 0xA.
      while (Accept(",")) {
        static const std::pair<const char*, uint32_t> kOpts[] = {
            {"CHAR", kAfChar}, {"VIRTUALKEY", kAfVirtualKey}, {"SCANCODE", kAfScanCode}, {"SHIFT", kAfShift},
            {"CONTROL", kAfControl}, {"ALT", kAfAlt}, {"LONEKEY", kAfLoneKey}, {"SYSCOMMAND", kAfSysCommand},
            {"HELP", kAfHelp}};
        bool matched = false;
        for (const auto& [name, bit] : kOpts) {
          if (AcceptWord(name)) {
            fs |= bit;
            matched = true;
            break;
          }
        }
        if (!matched) fs |= U32Value(Peek(), Number());
      }
      // An entry that names no key type is a character key, so "^c" without options ends up as
      // 0x11.
      if (!(fs & (kAfChar | kAfVirtualKey | kAfScanCode))) fs |= kAfChar;
      if (fs > 0xFFFF) throw Error(at, "accelerator options out of range");
      entries.U16(fs);
      entries.U16(key);
      entries.U16(cmd);
      if (++count > 0xFFFF) throw Error(at, "too many accelerators");
    }
    Bytes b;
    b.U16(count);
    b.U16(codepage_);
    b.Append(entries.Data());
    Add(kw, kRtAccel, id, std::move(b.Data()));
  }

  void DialogTemplate(const Token& kw) {
    const uint16_t id = ResourceId();
    if (Peek().kind == Token::Number) Next();  // a code page after the id
    SkipLoadOptions();
    ExpectBegin();
    if (AcceptEnd()) throw Error(kw, "empty dialog template");
    DlgNode root = DialogItem(0);
    if (!AcceptEnd()) throw Error(Peek(), "a dialog template holds one DIALOG, FRAME or WINDOW");
    Bytes b;
    // The header is 8 bytes: total size, item count and a zero word. Size and count are filled in
    // after the items are written.
    b.U32(0);
    b.U16(0);
    b.U16(0);
    uint32_t count = 0;
    WriteDialogItem(b, root, count);
    if (count > 0xFFFF) throw Error(kw, "too many dialog items");
    b.Put32(0, static_cast<uint32_t>(b.Size()));
    b.Put16(4, count);
    Add(kw, kRtDialog, id, std::move(b.Data()));
  }

  // Reads one item and, recursively, its children. The row found in kControls decides which fields
  // are expected, and the depth limit allows 16 levels.
  DlgNode DialogItem(int depth) {
    if (depth > 15) throw Error(Peek(), "dialog items nested too deeply");
    const Token& kw = Peek();
    const ControlKind* kind = nullptr;
    for (const ControlKind& k : kControls)
      if (IsWord(k.keyword)) kind = &k;
    if (!kind) throw Error(kw, "dialog item expected, found '" + Describe(kw) + "'");
    Next();
    DlgNode n;
    n.cls = kind->cls;
    if (kind->hasText) {
      if (kind->iconText) {
        // An id given in place of a text is kept as "#" and decimal digits, so icon 5 is stored as
        // "#5".
        n.text = "#" + std::to_string(Id("icon id"));
      } else if (auto s = MaybeString()) {
        n.text = *s;
      } else {
        n.text = "#" + std::to_string(Id("text id"));
      }
      Expect(",");
    }
    n.id = Id("item id");
    Expect(",");
    n.x = Coord();
    Expect(",");
    n.y = Coord();
    Expect(",");
    n.cx = Coord();
    Expect(",");
    n.cy = Coord();
      if (kind->hasClass) {
      Expect(",");
      const Token& at = Peek();
      if (auto s = MaybeString()) {
        if (s->empty()) throw Error(at, "empty class name");
        // A cls of 0 tells WriteDialogItem to use the name, which is why an empty one is refused
        // above.
        n.cls = 0;
        n.className = *s;
      } else {
        const uint32_t v = U32Value(at, Number());
        // Numeric classes carry 0xFFFF in the high half, so a plain number such as 3 is refused
        // here.
        if ((v >> 16) != 0xFFFF) throw Error(at, "a class is a WC_ name or a string");
        n.cls = v;
      }
    }
    // Without a written style the defaults stand as they are; Style merges them with the written
    // terms otherwise. Frame flags can follow only after a style.
    n.style = kind->defaults;
    if (Accept(",")) {
      n.style = Style(kind->defaults, kind->typeMask);
      if (kind->frame && Accept(",")) {
        n.frameFlags = Style(0);
        n.hasFrameFlags = true;
      }
    }
    // The two clauses may come in any order and more than once. Repeated CTLDATA is appended to
    // one block, while each PRESPARAMS is a separate entry.
    for (;;) {
      if (AcceptWord("CTLDATA")) {
        CtlData(n.ctlData);
      } else if (AcceptWord("PRESPARAMS")) {
        n.presParams.push_back(PresParam());
      } else {
        break;
      }
    }
    if (IsBegin()) {
      // Children are allowed for the frame kinds and for items that name their class, such as
      // CONTROL.
      if (!(kind->frame || kind->hasClass)) throw Error(Peek(), std::string(kind->keyword) + " cannot have children");
      Next();
      while (!AcceptEnd()) n.children.push_back(DialogItem(depth + 1));
    }
    return n;
  }

  void CtlData(std::vector<uint8_t>& out) {
    Bytes b;
    do {
      const Token& at = Peek();
      if (auto s = MaybeString()) {
        b.CString(*s);
        // In a do-while loop this jumps to the condition, so a comma is still needed before the
        // next value.
        continue;
      }
      const Value v = Expression();
      if (v.isLong) {
        b.U32(U32Value(at, v.v));
      } else {
        // A word may be written signed or unsigned: -1 and 0xFFFF both store FF FF. An L suffix
        // selects four bytes instead.
        if (v.v < -32768 || v.v > 0xFFFF) throw Error(at, "control data word out of range (use L for 32 bits)");
        b.U16(static_cast<uint32_t>(v.v) & 0xFFFF);
      }
    } while (Accept(","));
    out.insert(out.end(), b.Data().begin(), b.Data().end());
  }

  // All values after the id are joined into one block: "id, 1, 2" gives eight bytes, as numbers
  // here take four bytes with or without an L.
  std::pair<uint32_t, std::vector<uint8_t>> PresParam() {
    const Token& at = Peek();
    const uint32_t id = U32Value(at, Number());
    Bytes b;
    while (Accept(",")) {
      const Token& vAt = Peek();
      if (auto s = MaybeString()) b.CString(*s);
      else b.U32(U32Value(vAt, Number()));
    }
    if (b.Size() == 0) throw Error(at, "PRESPARAMS needs a value");
    return {id, std::move(b.Data())};
  }

  // Writes an item before its children, depth first. Each record holds its number of direct
  // children, from which a reader can rebuild the tree, and count totals the records for the
  // template header.
  void WriteDialogItem(Bytes& b, const DlgNode& n, uint32_t& count) {
    ++count;
    Bytes pres;
    if (!n.presParams.empty()) {
      pres.U32(0);
      for (const auto& [id, value] : n.presParams) {
        pres.U32(id);
        pres.U32(static_cast<uint32_t>(value.size()));
        pres.Append(value);
      }
      // The length leaves out its own four bytes: one parameter with a 4-byte value takes 4 + 4 +
      // 4 = 12, in a block of 16. Without parameters the block is empty and has no length field.
      pres.Put32(0, static_cast<uint32_t>(pres.Size() - 4));
    }
    const bool atom = n.cls != 0;
    // These sizes go into 16-bit fields, which would silently drop the higher bits.
    if (n.text.size() > 0xFFFF || n.className.size() > 0xFFFF || n.ctlData.size() > 0xFFFF || pres.Size() > 0xFFFF ||
        n.children.size() > 0xFFFF)
      throw std::runtime_error("dialog item " + std::to_string(n.id) + " too large");
    const size_t start = b.Size();
    b.U16(0);
    b.U16(static_cast<uint32_t>(n.children.size()));
    b.U32(n.style);
    b.U32(n.frameFlags);
    b.U16(n.hasFrameFlags ? fmt::kDialogItemHasFrameFlags : 0);
    b.U16(n.id);
    b.U16(static_cast<uint16_t>(n.x));
    b.U16(static_cast<uint16_t>(n.y));
    b.U16(static_cast<uint16_t>(n.cx));
    b.U16(static_cast<uint16_t>(n.cy));
    // A numeric class is written as its low half with a name length of 0, and no name bytes
    // follow. A named class has 0 here and its length below.
    b.U16(atom ? n.cls & 0xFFFF : 0);
    b.U16(static_cast<uint32_t>(n.text.size()));
    b.U16(atom ? 0 : static_cast<uint32_t>(n.className.size()));
    b.U16(static_cast<uint32_t>(n.ctlData.size()));
    b.U16(static_cast<uint32_t>(pres.Size()));
    b.U16(0);
    b.CString(n.text);
    if (!atom) b.CString(n.className);
    b.Append(n.ctlData);
    b.Append(pres.Data());
    // The next record then starts on an aligned offset, counted from the start of the template and
    // not of this item.
    b.PadTo(fmt::kAlign);
    if (b.Size() - start > 0xFFFF) throw std::runtime_error("dialog item " + std::to_string(n.id) + " too large");
    // Set before the children are written, so the size covers this record and its padding alone,
    // unlike a menu block, which includes its submenus.
    b.Put16(start, static_cast<uint32_t>(b.Size() - start));
    for (const DlgNode& c : n.children) WriteDialogItem(b, c, count);
  }

  void Image(const Token& kw, uint16_t type) {
    const uint16_t id = ResourceId();
    SkipLoadOptions();
    const Token& at = Peek();
    const std::string path = FileName();
    // Errors from the image code have no script position, so they are thrown again with that of
    // the file name. Error is itself a std::exception and must be caught first to keep its own
    // position, as for a duplicate from Add.
    try {
      Add(kw, type, id, type == kRtBitmap ? BitmapResource(path) : PointerResource(path));
    } catch (const Error&) {
      throw;
    } catch (const std::exception& e) {
      throw Error(at, e.what());
    }
  }

  void RcData(const Token& kw) {
    const uint16_t id = ResourceId();
    SkipLoadOptions();
    ExpectBegin();
    Bytes b;
    while (!AcceptEnd()) {
      const Token& at = Peek();
      if (auto s = MaybeString()) {
        // Strings are stored without a closing zero here, unlike in CTLDATA; a script that needs
        // one must write it.
        b.Append(s->data(), s->size());
      } else {
        const Value v = Expression();
        if (v.isLong) {
          b.U32(U32Value(at, v.v));
        } else {
          if (v.v < -32768 || v.v > 0xFFFF) throw Error(at, "word out of range (use L for 32 bits)");
          b.U16(static_cast<uint32_t>(v.v) & 0xFFFF);
        }
      }
      // Commas between values are optional, so two strings side by side simply follow each other
      // in the data.
      Accept(",");
    }
    Add(kw, kRtRcData, id, std::move(b.Data()));
  }

  void HelpTable(const Token& kw) {
    const uint16_t id = ResourceId();
    SkipLoadOptions();
    ExpectBegin();
    Bytes entries;
    uint32_t count = 0;
    while (!AcceptEnd()) {
      const Token& at = Peek();
      if (!AcceptWord("HELPITEM")) throw Error(at, "HELPITEM expected, found '" + Describe(at) + "'");
      entries.U16(Id("window id"));
      Expect(",");
      entries.U16(Id("subtable id"));
      Expect(",");
      entries.U16(Id("help panel id"));
      ++count;
    }
    // The counter is wider than the 16-bit field it goes into, so checking it once after the loop
    // is enough.
    if (count > 0xFFFF) throw Error(kw, "too many help items");
    Bytes b;
    b.U16(count);
    b.Append(entries.Data());
    Add(kw, kRtHelpTable, id, std::move(b.Data()));
  }

  void HelpSubTable(const Token& kw) {
    const uint16_t id = ResourceId();
    // The number of 16-bit words in each item, its id included; 2 applies when SUBITEMSIZE is left
    // out.
    uint16_t words = 2;
    if (AcceptWord("SUBITEMSIZE")) {
      const Token& at = Peek();
      words = Id("item size");
      if (words < 2) throw Error(at, "SUBITEMSIZE is at least 2");
    }
    SkipLoadOptions();
    ExpectBegin();
    Bytes items;
    uint32_t count = 0;
    while (!AcceptEnd()) {
      const Token& at = Peek();
      if (!AcceptWord("HELPSUBITEM")) throw Error(at, "HELPSUBITEM expected, found '" + Describe(at) + "'");
      std::vector<uint16_t> values{Id("item id")};
      while (Accept(",")) values.push_back(Id("help word"));
      // The table stores one size for all items, so each must match it exactly: a SUBITEMSIZE of 3
      // needs an id and two help words.
      if (values.size() != words)
        throw Error(at, "HELPSUBITEM has " + std::to_string(values.size()) + " words, SUBITEMSIZE is " + std::to_string(words));
      for (uint16_t v : values) items.U16(v);
      ++count;
    }
    if (count > 0xFFFF) throw Error(kw, "too many help subitems");
    Bytes b;
    b.U16(words);
    b.U16(count);
    b.Append(items.Data());
    Add(kw, kRtHelpSubTable, id, std::move(b.Data()));
  }

  void RawResource(const Token& kw) {
    // Any 16-bit type is accepted, even one that has its own statement, so the file must already
    // be in that type's binary form. The commas around the id are optional.
    const uint16_t type = Id("resource type");
    Accept(",");
    const uint16_t id = ResourceId();
    Accept(",");
    SkipLoadOptions();
    const Token& at = Peek();
    const std::string path = FileName();
    Add(kw, type, id, ReadRaw(at, path));
  }

  const std::vector<Token>& t_;
  const Macros& macros_;
  const CompileContext& ctx_;
  Resources& out_;
  size_t pos_ = 0;
  uint16_t codepage_ = kDefaultCodepage;
  // Keyed by the zero-based bundle number; bundles without any string have no entry and produce no
  // resource.
  std::map<uint32_t, std::array<std::optional<std::string>, fmt::kStringsPerBundle>> strings_;
  std::map<uint32_t, uint16_t> bundleCodepage_;
};

}  // namespace

// Results are added to out as statements are read, so after an exception it may hold part of the
// script's resources.
void Compile(const std::vector<Token>& tokens, const Macros& macros, const CompileContext& ctx, Resources& out) {
  Parser(tokens, macros, ctx, out).Run();
}

}  // namespace orvrc
