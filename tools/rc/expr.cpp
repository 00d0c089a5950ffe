/*
 * Evaluates constant expressions straight from a token list by recursive descent, without building
 * a tree. Parse enters Binary, which climbs the operator precedences and gets its operands through
 * ParseUnary, Primary and Name; for a macro, Name runs a second Expr over the macro's body. The
 * position belongs to the caller and is advanced in place, so after a call it stands at the first
 * token that was not used, and the caller decides whether that is an error.
 */
#include "expr.h"

#include <limits>

#include "symbols.h"

namespace orvrc {
namespace {

constexpr int kMaxMacroDepth = 64;
constexpr int kMaxNesting = 256;  // far beyond any header, far below what the stack holds

// One more level of parentheses or unary operators, for as long as it is being read.
class Nested {
 public:
  // When this throws, the destructor does not run and the count stays raised.
  Nested(int& nesting, const Token& at) : nesting_(nesting) {
    if (++nesting_ > kMaxNesting) throw Error(at, "expression nested too deeply");
  }
  ~Nested() { --nesting_; }
  Nested(const Nested&) = delete;
  Nested& operator=(const Nested&) = delete;

 private:
  int& nesting_;
};

// A higher number binds tighter, in the order of C. The 0 for anything else is what ends the loop
// in Binary.
int Precedence(const std::string& op) {
  if (op == "||") return 1;
  if (op == "&&") return 2;
  if (op == "|") return 3;
  if (op == "^") return 4;
  if (op == "&") return 5;
  if (op == "==" || op == "!=") return 6;
  if (op == "<" || op == ">" || op == "<=" || op == ">=") return 7;
  if (op == "<<" || op == ">>") return 8;
  if (op == "+" || op == "-") return 9;
  if (op == "*" || op == "/" || op == "%") return 10;
  return 0;
}

[[noreturn]] void Overflow(const Token& op) { throw Error(op, "arithmetic overflow in '" + op.text + "'"); }

int64_t Arithmetic(const Token& op, int64_t a, int64_t b) {
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min(), kMax = std::numeric_limits<int64_t>::max();
  const std::string& o = op.text;
  int64_t r = 0;
  bool overflow = false;
  if (o == "+") overflow = __builtin_add_overflow(a, b, &r);
  else if (o == "-") overflow = __builtin_sub_overflow(a, b, &r);
  else if (o == "*") overflow = __builtin_mul_overflow(a, b, &r);
  else if (o == "/" || o == "%") {
    if (b == 0) throw Error(op, "division by zero");
    // The one quotient that does not fit: negating the minimum gives one more than the maximum.
    // The remainder is refused as well, since the processor may trap on it.
    overflow = a == kMin && b == -1;
    if (!overflow) r = o == "/" ? a / b : a % b;
  } else if (b >= 0 && b <= 62) {  // a shift by a negative or too large count gives 0
    // The limits are shifted down instead of the value up, so the test itself cannot overflow. For
    // a count of 62 they are 1 and -2, so 1 << 62 passes and 2 << 62 is an overflow.
    overflow = o == "<<" && (a > (kMax >> b) || a < (kMin >> b));
    r = o == "<<" ? (overflow ? 0 : a << b) : a >> b;
  }
  if (overflow) Overflow(op);
  return r;
}

}  // namespace

// Past the end a shared default token is returned, so callers can look ahead without checking the
// position.
const Token& Expr::Peek() const {
  static const Token end;
  return pos_ < t_.size() ? t_[pos_] : end;
}

const Token& Expr::Next() {
  const Token& t = Peek();
  if (pos_ < t_.size()) ++pos_;
  return t;
}

Value Expr::Parse() { return Binary(1); }

// Level 4 starts at "^", so "|", "&&" and "||" are left for the caller. Inside parentheses Primary
// calls Parse, and there they are read again.
Value Expr::ParseNoOr() { return Binary(4); }

Value Expr::Binary(int minPrec) {
  Value lhs = ParseUnary();
  for (;;) {
    const Token& op = Peek();
    if (op.kind != Token::Punct) break;
    const int prec = Precedence(op.text);
    if (prec == 0 || prec < minPrec) break;
    const Token& opToken = Next();
    const std::string o = opToken.text;
    // The right side takes only tighter operators, which makes equal ones group to the left. In 10
    // - 4 - 3 it reads just 4, the loop makes 6 and then 3; in 1 + 2 * 3 it reads the whole
    // product.
    const Value rhs = Binary(prec + 1);
    const int64_t a = lhs.v, b = rhs.v;
    int64_t r = 0;
    if (o == "|") r = a | b;
    else if (o == "^") r = a ^ b;
    else if (o == "&") r = a & b;
    else if (prec >= 8) r = Arithmetic(opToken, a, b);  // + - * / % << >>
    else if (o == "==") r = a == b;
    else if (o == "!=") r = a != b;
    else if (o == "<") r = a < b;
    else if (o == ">") r = a > b;
    else if (o == "<=") r = a <= b;
    else if (o == ">=") r = a >= b;
    else if (o == "&&") r = a && b;
    else if (o == "||") r = a || b;
    lhs = Value{r, lhs.isLong || rhs.isLong};
  }
  return lhs;
}

Value Expr::ParseUnary() {
  const Token& t = Peek();
  if (t.kind == Token::Punct && (t.text == "-" || t.text == "~" || t.text == "!" || t.text == "+")) {
    const Token& opToken = Next();
    const std::string op = opToken.text;
    const Nested nested(nesting_, opToken);
    Value v = ParseUnary();
    if (op == "-" && v.v == std::numeric_limits<int64_t>::min()) Overflow(opToken);
    if (op == "-") v.v = -v.v;
    else if (op == "~") v.v = static_cast<int64_t>(~static_cast<uint32_t>(v.v));
    else if (op == "!") v.v = !v.v;
    return v;
  }
  return Primary();
}

Value Expr::Primary() {
  const Token& t = Next();
  if (t.kind == Token::Number) return Value{t.value, t.isLong};
  if (t.kind == Token::Punct && t.text == "(") {
    // A cast such as (ULONG) or (USHORT) in a header's constant is skipped.
    if (Peek().kind == Token::Ident && pos_ + 1 < t_.size() && t_[pos_ + 1].text == ")" &&
        !macros_.count(Peek().text) && !BuiltinSymbol(Peek().text)) {
      // A name that is a macro or built in is not a cast, so (N) with N defined is read as a value
      // below. ParseUnary makes the cast cover one operand: in (ULONG) 1 + 2 it applies to the 1.
      pos_ += 2;
      const Nested nested(nesting_, t);
      return ParseUnary();
    }
    const Nested nested(nesting_, t);
    const Value v = Parse();
    if (Next().text != ")") throw Error(t, "missing ')'");
    return v;
  }
  if (t.kind == Token::Ident) return Name(t);
  if (t.kind == Token::End) throw Error(t, "expression expected at end of file");
  throw Error(t, "expression expected, found '" + t.text + "'");
}

Value Expr::Name(const Token& name) {
  if (pp_ && name.text == "defined") {
    // The name is taken as a plain token and not evaluated, so a macro without a value still
    // counts as defined.
    const bool paren = Peek().text == "(";
    if (paren) Next();
    const Token& id = Next();
    if (id.kind != Token::Ident) throw Error(id, "defined needs a name");
    if (paren && Next().text != ")") throw Error(id, "missing ')'");
    return Value{macros_.count(id.text) ? 1 : 0, false};
  }
  // Script macros win over built-in names. A function-like macro is passed over here and its name
  // is looked up further down.
  auto it = macros_.find(name.text);
  if (it != macros_.end() && !it->second.functionLike) {
    if (depth_ >= kMaxMacroDepth) throw Error(name, "macro '" + name.text + "' expands into itself");
    const auto& body = it->second.body;
    if (body.empty()) {
      if (pp_) return Value{0, false};
      throw Error(name, "'" + name.text + "' is defined without a value");
    }
    size_t p = 0;
    // The body is evaluated as a unit, as if in parentheses: with N defined as 1 + 2, N * 2 gives
    // 6. Passing the nesting on makes the limit hold across macros, not per body.
    const Value v = Expr(body, p, macros_, pp_, depth_ + 1, nesting_).Parse();
    if (p != body.size()) throw Error(name, "the value of '" + name.text + "' is not a constant expression");
    return v;
  }
  if (auto v = BuiltinSymbol(name.text)) return Value{*v, false};
  if (pp_) return Value{0, false};
  throw Error(name, "unknown name '" + name.text + "'");
}

}  // namespace orvrc
