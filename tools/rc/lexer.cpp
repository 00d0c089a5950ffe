/*
 * Turns a script and the files it includes into one flat token list. Preprocessor::Run gives the
 * main file to ProcessFile, which reads it, strips comments, joins continued lines and passes
 * directives to Directive and other text to Tokenize. Directive keeps the macro table and the
 * stack of open conditionals, and calls ProcessFile again for an #include, so all files of a run
 * share them along with the file and byte totals. Macros are not replaced in the output: their
 * names stay identifiers, and Expr looks them up when a value is needed.
 */
#include "lexer.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "expr.h"
#include "files.h"

namespace orvrc {

namespace fs = std::filesystem;

Error::Error(const Token& at, const std::string& msg)
    : std::runtime_error(at.file + ":" + std::to_string(at.line) + ": error: " + msg) {}
Error::Error(const std::string& file, int line, const std::string& msg)
    : std::runtime_error(file + ":" + std::to_string(line) + ": error: " + msg) {}

namespace {

constexpr int kMaxIncludeDepth = 32;
// Includes repeated at every level multiply: the whole compilation reads at most this many files
// and bytes.
constexpr int kMaxIncludes = 10000;
constexpr size_t kMaxIncludedBytes = 64u << 20;

// The cast matters for bytes above 127: a negative char passed to the ctype functions is undefined
// behaviour.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Decodes the escapes of a string literal; an unknown escape keeps its backslash, so paths
// written with backslashes survive.
std::string DecodeString(const std::string& raw) {
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    // A doubled quote inside a literal stands for one quote. Tokenize leaves both in the raw text
    // for this step.
    if (c == '"' && i + 1 < raw.size() && raw[i + 1] == '"') {
      out += '"';
      ++i;
      continue;
    }
    // A backslash that ends the text has nothing to escape and is kept.
    if (c != '\\' || i + 1 >= raw.size()) {
      out += c;
      continue;
    }
    const char e = raw[++i];
    switch (e) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'a': out += '\a'; break;
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case 'x': {
        int v = 0, n = 0;
        // At most two hex digits belong to the escape, so \x414 is the letter A followed by the
        // character 4.
        while (n < 2 && i + 1 < raw.size() && std::isxdigit(static_cast<unsigned char>(raw[i + 1]))) {
          const char h = raw[++i];
          v = v * 16 + (std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : std::tolower(h) - 'a' + 10);
          ++n;
        }
        // With no digit after it, the x is treated like an unknown escape and stays as written.
        if (n == 0) out += "\\x";
        else out += static_cast<char>(v);
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          // One to three octal digits: \101 is 65, the letter A.
          int v = e - '0', n = 1;
          while (n < 3 && i + 1 < raw.size() && raw[i + 1] >= '0' && raw[i + 1] <= '7') v = v * 8 + (raw[++i] - '0'), ++n;
          out += static_cast<char>(v);
        } else {
          out += '\\';
          out += e;
        }
    }
  }
  return out;
}

// Removes comments, keeping line breaks and string literals.
std::string StripComments(const std::string& src, const std::string& file) {
  std::string out;
  out.reserve(src.size());
  bool inString = false;
  int line = 1;  // of src[counted]
  size_t counted = 0;
  for (size_t i = 0; i < src.size(); ++i) {
    const char c = src[i];
    if (inString) {
      out += c;
      // The escaped character is copied together with its backslash, so \" does not end the
      // string.
      if (c == '\\' && i + 1 < src.size() && src[i + 1] != '\n') out += src[++i];
      else if (c == '"') inString = false;
      else if (c == '\n') inString = false;  // unterminated: the tokenizer reports it
      continue;
    }
    if (c == '"') {
      inString = true;
      out += c;
    } else if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
      while (i < src.size() && src[i] != '\n') ++i;
      // The line break is put back, because ProcessFile counts lines in the stripped text.
      if (i < src.size()) out += '\n';
    } else if (c == '/' && i + 1 < src.size() && src[i + 1] == '*') {
      // The line number is needed only for the error below. Counting goes on from the previous
      // comment, so the text is not scanned from its start for every comment.
      line += static_cast<int>(std::count(src.begin() + static_cast<std::ptrdiff_t>(counted),
                                          src.begin() + static_cast<std::ptrdiff_t>(i), '\n'));
      counted = i;
      i += 2;
      while (i + 1 < src.size() && !(src[i] == '*' && src[i + 1] == '/')) {
        if (src[i] == '\n') out += '\n';
        ++i;
      }
      if (i + 1 >= src.size()) throw Error(file, line, "comment not closed by */");
      ++i;
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// All tokens get the line number passed in, since the text is one logical line. Spaces are dropped
// but remembered in spaceBefore, which #define needs to recognise a function-like macro.
std::vector<Token> Tokenize(const std::string& text, const std::string& file, int line) {
  std::vector<Token> toks;
  size_t i = 0;
  bool space = false;
  while (i < text.size()) {
    const char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      space = true;
      continue;
    }
    Token t;
    t.file = file;
    t.line = line;
    t.spaceBefore = space;
    space = false;
    if (IsIdentStart(c)) {
      size_t j = i;
      while (j < text.size() && IsIdentChar(text[j])) ++j;
      t.kind = Token::Ident;
      t.text = text.substr(i, j - i);
      i = j;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      size_t j = i;
      int base = 10;
      if (c == '0' && j + 1 < text.size() && (text[j + 1] == 'x' || text[j + 1] == 'X')) {
        base = 16;
        j += 2;
      } else if (c == '0') {
        // A leading 0 means octal, so 010 is 8; a single 0 also comes this way and is still 0.
        base = 8;
      }
      const size_t digits = j;
      uint64_t v = 0;
      // Hex digits are collected in any base so that 12a or 08 is reported as a bad digit and not
      // split into two tokens.
      while (j < text.size() && std::isxdigit(static_cast<unsigned char>(text[j]))) {
        const char d = text[j];
        const int dv = std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : std::tolower(d) - 'a' + 10;
        if (dv >= base) throw Error(file, line, "bad digit in number '" + text.substr(i, j - i + 1) + "'");
        v = v * static_cast<unsigned>(base) + static_cast<unsigned>(dv);
        // Testing after each digit keeps v within 32 bits before the next multiplication, so the
        // 64-bit value cannot wrap on long input.
        if (v > 0xFFFFFFFFull) throw Error(file, line, "number too large");
        ++j;
      }
      // No digit was read after 0x.
      if (base == 16 && j == digits) throw Error(file, line, "bad hexadecimal number");
      while (j < text.size() && (text[j] == 'L' || text[j] == 'l' || text[j] == 'U' || text[j] == 'u')) {
        if (text[j] == 'L' || text[j] == 'l') t.isLong = true;
        ++j;
      }
      if (j < text.size() && IsIdentChar(text[j])) throw Error(file, line, "bad number '" + text.substr(i, j - i + 1) + "'");
      t.kind = Token::Number;
      t.value = static_cast<int64_t>(v);
      t.text = text.substr(i, j - i);
      i = j;
    } else if (c == '"') {
      size_t j = i + 1;
      std::string raw;
      for (;;) {
        if (j >= text.size()) throw Error(file, line, "unterminated string");
        // Backslash pairs are copied unread, so an escaped quote does not end the literal;
        // DecodeString interprets them later.
        if (text[j] == '\\' && j + 1 < text.size()) {
          raw += text[j];
          raw += text[j + 1];
          j += 2;
        } else if (text[j] == '"' && j + 1 < text.size() && text[j + 1] == '"') {
          raw += "\"\"";
          j += 2;
        } else if (text[j] == '"') {
          break;
        } else {
          raw += text[j++];
        }
      }
      t.kind = Token::String;
      t.text = DecodeString(raw);
      i = j + 1;
    } else if (c == '\'') {
      // A character constant is a number.
      size_t j = i + 1;
      std::string raw;
      while (j < text.size() && text[j] != '\'') raw += text[j++];
      if (j >= text.size()) throw Error(file, line, "unterminated character constant");
      const std::string decoded = DecodeString(raw);
      // The length is checked after decoding, so '\n' counts as one character.
      if (decoded.size() != 1) throw Error(file, line, "bad character constant");
      t.kind = Token::Number;
      // Going through unsigned char gives 0 to 255: '\xFF' is 255 and not -1.
      t.value = static_cast<unsigned char>(decoded[0]);
      t.text = text.substr(i, j - i + 1);
      i = j + 1;
    } else {
      static const char* const kTwo[] = {"<<", ">>", "&&", "||", "==", "!=", "<=", ">="};
      t.kind = Token::Punct;
      t.text = std::string(1, c);
      for (const char* two : kTwo) {
        // A two-character operator replaces the single character set above, so << is one token and
        // not two.
        if (text.compare(i, 2, two) == 0) t.text = two;
      }
      i += t.text.size();
    }
    toks.push_back(std::move(t));
  }
  return toks;
}

// An absolute name is tried as it stands. A quoted one is looked for beside the including file
// first, then in the directories in order; an empty result means not found. The error code makes
// exists report trouble as a missing file and not throw.
std::string FindFile(const std::string& name, const std::string& fromFile, const std::vector<std::string>& dirs,
                     bool quoted) {
  std::error_code ec;
  if (fs::path(name).is_absolute()) return fs::exists(name, ec) ? name : std::string();
  if (quoted) {
    const fs::path local = fs::path(fromFile).parent_path() / name;
    if (fs::exists(local, ec)) return local.string();
  }
  for (const std::string& d : dirs) {
    const fs::path p = fs::path(d) / name;
    if (fs::exists(p, ec)) return p.string();
  }
  return {};
}

// The value is stored as tokens and evaluated where it is used. An empty value counts as 0 in an
// #if but is an error where the script needs a number.
void Preprocessor::Define(const std::string& name, const std::string& value) {
  macros_[name] = Macro{false, Tokenize(value, "<command line>", 0)};
}

// The innermost entry is enough, because its active flag already takes the outer ones into
// account.
bool Preprocessor::Active() const { return conds_.empty() || conds_.back().active; }

std::vector<Token> Preprocessor::Run(const std::string& path) {
  // Only the output is cleared, so macros set through Define beforehand are kept, and the file and
  // byte totals carry on.
  out_.clear();
  ProcessFile(path, true, 0, nullptr);
  if (!conds_.empty()) throw Error(path, 0, "#if without #endif");
  // The closing token carries a file and line, so an error at the end of the script can name a
  // place.
  Token end;
  end.kind = Token::End;
  end.file = path;
  end.line = out_.empty() ? 1 : out_.back().line;
  out_.push_back(end);
  return std::move(out_);
}

void Preprocessor::ProcessFile(const std::string& path, bool full, int depth, const Token* from) {
  auto fail = [&](const std::string& msg) { return from ? Error(*from, msg) : Error(path, 0, msg); };
  if (depth > kMaxIncludeDepth) throw fail("includes nested more than " + std::to_string(kMaxIncludeDepth) + " deep");
  if (++files_ > kMaxIncludes) throw fail("more than " + std::to_string(kMaxIncludes) + " files included");
  std::string source, error;
  // The remaining allowance is the limit for this file. Since no read can exceed it, bytes_ stays
  // within the maximum and the subtraction cannot wrap.
  const ReadStatus read = ReadRegularFile(path, kMaxIncludedBytes - bytes_, source, error);
  if (read == ReadStatus::TooLarge) throw fail("more than 64 MiB of script and included files");
  if (read != ReadStatus::Ok) throw fail(error);
  bytes_ += source.size();
  // A file included twice is listed twice.
  deps_.push_back(path);
  const std::string text = StripComments(source, path);
  const size_t condDepth = conds_.size();
  size_t pos = 0;
  int lineNo = 0;
  while (pos < text.size()) {
    // A logical line, joined over backslash-newline.
    std::string line;
    const int firstLine = lineNo + 1;
    for (;;) {
      const size_t nl = text.find('\n', pos);
      std::string part = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
      pos = nl == std::string::npos ? text.size() : nl + 1;
      ++lineNo;
      // The carriage return has to go before the backslash test, or continued lines in files with
      // CRLF endings would not be joined.
      if (!part.empty() && part.back() == '\r') part.pop_back();
      if (!part.empty() && part.back() == '\\' && pos < text.size()) {
        part.pop_back();
        line += part;
        continue;
      }
      line += part;
      break;
    }
    size_t first = line.find_first_not_of(" \t");
    if (first != std::string::npos && line[first] == '#') {
      // Directives are passed on inside skipped sections as well, because nested #if and #endif
      // still have to be matched there.
      Directive(Tokenize(line.substr(first + 1), path, firstLine), path, full, depth);
    } else if (full && Active() && first != std::string::npos) {
      // Without full, the file's directives take effect but its text yields no tokens, so C
      // declarations in headers never reach the script parser.
      for (Token& t : Tokenize(line, path, firstLine)) out_.push_back(std::move(t));
    }
  }
  // A conditional has to close in the file that opened it, so the stack must be back at the depth
  // it had on entry.
  if (conds_.size() != condDepth) throw Error(path, lineNo, "#if without #endif in this file");
}

void Preprocessor::Directive(const std::vector<Token>& toks, const std::string& path, bool full, int depth) {
  // A line with nothing but # is allowed and does nothing.
  if (toks.empty()) return;
  const Token& d = toks[0];
  const std::string& name = d.text;
  auto evaluate = [&](size_t from) {
    size_t pos = from;
    const Value v = Expr(toks, pos, macros_, true).Parse();
    // Tokens left after the expression are an error, so #if 1 2 is refused.
    if (pos != toks.size()) throw Error(toks[pos], "unexpected '" + toks[pos].text + "' in #" + name);
    return v.v != 0;
  };
  if (name == "ifdef" || name == "ifndef") {
    if (toks.size() < 2 || toks[1].kind != Token::Ident) throw Error(d, "#" + name + " needs a name");
    const bool defined = macros_.count(toks[1].text) > 0;
    const bool cond = name == "ifdef" ? defined : !defined;
    // In a skipped section outerActive is false, and that keeps later #elif and #else branches off
    // whatever the taken flag says.
    conds_.push_back({Active() && cond, cond, Active()});
    return;
  }
  if (name == "if") {
    const bool outer = Active();
    // The expression is evaluated only when the surrounding section is active, so a faulty one
    // inside skipped text does no harm.
    const bool cond = outer && evaluate(1);
    conds_.push_back({cond, cond, outer});
    return;
  }
  if (name == "elif") {
    if (conds_.empty()) throw Error(d, "#elif without #if");
    Cond& c = conds_.back();
    // Once a branch was taken, later conditions are not even evaluated. After #if 0 and #elif 1, a
    // second #elif 1 stays inactive.
    const bool cond = c.outerActive && !c.taken && evaluate(1);
    c.active = cond;
    c.taken = c.taken || cond;
    return;
  }
  if (name == "else") {
    if (conds_.empty()) throw Error(d, "#else without #if");
    Cond& c = conds_.back();
    c.active = c.outerActive && !c.taken;
    // Marking the branch as taken keeps anything that follows the #else inactive.
    c.taken = true;
    return;
  }
  if (name == "endif") {
    if (conds_.empty()) throw Error(d, "#endif without #if");
    conds_.pop_back();
    return;
  }
  // The conditionals above had to be followed in skipped sections too; the directives below have
  // effects and must not run there.
  if (!Active()) return;
  if (name == "define") {
    if (toks.size() < 2 || toks[1].kind != Token::Ident) throw Error(d, "#define needs a name");
    Macro m;
    size_t bodyFrom = 2;
    // A function-like macro has its "(" right after the name; it cannot be a constant.
    if (toks.size() > 2 && toks[2].text == "(" && !toks[2].spaceBefore) {
      m.functionLike = true;
      // The parameters and body are dropped. The entry remains so that #ifdef and defined see the
      // name.
      bodyFrom = toks.size();
    }
    // The body is kept unevaluated, so it may use macros that are defined later. Defining a name
    // again replaces its old body.
    m.body.assign(toks.begin() + static_cast<std::ptrdiff_t>(bodyFrom), toks.end());
    macros_[toks[1].text] = std::move(m);
  } else if (name == "undef") {
    if (toks.size() >= 2) macros_.erase(toks[1].text);
  } else if (name == "include") {
    std::string file;
    bool quoted = true;
    if (toks.size() >= 2 && toks[1].kind == Token::String) {
      file = toks[1].text;
    } else if (toks.size() >= 2 && toks[1].text == "<") {
      quoted = false;
      // The name in angle brackets was split into tokens, so it is put together again from their
      // texts, without any spaces.
      for (size_t i = 2; i < toks.size() && toks[i].text != ">"; ++i) file += toks[i].text;
    } else {
      throw Error(d, "#include needs a file name");
    }
    const std::string found = FindFile(file, path, includeDirs_, quoted);
    if (found.empty()) {
      if (!quoted) return;  // a system header of the platform: its names are built in
      throw Error(d, "cannot find include file \"" + file + "\"");
    }
    const std::string ext = fs::path(found).extension().string();
    const bool header = ext == ".h" || ext == ".hpp" || ext == ".hh" || ext == ".H";
    // A header supplies directives only, and this passes down: whatever a header includes is read
    // the same way, even if its extension is not a header's.
    ProcessFile(found, full && !header, depth + 1, &d);
  } else if (name == "error") {
    throw Error(d, "#error");
  }
  // #pragma, #line and others are ignored.
}

}  // namespace orvrc
