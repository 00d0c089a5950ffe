// Tokens and the preprocessor of resource scripts: comments, #define, #undef, #include,
// #if/#ifdef/#ifndef/#elif/#else/#endif. Headers (.h) contribute only their directives.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvrc {

struct Token {
  enum Kind { Ident, Number, String, Punct, End } kind = End;
  std::string text;      // identifier, punctuation, or the decoded string
  int64_t value = 0;     // numbers
  bool isLong = false;   // number with an L suffix
  bool spaceBefore = false;
  std::string file;
  int line = 0;
};

class Error : public std::runtime_error {
 public:
  Error(const Token& at, const std::string& msg);
  Error(const std::string& file, int line, const std::string& msg);
  using std::runtime_error::runtime_error;
};

struct Macro {
  bool functionLike = false;
  std::vector<Token> body;
};
using Macros = std::map<std::string, Macro>;

class Preprocessor {
 public:
  explicit Preprocessor(std::vector<std::string> includeDirs) : includeDirs_(std::move(includeDirs)) {}
  void Define(const std::string& name, const std::string& value);
  std::vector<Token> Run(const std::string& path);
  const Macros& Defines() const { return macros_; }
  const std::vector<std::string>& Dependencies() const { return deps_; }

 private:
  void ProcessFile(const std::string& path, bool full, int depth, const Token* from);
  void Directive(const std::vector<Token>& toks, const std::string& path, bool full, int depth);
  bool Active() const;

  struct Cond {
    bool active;     // this branch is being read
    bool taken;      // some branch of this group was taken
    bool outerActive;
  };
  std::vector<std::string> includeDirs_;
  Macros macros_;
  std::vector<std::string> deps_;
  std::vector<Token> out_;
  std::vector<Cond> conds_;
  int files_ = 0;     // read so far, and their bytes
  size_t bytes_ = 0;
};

std::vector<Token> Tokenize(const std::string& text, const std::string& file, int line);
std::string FindFile(const std::string& name, const std::string& fromFile, const std::vector<std::string>& dirs,
                     bool quoted);

}  // namespace orvrc
