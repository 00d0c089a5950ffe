// Help libraries: the binary form the help manager reads, its checked reader and writer, and the
// text form the build compiles into it (tools/hlp, orvhlp). Shared by the layer and the tool, so
// it uses nothing of the layer.
//
// Binary form, little-endian:
//   0   8 bytes  "ORVHLP" 0 1  (magic, version 1)
//   8   u32      panel count N (at most 65535)
//   12  u32      size S of the text area
//   16  u32, u32 offset and length of the library's title in the text area
//   24  N x 32 bytes, one per panel in source order: u32 res id (1..65535, unique), u32 level
//       (1..6), then offset and length (u32 each) of its name, its title and its text
//   24 + 32 N    the text area, S bytes; the file ends there.
// Every offset and length lies inside the text area; texts are not NUL-terminated. A panel's
// text is lines separated by "\n"; an empty line separates paragraphs.
//
// Text form: lines of
//   .* comment                      :userdoc. / :euserdoc.   ignored
//   :title.Library title
//   :h1 res=1234 name=keys.Title    a panel (h1 to h6; res= required, name= optional)
//   :p.                             an empty line (paragraph)
//   any other line                  text of the current panel (blanks at the ends dropped)
// "&colon." "&amp." "&per." stand for ":", "&", ".". Any other ":tag." is an error.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pm::hlp {

struct Panel {
  uint16_t res = 0;
  uint16_t level = 1;
  std::string name, title, text;
};

struct Library {
  std::string title;
  std::vector<Panel> panels;
  const Panel* ByRes(uint16_t res) const;
  const Panel* ByName(std::string_view name) const;  // case-insensitive
};

inline constexpr uint32_t kMaxLibrarySize = 16u << 20;

std::optional<Library> ParseLibrary(std::span<const uint8_t> bytes);
std::vector<uint8_t> WriteLibrary(const Library& lib);
// The text form; on error *error says where ("line N: ...").
std::optional<Library> CompileSource(std::string_view text, std::string* error);

}  // namespace pm::hlp
