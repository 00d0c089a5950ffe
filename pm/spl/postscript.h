// Pages of a printer device context as PostScript: the page bitmap as one colour image,
// run-length coded and in ASCII85, so a mostly blank page stays small and the stream is text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pm::spl {

using Sink = std::function<bool(const char* data, size_t n)>;

// The document head; the page size in points.
std::string PostScriptProlog(const std::string& title, double widthPt, double heightPt);
// One page: rgb holds cy rows of cx pixels, top row first, 3 bytes (R, G, B) each.
bool PostScriptPage(const Sink& out, int pageNo, const std::vector<uint8_t>& rgb, int cx, int cy, double widthPt,
                    double heightPt);
std::string PostScriptTrailer(int pages);

// The two codings, for the page writer and its tests.
void RunLengthEncode(const uint8_t* p, size_t n, std::vector<uint8_t>& out);  // with the end mark
void Ascii85Encode(const uint8_t* p, size_t n, std::string& out);             // with "~>"

}  // namespace pm::spl
