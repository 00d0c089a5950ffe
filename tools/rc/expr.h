// Constant expressions of resource scripts: C operators over numbers, #defined names and the
// platform's names.
#pragma once

#include <cstdint>
#include <vector>

#include "lexer.h"

namespace orvrc {

struct Value {
  int64_t v = 0;
  bool isLong = false;  // some number in it had an L suffix
};

class Expr {
 public:
  // inPreprocessor: "defined" is an operator and unknown names are 0, as in C.
  // depth: macros being expanded around this expression; nesting: parentheses and unary operators
  // open around it.
  Expr(const std::vector<Token>& toks, size_t& pos, const Macros& macros, bool inPreprocessor = false, int depth = 0,
       int nesting = 0)
      : t_(toks), pos_(pos), macros_(macros), pp_(inPreprocessor), depth_(depth), nesting_(nesting) {}
  Value Parse();              // a full expression
  Value ParseNoOr();          // stops before a top-level "|" (for style lists)
  Value ParseUnary();

 private:
  Value Binary(int minPrec);
  Value Primary();
  const Token& Peek() const;
  const Token& Next();
  Value Name(const Token& name);

  const std::vector<Token>& t_;
  size_t& pos_;
  const Macros& macros_;
  bool pp_;
  int depth_;
  int nesting_;
};

}  // namespace orvrc
