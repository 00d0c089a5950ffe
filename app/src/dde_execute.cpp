// The execute strings of the DDE server: ":"-separated commands with up to ten quoted-text or
// decimal arguments each, run against the document commands.
#include <strings.h>

#include <array>
#include <cstring>

#include "orv/dde.h"
#include "orv/documents.h"

namespace {

struct DdeArgs {
  std::array<const char*, DDE_ARG_SLOTS> text{};
  std::array<USHORT, DDE_ARG_SLOTS> number{};
};

using DdeCommand = ULONG (*)(const DdeArgs&);

ULONG ImgOpen(const DdeArgs& a) { return OpenImageFile(a.text[0], a.number[1], a.number[2]); }
// A name is needed to find a document by: without one there is none to activate.
ULONG ImgActivate(const DdeArgs& a) { return a.text[0] ? ActivateImageByTitle(a.text[0]) : DOC_NOT_FOUND; }
ULONG ImgClose(const DdeArgs& a) { return CloseActiveImage(a.number[0]); }
ULONG ImgSave(const DdeArgs& a) { return SaveActiveImage(a.number[0]); }
ULONG ImgScan(const DdeArgs& a) { return AcquireImage(a.text[0]); }

constexpr struct {
  const char* name;
  DdeCommand run;
} kCommands[] = {
    {"ImgOpen", ImgOpen}, {"ImgActivate", ImgActivate}, {"ImgClose", ImgClose},
    {"ImgSave", ImgSave}, {"ImgScan", ImgScan},
};

char* SkipSpaces(char* p) {
  while (*p == ' ') ++p;
  return p;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the arguments after "(" into the slots; p is left at the first character after them.
// False for what cannot be taken without changing its meaning: a number beyond 16 bits or a text
// longer than any path the program holds (it would be cut into another name).
bool ReadArguments(char*& p, DdeArgs& args) {
  for (int i = 0;; ++i) {
    p = SkipSpaces(p);
    if (*p == ')') {
      ++p;
      return true;
    }
    if (*p == '"' || *p == '\'') {
      char* close = std::strchr(p + 1, *p);
      if (!close) return true;  // unclosed: the arguments end at the quote
      if (size_t(close - (p + 1)) >= DOC_PATH_MAX) return false;
      *close = 0;
      if (i < DDE_ARG_SLOTS) args.text[i] = p + 1;
      p = close + 1;
    } else if (IsDigit(*p)) {
      unsigned long v = 0;
      for (; IsDigit(*p); ++p) {
        v = v * 10 + ULONG(*p - '0');
        if (v > 0xFFFF) return false;
      }
      if (i < DDE_ARG_SLOTS) args.number[i] = USHORT(v);
    } else {
      return true;
    }
    p = SkipSpaces(p);
    if (*p == ',') {
      ++p;
      continue;
    }
    if (*p == ')') ++p;
    return true;
  }
}

}  // namespace

ULONG ExecuteDdeCommands(char* text) {
  if (!text) return DDE_SYNTAX_ERROR;
  char* p = text;
  for (;;) {
    p = SkipSpaces(p);
    char* open = std::strchr(p, '(');
    if (!open) return DDE_SYNTAX_ERROR;
    *open = 0;
    const char* name = p;
    p = open + 1;
    DdeArgs args;
    if (!ReadArguments(p, args)) return DDE_SYNTAX_ERROR;
    p = SkipSpaces(p);
    if (*p && *p != ':') return DDE_SYNTAX_ERROR;
    const bool more = *p == ':';
    DdeCommand run = nullptr;
    for (const auto& c : kCommands)
      if (strcasecmp(c.name, name) == 0) run = c.run;
    if (!run) return DDE_SYNTAX_ERROR;
    const ULONG result = run(args);
    if (!more) return result;
    ++p;
  }
}
