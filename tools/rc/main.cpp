// orvrc: compiles a resource script into a binary resource file, and optionally into a C++
// source that embeds it in a program or shared object.
//   orvrc [-I dir]... [-D name[=value]]... -o out.res [--embed out.cpp] [--depfile out.d] script.rc
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "lexer.h"
#include "output.h"
#include "parser.h"

namespace {

int Usage() {
  std::cerr << "usage: orvrc [-I dir]... [-D name[=value]]... -o out.res [--embed out.cpp] [--depfile out.d] script.rc\n";
  return 2;
}

// Writes to a sibling ".tmp" file first. A write reported as failed returns false before the
// rename, so an earlier output keeps its name and content.
bool WriteFile(const std::string& path, const void* data, size_t size) {
  const std::string tmp = path + ".tmp";
  {
    // The inner block ends the stream's lifetime, which closes the temporary file before it is
    // renamed.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size))) return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

std::string EscapeDep(const std::string& p) {
  std::string out;
  for (char c : p) {
    if (c == ' ' || c == '#') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> includes;
  std::vector<std::pair<std::string, std::string>> defines;
  std::string output, embed, depfile, script;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the following argument as the option's value and moves i past it. With no argument
    // left it returns false, so the option matches no branch below and ends in Usage.
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    std::string v;
    if (a == "-I" && value(v)) includes.push_back(v);
    else if (a.rfind("-I", 0) == 0 && a.size() > 2) includes.push_back(a.substr(2));
    else if ((a == "-D" && value(v)) || (a.rfind("-D", 0) == 0 && a.size() > 2 && (v = a.substr(2), true))) {
      // "A=5" defines A as 5, "A=" defines it as empty, and a bare "A" gets "1", since substr(0,
      // npos) keeps the whole name.
      const size_t eq = v.find('=');
      defines.emplace_back(v.substr(0, eq), eq == std::string::npos ? "1" : v.substr(eq + 1));
    } else if (a == "-o" && value(output)) {
    } else if (a == "--embed" && value(embed)) {
    } else if (a == "--depfile" && value(depfile)) {
    } else if (!a.empty() && a[0] != '-' && script.empty()) script = a;
    else return Usage();
  }
  if (script.empty() || output.empty()) return Usage();
  try {
    orvrc::Preprocessor pp(includes);
    for (const auto& [name, val] : defines) pp.Define(name, val);
    const auto tokens = pp.Run(script);
    // Starts as a copy of the scripts and headers the preprocessor read. Compile appends the files
    // that statements name through ctx, so the depfile can only be written after it.
    std::vector<std::string> deps = pp.Dependencies();
    orvrc::CompileContext ctx{includes, &deps};
    orvrc::Resources res;
    orvrc::Compile(tokens, pp.Defines(), ctx, res);
    const std::vector<uint8_t> blob = res.Serialize();
    if (!WriteFile(output, blob.data(), blob.size())) {
      std::cerr << "orvrc: cannot write " << output << "\n";
      return 1;
    }
    if (!embed.empty()) {
      const std::string src = orvrc::EmbedSource(blob, script);
      if (!WriteFile(embed, src.data(), src.size())) {
        std::cerr << "orvrc: cannot write " << embed << "\n";
        return 1;
      }
    }
    if (!depfile.empty()) {
      // Builds one rule: the output as target, then each dependency on its own continued line.
      std::string d = EscapeDep(output) + ":";
      for (const std::string& dep : deps) d += " \\\n  " + EscapeDep(dep);
      d += "\n";
      if (!WriteFile(depfile, d.data(), d.size())) {
        std::cerr << "orvrc: cannot write " << depfile << "\n";
        return 1;
      }
    }
  } catch (const std::exception& e) {
    // Parse, file and image errors all arrive here as exceptions before the output is written, and
    // exit with 1; a bad command line exits with 2.
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
