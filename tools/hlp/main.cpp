// orvhlp: compiles the text form of a help library into its binary form (see pm/hlp/hlplib.h).
//   orvhlp -o OUT.HLP SOURCE
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "hlp/hlplib.h"

int main(int argc, char** argv) {
  std::string out, in;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-o" && i + 1 < argc) out = argv[++i];
    else in = a;
  }
  if (out.empty() || in.empty()) {
    std::fprintf(stderr, "usage: orvhlp -o OUT.HLP SOURCE\n");
    return 2;
  }
  std::ifstream f(in, std::ios::binary);
  if (!f) {
    std::fprintf(stderr, "orvhlp: cannot read %s\n", in.c_str());
    return 1;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  std::string error;
  auto lib = pm::hlp::CompileSource(ss.str(), &error);
  if (!lib) {
    // The message is printed from its fifth character, right after the file name and a colon, so
    // CompileSource has to begin its errors with four characters that can be dropped.
    std::fprintf(stderr, "%s:%s\n", in.c_str(), error.c_str() + 4);
    return 1;
  }
  const std::vector<uint8_t> bytes = pm::hlp::WriteLibrary(*lib);
  if (bytes.size() > pm::hlp::kMaxLibrarySize) {
    std::fprintf(stderr, "orvhlp: %s is too large\n", in.c_str());
    return 1;
  }
  // The library goes to a temporary name first and is renamed when complete, so a failed write
  // leaves an existing output file as it was.
  const std::string tmp = out + ".tmp";
  std::ofstream o(tmp, std::ios::binary);
  o.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Closing flushes the buffer, and a full disk may show up only then, so the stream is tested
  // after this line.
  o.close();
  if (!o || std::rename(tmp.c_str(), out.c_str()) != 0) {
    std::fprintf(stderr, "orvhlp: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
