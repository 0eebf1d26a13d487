/*
 * Turns a filter text into a tree once and then tests rows against that tree. The constructor
 * hands the text to the parser, which splits it into tokens, resolves field names to indexes and
 * converts quoted literals to the kind of the value they are compared with. Matches walks the tree
 * for a row: Evaluate answers conditions and calls ValueOf for the values under them. A text that
 * does not parse raises EDatabaseError at construction, while a value that cannot be computed for
 * a row becomes Null, which makes its comparison false.
 */
#include "host/core/filter.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "host/core/exception.h"
#include "host/core/rtl.h"

namespace nrw {

namespace {

// ---------------------------------------------------------------------------
// text helpers
// ---------------------------------------------------------------------------

std::size_t Utf8CharLen(const std::string& s, std::size_t i) {
  // Needs i < s.size(); the lead byte alone decides the length, and the bytes after it are not
  // checked.
  unsigned char c = static_cast<unsigned char>(s[i]);
  // A stray continuation byte counts as one, so a scan moves forward even over malformed text.
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  // A sequence cut off at the end of the text is shortened, so callers cannot step past the end.
  if (i + n > s.size()) n = s.size() - i;
  return n;
}

bool IsAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// Upper-case folding for the case-insensitive "like".
std::string Fold(const std::string& s) {
  // Plain ASCII is folded in place; text with accents goes through AnsiUpperCase. Text and pattern
  // must both pass through here before LikeFolded compares their bytes.
  if (IsAscii(s)) {
    std::string r = s;
    for (char& c : r)
      if (c >= 'a' && c <= 'z') c = char(c - 32);
    return r;
  }
  return AnsiUpperCase(s);
}

// Matching of already folded text and pattern.
bool LikeFolded(const std::string& t, const std::string& p) {
  // Greedy match that remembers only the last '%'. For "ABCBD" against "A%BD" the '%' first takes
  // nothing and B matches, but D fails on C; the '%' is then widened to "B" and to "BC", after
  // which "BD" matches the rest. An earlier '%' never needs another try, because a later one can
  // absorb whatever it would have taken.
  std::size_t ti = 0, pi = 0;
  std::size_t starP = std::string::npos, starT = 0;
  while (ti < t.size()) {
    if (pi < p.size() && p[pi] == '%') {
      while (pi < p.size() && p[pi] == '%') ++pi;
      // A '%' that ends the pattern accepts all the text left.
      if (pi == p.size()) return true;
      starP = pi;
      starT = ti;
      continue;
    }
    // '_' stands for one whole UTF-8 character, so it covers an accented letter of two bytes.
    if (pi < p.size() && p[pi] == '_') {
      ti += Utf8CharLen(t, ti);
      pi += Utf8CharLen(p, pi);
      continue;
    }
    if (pi < p.size() && p[pi] == t[ti]) {
      ++ti;
      ++pi;
      continue;
    }
    // With no '%' behind it, a mismatch has nothing to widen and is final.
    if (starP == std::string::npos) return false;
    // The last '%' takes one more character. Moving by whole characters keeps a retry from
    // starting inside a UTF-8 sequence, where '_' would count wrongly.
    starT += Utf8CharLen(t, starT);
    ti = starT;
    pi = starP;
  }
  while (pi < p.size() && p[pi] == '%') ++pi;
  // The text is used up, so the pattern matches only if nothing but '%' was left in it.
  return pi == p.size();
}

// Folds ASCII letters only, which is enough for the keywords and function names it is used on.
bool EqualsNoCase(const std::string& a, const char* b) {
  std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    char x = a[i];
    if (x >= 'a' && x <= 'z') x = char(x - 32);
    char y = b[i];
    if (y >= 'a' && y <= 'z') y = char(y - 32);
    if (x != y) return false;
  }
  return true;
}

// A quoted number: integer, "." decimal, or the Brazilian forms.
bool TextToNumber(const std::string& text, Variant& out) {
  std::string t = Trim(text);
  if (t.empty()) return false;
  int64_t i = 0;
  const char* b = t.data();
  const char* e = t.data() + t.size();
  // std::from_chars does not accept a leading '+', so it is stepped over first.
  if (*b == '+') ++b;
  if (b != e) {
    auto r = std::from_chars(b, e, i);
    // The integer counts only if it used the whole text. "12" stays an exact integer; "12.5" stops
    // at the point and one too large for 64 bits reports an error, so both go on to the float
    // conversion.
    if (r.ec == std::errc() && r.ptr == e) {
      out = Variant(static_cast<long long>(i));
      return true;
    }
  }
  double d = 0;
  if (!TryStrToFloat(t, d)) return false;
  out = Variant(d);
  return true;
}

}  // namespace

// Folds both sides on each call; a filter with a literal pattern folds the pattern just once,
// while parsing.
bool FilterLike(const std::string& text, const std::string& pattern) {
  return LikeFolded(Fold(text), Fold(pattern));
}

// ---------------------------------------------------------------------------
// tree
// ---------------------------------------------------------------------------

enum class NK { Or, And, Not, BoolConst, Cmp, IsNull, Like, In, Truth, Const, Field, Neg, Arith, Func };
// Static kind of a value, used to convert literals once.
enum class Cat { Unknown, Text, Number, Date, Bool, Null };
enum class CmpOp { Eq, Ne, Lt, Gt, Le, Ge };
enum class Fn { Upper, Lower, Trim, TrimLeft, TrimRight, Substring, Year, Month, Day };

// One node type serves the whole tree, and Kind decides which members mean something. The order of
// Kids matters: subject then pattern for Like, subject then the list items for In, left then right
// for Cmp and Arith, arguments in written order for Func.
struct TFilterExpression::Node {
  NK Kind;
  Cat Category = Cat::Unknown;
  CmpOp Op = CmpOp::Eq;
  char ArithOp = 0;
  Fn Func = Fn::Upper;
  // Read by IsNull, Like and In. For Like and In a Null subject gives false whether or not this is
  // set.
  bool Negate = false;
  bool Flag = false;          // BoolConst value
  // Index into both the field list given to the constructor and the row given to Matches; the two
  // must be in the same order.
  int Field = -1;
  Variant Value;              // Const
  bool PatternConst = false;  // Like with a literal pattern, folded in Pattern
  std::string Pattern;
  std::vector<std::unique_ptr<Node>> Kids;

  explicit Node(NK k) : Kind(k) {}
  // Splits the tree into conditions, run by Evaluate, and values, run by ValueOf. A Boolean field
  // is a value here and becomes a condition only when wrapped in Truth. A new condition kind must
  // be added to this list, or the parser will refuse it under "and" and "or".
  bool IsCondition() const {
    switch (Kind) {
      case NK::Or: case NK::And: case NK::Not: case NK::BoolConst: case NK::Cmp:
      case NK::IsNull: case NK::Like: case NK::In: case NK::Truth: return true;
      default: return false;
    }
  }
};

using NodeP = std::unique_ptr<TFilterExpression::Node>;
using Node = TFilterExpression::Node;

namespace {

// Decides how a quoted literal next to the field is converted. Text and Unknown leave the literal
// as it is; date, time and date-time fields all ask for a date.
Cat CategoryOf(TFieldType t) {
  switch (t) {
    case ftString: case ftWideString: case ftMemo: case ftBlob: return Cat::Text;
    case ftSmallint: case ftInteger: case ftWord: case ftLargeint: case ftFloat:
    case ftCurrency: case ftBCD: case ftFMTBcd: return Cat::Number;
    case ftDate: case ftTime: case ftDateTime: return Cat::Date;
    case ftBoolean: return Cat::Bool;
    default: return Cat::Unknown;
  }
}

// ---------------------------------------------------------------------------
// tokens
// ---------------------------------------------------------------------------

enum class Tk { End, Ident, Name, Number, String, LParen, RParen, Comma, Op };

// Text is the content without its quotes or brackets, with doubled quotes already merged.
struct Token {
  Tk Kind = Tk::End;
  std::string Text;
  std::size_t Pos = 0;  // byte offset
};

// Recursive descent with one method per level of binding, loosest first: or, and, not, predicate,
// + and -, * and /, sign, primary. It holds references to the text and the field list, so both
// must outlive it, and it is meant for one Run, since tokens are only ever appended.
class Parser {
public:
  Parser(const std::string& text, const std::vector<TFilterExpression::FieldInfo>& fields)
      : FText(text), FFields(fields) {}

  NodeP Run() {
    // The whole text is split first, so a bad character anywhere is reported before any grammar
    // error.
    Tokenize();
    NodeP root = ParseOr();
    // ParseOr stops at the first token it cannot use. In "A = 1 B" it returns after the 1, and B
    // is reported here instead of being ignored.
    if (Peek().Kind != Tk::End) Fail("texto inesperado '" + Peek().Text + "'", Peek().Pos);
    return RequireCondition(std::move(root), 0);
  }

private:
  const std::string& FText;
  const std::vector<TFilterExpression::FieldInfo>& FFields;
  std::vector<Token> FTokens;
  // Index of the next token; it never moves beyond the End token.
  std::size_t FAt = 0;

  [[noreturn]] void Fail(const std::string& what, std::size_t pos) const {
    std::string where;
    // The position shown is the byte offset plus one, so accented letters before it count more
    // than once; npos leaves it out.
    if (pos != std::string::npos) where = " (posição " + std::to_string(pos + 1) + ")";
    throw EDatabaseError("Expressão de filtro inválida \"" + FText + "\": " + what + where + ".");
  }

  // ---- lexer ----
  void Tokenize() {
    const std::string& s = FText;
    std::size_t i = 0;
    while (i < s.size()) {
      unsigned char c = static_cast<unsigned char>(s[i]);
      if (c <= ' ') { ++i; continue; }
      Token t;
      t.Pos = i;
      if (c == '\'') {
        std::string v;
        std::size_t j = i + 1;
        bool closed = false;
        while (j < s.size()) {
          if (s[j] == '\'') {
            // Two quotes in a row stand for one inside the literal: 'D''A' gives D'A. A single
            // quote closes it.
            if (j + 1 < s.size() && s[j + 1] == '\'') { v += '\''; j += 2; continue; }
            closed = true;
            ++j;
            break;
          }
          v += s[j++];
        }
        if (!closed) Fail("texto entre aspas sem a aspa de fechamento", i);
        t.Kind = Tk::String;
        t.Text = std::move(v);
        i = j;
      } else if (std::isdigit(c) || (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
        std::size_t j = i;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
        if (j < s.size() && s[j] == '.') {
          ++j;
          while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
        }
        // A number may not run into a letter, an underscore or a second point, so "12abc", "1.2.3"
        // and "1e5" are errors and not two tokens.
        if (j < s.size() && (std::isalpha(static_cast<unsigned char>(s[j])) || s[j] == '_' || s[j] == '.'))
          Fail("número inválido", i);
        t.Kind = Tk::Number;
        t.Text = s.substr(i, j - i);
        i = j;
      } else if (std::isalpha(c) || c == '_' || c >= 0x80) {
        // Bytes from 0x80 up belong to the name, so an accented field name stays one token without
        // decoding its UTF-8.
        std::size_t j = i;
        while (j < s.size()) {
          unsigned char d = static_cast<unsigned char>(s[j]);
          if (std::isalnum(d) || d == '_' || d >= 0x80) ++j;
          else break;
        }
        t.Kind = Tk::Ident;
        t.Text = s.substr(i, j - i);
        i = j;
      } else if (c == '[') {
        // Everything up to the first ']' is the field name, blanks included. Its kind is Name,
        // which IsKeyword never accepts, so [not] or [in] can name a field.
        std::size_t j = s.find(']', i + 1);
        if (j == std::string::npos) Fail("nome de campo sem o ']' de fechamento", i);
        t.Kind = Tk::Name;
        t.Text = s.substr(i + 1, j - i - 1);
        i = j + 1;
      } else if (c == '(') { t.Kind = Tk::LParen; t.Text = "("; ++i; }
      else if (c == ')') { t.Kind = Tk::RParen; t.Text = ")"; ++i; }
      else if (c == ',') { t.Kind = Tk::Comma; t.Text = ","; ++i; }
      else if (c == '<' || c == '>' || c == '!') {
        t.Kind = Tk::Op;
        // The two-character operators are tried first; otherwise "<=" would be read as "<"
        // followed by "=".
        if (i + 1 < s.size() && (s[i + 1] == '=' || (c == '<' && s[i + 1] == '>'))) {
          t.Text = s.substr(i, 2);
          i += 2;
        } else {
          if (c == '!') Fail("operador '!' desconhecido", i);
          t.Text = std::string(1, char(c));
          ++i;
        }
      } else if (c == '=' || c == '+' || c == '-' || c == '*' || c == '/') {
        t.Kind = Tk::Op;
        t.Text = std::string(1, char(c));
        ++i;
      } else {
        Fail("caractere '" + s.substr(i, Utf8CharLen(s, i)) + "' inesperado", i);
      }
      FTokens.push_back(std::move(t));
    }
    // The closing End token keeps the list from ever being empty, which Peek and Take rely on,
    // even for a text with no other token.
    Token end;
    end.Pos = s.size();
    FTokens.push_back(end);
  }

  // Looking past the last token gives End again, so callers need no bounds check of their own.
  const Token& Peek(std::size_t ahead = 0) const {
    std::size_t k = FAt + ahead;
    return k < FTokens.size() ? FTokens[k] : FTokens.back();
  }
  // The reference stays good after FAt moves, because the token list no longer grows once Tokenize
  // is done. On End it does not advance.
  const Token& Take() {
    const Token& t = Peek();
    if (FAt < FTokens.size() - 1) ++FAt;
    return t;
  }
  bool IsKeyword(const Token& t, const char* kw) const { return t.Kind == Tk::Ident && EqualsNoCase(t.Text, kw); }
  bool IsOp(const Token& t, const char* op) const { return t.Kind == Tk::Op && t.Text == op; }
  void Expect(Tk kind, const char* what) {
    if (Peek().Kind != kind) Fail(std::string("esperado ") + what, Peek().Pos);
    Take();
  }

  // ---- checks ----
  NodeP RequireCondition(NodeP n, std::size_t pos) {
    // A Boolean value is wrapped in Truth so that "ATIVO" or "not ATIVO" works without "= true",
    // given a Boolean field ATIVO. A value of another kind is an error.
    if (n->IsCondition()) return n;
    if (n->Category == Cat::Bool) {
      auto t = std::make_unique<Node>(NK::Truth);
      t->Kids.push_back(std::move(n));
      return t;
    }
    Fail("esperada uma condição", pos);
  }
  NodeP RequireValue(NodeP n, std::size_t pos) {
    // Keeps conditions out of arithmetic and comparisons, so "(A = 1) + 2" is refused while
    // parsing.
    if (n->IsCondition()) Fail("esperado um valor, não uma condição", pos);
    return n;
  }

  // A quoted literal compared with a value of a known kind is converted once.
  void ConvertLiteral(Node& lit, Cat other, std::size_t pos) {
    // Only quoted constants are touched; fields, numbers and computed values pass through
    // unchanged.
    if (lit.Kind != NK::Const || lit.Value.Type() != VarType::String) return;
    const std::string text = lit.Value.AsString();
    switch (other) {
      case Cat::Number: {
        Variant v;
        // Against a numeric field '10' becomes the integer 10 here, so rows are compared as
        // numbers; 'abc' is refused before a row is tested.
        if (!TextToNumber(text, v)) Fail("'" + text + "' não é um número válido", pos);
        lit.Value = v;
        lit.Category = Cat::Number;
        break;
      }
      case Cat::Date: {
        TDateTime d;
        if (!TryStrToDateTime(Trim(text), d)) Fail("'" + text + "' não é uma data válida", pos);
        lit.Value = Variant::Date(d);
        lit.Category = Cat::Date;
        break;
      }
      case Cat::Bool: {
        bool b = false;
        // StrToBool raises an error without context; it is replaced by one that shows the filter
        // and the position.
        try {
          b = StrToBool(text);
        } catch (const Exception&) {
          Fail("'" + text + "' não é um valor lógico válido", pos);
        }
        lit.Value = Variant(b);
        lit.Category = Cat::Bool;
        break;
      }
      default: break;
    }
  }

  static bool IsNullLiteral(const Node& n) { return n.Kind == NK::Const && n.Value.IsNull(); }

  // ---- grammar ----
  NodeP ParseOr() {
    // Builds a left-leaning chain of two-child nodes. Without an "or" the operand is returned
    // unchecked, because parentheses also come through here and "(A + 1) * 2" needs a plain value
    // back. Each operand is checked only once an operator needs it as a condition.
    std::size_t pos = Peek().Pos;
    NodeP left = ParseAnd();
    while (IsKeyword(Peek(), "or")) {
      std::size_t rpos = Take().Pos;
      NodeP right = ParseAnd();
      auto n = std::make_unique<Node>(NK::Or);
      n->Kids.push_back(RequireCondition(std::move(left), pos));
      n->Kids.push_back(RequireCondition(std::move(right), rpos));
      left = std::move(n);
    }
    return left;
  }

  NodeP ParseAnd() {
    // Binds tighter than "or": "A = 1 or B = 2 and C = 3" is read as A = 1 or (B = 2 and C = 3).
    std::size_t pos = Peek().Pos;
    NodeP left = ParseNot();
    while (IsKeyword(Peek(), "and")) {
      std::size_t rpos = Take().Pos;
      NodeP right = ParseNot();
      auto n = std::make_unique<Node>(NK::And);
      n->Kids.push_back(RequireCondition(std::move(left), pos));
      n->Kids.push_back(RequireCondition(std::move(right), rpos));
      left = std::move(n);
    }
    return left;
  }

  NodeP ParseNot() {
    // Sits above the predicates, so "not X is null" negates the whole test "X is null". The
    // recursion allows "not not".
    if (IsKeyword(Peek(), "not")) {
      std::size_t pos = Take().Pos;
      auto n = std::make_unique<Node>(NK::Not);
      n->Kids.push_back(RequireCondition(ParseNot(), pos));
      return n;
    }
    return ParsePredicate();
  }

  NodeP ParsePredicate() {
    std::size_t pos = Peek().Pos;
    NodeP left = ParseAdd();
    const Token& t = Peek();
    static const char* const kOps[] = {"=", "<>", "!=", "<", ">", "<=", ">="};
    static const CmpOp kCmp[] = {CmpOp::Eq, CmpOp::Ne, CmpOp::Ne, CmpOp::Lt, CmpOp::Gt, CmpOp::Le, CmpOp::Ge};
    if (t.Kind == Tk::Op) {
      // A predicate takes one comparison at most. In "A < B < C" the second "<" stays unread, and
      // Run reports it.
      for (int k = 0; k < 7; ++k) {
        if (t.Text != kOps[k]) continue;
        std::size_t rpos = Take().Pos;
        // Points an error in the right operand at the operand itself, not at the operator.
        rpos = Peek().Pos;
        NodeP right = RequireValue(ParseAdd(), rpos);
        return MakeComparison(kCmp[k], RequireValue(std::move(left), pos), std::move(right), pos);
      }
      return left;
    }
    if (IsKeyword(t, "is")) {
      Take();
      bool neg = false;
      if (IsKeyword(Peek(), "not")) { Take(); neg = true; }
      if (!IsKeyword(Peek(), "null")) Fail("esperado 'null' depois de 'is'", Peek().Pos);
      Take();
      auto n = std::make_unique<Node>(NK::IsNull);
      n->Negate = neg;
      n->Kids.push_back(RequireValue(std::move(left), pos));
      return n;
    }
    bool neg = false;
    // "not" after a value is taken only when "like", "in" or "between" follows; otherwise it is
    // left unread.
    if (IsKeyword(t, "not") &&
        (IsKeyword(Peek(1), "like") || IsKeyword(Peek(1), "in") || IsKeyword(Peek(1), "between"))) {
      Take();
      neg = true;
    }
    if (IsKeyword(Peek(), "between")) {
      // "X between A and B" is "X >= A and X <= B" (both bounds included; a
      // Null side makes it false); the "and" here belongs to the predicate.
      Take();
      NodeP subject = RequireValue(std::move(left), pos);
      std::size_t lpos = Peek().Pos;
      // The bounds are read with ParseAdd, which stops at "and" and so leaves that word for the
      // check below.
      NodeP low = RequireValue(ParseAdd(), lpos);
      if (!IsKeyword(Peek(), "and")) Fail("esperado 'and' depois do primeiro limite de 'between'", Peek().Pos);
      Take();
      std::size_t hpos = Peek().Pos;
      NodeP high = RequireValue(ParseAdd(), hpos);
      // The subject is moved into the first comparison, so the second needs a copy made
      // beforehand. Each comparison then converts its own literals.
      NodeP copy = Clone(*subject);
      auto n = std::make_unique<Node>(NK::And);
      n->Kids.push_back(MakeComparison(CmpOp::Ge, std::move(subject), std::move(low), lpos));
      n->Kids.push_back(MakeComparison(CmpOp::Le, std::move(copy), std::move(high), hpos));
      if (!neg) return n;
      auto notNode = std::make_unique<Node>(NK::Not);
      notNode->Kids.push_back(std::move(n));
      return notNode;
    }
    if (IsKeyword(Peek(), "like")) {
      Take();
      std::size_t rpos = Peek().Pos;
      NodeP pattern = RequireValue(ParseAdd(), rpos);
      auto n = std::make_unique<Node>(NK::Like);
      n->Negate = neg;
      // A constant pattern is folded once here and then used for every row; a pattern taken from a
      // field or expression is folded again for each row.
      if (pattern->Kind == NK::Const) {
        if (pattern->Value.IsNull()) Fail("'like' com null", rpos);
        n->PatternConst = true;
        n->Pattern = Fold(pattern->Value.AsString());
      }
      n->Kids.push_back(RequireValue(std::move(left), pos));
      n->Kids.push_back(std::move(pattern));
      return n;
    }
    if (IsKeyword(Peek(), "in")) {
      Take();
      auto n = std::make_unique<Node>(NK::In);
      n->Negate = neg;
      NodeP subject = RequireValue(std::move(left), pos);
      // Every quoted item is converted to the kind of the subject, so a numeric field works with
      // in ('1', '2'). The category is saved before the subject is moved away.
      Cat cat = subject->Category;
      n->Kids.push_back(std::move(subject));
      Expect(Tk::LParen, "'(' depois de 'in'");
      while (true) {
        // At least one item is required: "in ()" fails because ')' is not a value, and so does a
        // comma with nothing after it.
        std::size_t ipos = Peek().Pos;
        NodeP item = RequireValue(ParseAdd(), ipos);
        ConvertLiteral(*item, cat, ipos);
        n->Kids.push_back(std::move(item));
        if (Peek().Kind == Tk::Comma) { Take(); continue; }
        break;
      }
      Expect(Tk::RParen, "')' no fim da lista de 'in'");
      return n;
    }
    return left;
  }

  // A deep copy of a parsed value (the subject of "between" is tested twice).
  static NodeP Clone(const Node& n) {
    // Nodes own their children and cannot be copied by assignment, so each member is copied by
    // hand. A member added to Node must be added here too, or the upper bound of "between" would
    // be tested on an incomplete subject.
    auto c = std::make_unique<Node>(n.Kind);
    c->Category = n.Category;
    c->Op = n.Op;
    c->ArithOp = n.ArithOp;
    c->Func = n.Func;
    c->Negate = n.Negate;
    c->Flag = n.Flag;
    c->Field = n.Field;
    c->Value = n.Value;
    c->PatternConst = n.PatternConst;
    c->Pattern = n.Pattern;
    for (const NodeP& k : n.Kids) c->Kids.push_back(Clone(*k));
    return c;
  }

  NodeP MakeComparison(CmpOp op, NodeP left, NodeP right, std::size_t pos) {
    // A comparison with Null is false at evaluation, so a written null needs its own treatment: "A
    // = null" becomes "A is null" and "A <> null" becomes "A is not null".
    if (IsNullLiteral(*left) || IsNullLiteral(*right)) {
      if (op == CmpOp::Eq || op == CmpOp::Ne) {
        auto n = std::make_unique<Node>(NK::IsNull);
        n->Negate = op == CmpOp::Ne;
        n->Kids.push_back(IsNullLiteral(*right) ? std::move(left) : std::move(right));
        return n;
      }
      // An ordering against null, such as "A < null", is settled here as false for every row.
      auto n = std::make_unique<Node>(NK::BoolConst);
      n->Flag = false;
      return n;
    }
    // Each side is offered the kind of the other, so "QTD = '10'" and "'10' = QTD" both compare
    // numbers. Two quoted texts stay texts.
    ConvertLiteral(*right, left->Category, pos);
    ConvertLiteral(*left, right->Category, pos);
    auto n = std::make_unique<Node>(NK::Cmp);
    n->Op = op;
    n->Kids.push_back(std::move(left));
    n->Kids.push_back(std::move(right));
    return n;
  }

  // Groups from the left: 10 - 3 - 2 is (10 - 3) - 2 = 5.
  NodeP ParseAdd() {
    NodeP left = ParseMul();
    while (IsOp(Peek(), "+") || IsOp(Peek(), "-")) {
      const Token& op = Take();
      std::size_t pos = op.Pos;
      char c = op.Text[0];
      NodeP right = ParseMul();
      left = MakeArith(c, std::move(left), std::move(right), pos);
    }
    return left;
  }

  // Binds tighter than ParseAdd, so 2 + 3 * 4 gives 14.
  NodeP ParseMul() {
    NodeP left = ParseUnary();
    while (IsOp(Peek(), "*") || IsOp(Peek(), "/")) {
      const Token& op = Take();
      std::size_t pos = op.Pos;
      char c = op.Text[0];
      NodeP right = ParseUnary();
      left = MakeArith(c, std::move(left), std::move(right), pos);
    }
    return left;
  }

  NodeP MakeArith(char op, NodeP left, NodeP right, std::size_t pos) {
    auto n = std::make_unique<Node>(NK::Arith);
    n->ArithOp = op;
    left = RequireValue(std::move(left), pos);
    right = RequireValue(std::move(right), pos);
    // The result's kind is fixed here so that a literal compared with it converts properly. A date
    // plus or minus a number is a date, so in "DT + 30 > '01/02/2024'" the text becomes a date; a
    // date minus a date is a number of days. With "+", one text operand makes the result text.
    Cat l = left->Category, r = right->Category;
    if (op == '+' && (l == Cat::Text || r == Cat::Text)) n->Category = Cat::Text;
    else if ((op == '+' || op == '-') && l == Cat::Date && r != Cat::Date) n->Category = Cat::Date;
    else if (op == '+' && r == Cat::Date && l != Cat::Date) n->Category = Cat::Date;
    else n->Category = Cat::Number;
    n->Kids.push_back(std::move(left));
    n->Kids.push_back(std::move(right));
    return n;
  }

  NodeP ParseUnary() {
    if (IsOp(Peek(), "-")) {
      std::size_t pos = Take().Pos;
      NodeP inner = RequireValue(ParseUnary(), pos);
      if (inner->Kind == NK::Const && inner->Value.Type() == VarType::Int) {
        // A signed constant is folded into one constant, so -5 costs nothing per row. The
        // subtraction is unsigned because that wraps by definition, where signed overflow would be
        // undefined.
        inner->Value = Variant(static_cast<long long>(0 - static_cast<uint64_t>(inner->Value.AsInt64())));
        return inner;
      }
      if (inner->Kind == NK::Const && inner->Value.Type() == VarType::Float) {
        inner->Value = Variant(-inner->Value.AsFloat());
        return inner;
      }
      auto n = std::make_unique<Node>(NK::Neg);
      // A date with its sign changed is just a number; other kinds keep their category.
      n->Category = inner->Category == Cat::Date ? Cat::Number : inner->Category;
      n->Kids.push_back(std::move(inner));
      return n;
    }
    if (IsOp(Peek(), "+")) {
      Take();
      return ParseUnary();
    }
    return ParsePrimary();
  }

  NodeP ParsePrimary() {
    const Token& t = Peek();
    switch (t.Kind) {
      case Tk::LParen: {
        Take();
        // The parentheses may hold a value or a condition; the caller decides which of the two it
        // accepts.
        NodeP inner = ParseOr();
        Expect(Tk::RParen, "')'");
        return inner;
      }
      case Tk::Number: {
        Take();
        auto n = std::make_unique<Node>(NK::Const);
        n->Category = Cat::Number;
        int64_t i = 0;
        // Whole numbers stay exact integers. One with a decimal point, or too large for 64 bits
        // such as 9223372036854775808, is read as a double.
        auto r = std::from_chars(t.Text.data(), t.Text.data() + t.Text.size(), i);
        if (r.ec == std::errc() && r.ptr == t.Text.data() + t.Text.size()) {
          n->Value = Variant(static_cast<long long>(i));
        } else {
          double d = 0;
          auto rd = std::from_chars(t.Text.data(), t.Text.data() + t.Text.size(), d);
          if (rd.ec != std::errc() || rd.ptr != t.Text.data() + t.Text.size()) Fail("número inválido", t.Pos);
          n->Value = Variant(d);
        }
        return n;
      }
      case Tk::String: {
        Take();
        auto n = std::make_unique<Node>(NK::Const);
        n->Category = Cat::Text;
        n->Value = Variant(t.Text);
        return n;
      }
      case Tk::Name: {
        Take();
        return FieldNode(t.Text, t.Pos);
      }
      case Tk::Ident: {
        // The node keeps its default Null value, which is how IsNullLiteral recognizes it.
        if (IsKeyword(t, "null")) {
          Take();
          auto n = std::make_unique<Node>(NK::Const);
          n->Category = Cat::Null;
          return n;
        }
        static const char* const kReserved[] = {"and", "or", "not", "is", "like", "in", "between"};
        // Catches an operator where a value should stand, as in "A = and"; a field with such a
        // name must be written in brackets.
        for (const char* kw : kReserved)
          if (IsKeyword(t, kw)) Fail("esperado um valor antes de '" + t.Text + "'", t.Pos);
        // A name followed by '(' is always a function call, even if a field has the same name.
        if (Peek(1).Kind == Tk::LParen) return FunctionNode();
        int field = FindField(t.Text);
        // A field named TRUE or FALSE takes precedence over the constant.
        if (field < 0 && (IsKeyword(t, "true") || IsKeyword(t, "false"))) {
          Take();
          auto n = std::make_unique<Node>(NK::Const);
          n->Category = Cat::Bool;
          n->Value = Variant(IsKeyword(t, "true"));
          return n;
        }
        Take();
        return FieldNode(t.Text, t.Pos);
      }
      // The text ended too early, so there is no useful position to show.
      case Tk::End: Fail("expressão incompleta", std::string::npos);
      default: Fail("esperado um valor em vez de '" + t.Text + "'", t.Pos);
    }
  }

  int FindField(const std::string& name) const {
    // Ignores case; if two fields differ only in case, the first in the list wins.
    for (std::size_t i = 0; i < FFields.size(); ++i)
      if (SameText(FFields[i].Name, name)) return int(i);
    return -1;
  }

  NodeP FieldNode(const std::string& name, std::size_t pos) {
    // Blanks just inside the brackets are dropped, so [ NOME ] finds NOME.
    int f = FindField(Trim(name));
    if (f < 0) Fail("campo '" + name + "' não encontrado", pos);
    auto n = std::make_unique<Node>(NK::Field);
    n->Field = f;
    n->Category = CategoryOf(FFields[std::size_t(f)].Type);
    return n;
  }

  NodeP FunctionNode() {
    const Token& name = Take();
    struct Def { const char* Name; Fn Func; int MinArgs, MaxArgs; Cat Result; };
    // Each row gives the name, the argument limits and the kind of the result. A new function
    // needs a row here and a case in ValueOf.
    static const Def kDefs[] = {
        {"upper", Fn::Upper, 1, 1, Cat::Text},         {"lower", Fn::Lower, 1, 1, Cat::Text},
        {"trim", Fn::Trim, 1, 1, Cat::Text},           {"trimleft", Fn::TrimLeft, 1, 1, Cat::Text},
        {"trimright", Fn::TrimRight, 1, 1, Cat::Text}, {"substring", Fn::Substring, 2, 3, Cat::Text},
        {"year", Fn::Year, 1, 1, Cat::Number},         {"month", Fn::Month, 1, 1, Cat::Number},
        {"day", Fn::Day, 1, 1, Cat::Number}};
    const Def* def = nullptr;
    for (const Def& d : kDefs)
      if (EqualsNoCase(name.Text, d.Name)) def = &d;
    if (!def) Fail("função '" + name.Text + "' desconhecida", name.Pos);
    Expect(Tk::LParen, "'('");
    auto n = std::make_unique<Node>(NK::Func);
    n->Func = def->Func;
    n->Category = def->Result;
    if (Peek().Kind != Tk::RParen) {
      while (true) {
        std::size_t apos = Peek().Pos;
        n->Kids.push_back(RequireValue(ParseOr(), apos));
        if (Peek().Kind == Tk::Comma) { Take(); continue; }
        break;
      }
    }
    Expect(Tk::RParen, "')' no fim dos argumentos");
    // ValueOf reads its arguments by index without checking how many there are, so this check is
    // what keeps those reads in bounds.
    int count = int(n->Kids.size());
    if (count < def->MinArgs || count > def->MaxArgs)
      Fail("número de argumentos errado para '" + name.Text + "'", name.Pos);
    return n;
  }
};

// ---------------------------------------------------------------------------
// evaluation
// ---------------------------------------------------------------------------

bool Evaluate(const Node& n, const Variant* row);

// Fills out only when it returns true. A date counts as its day number and a text must convert as
// a whole; Null and arrays have no number.
bool NumberOf(const Variant& v, double& out) {
  switch (v.Type()) {
    case VarType::Int: case VarType::Float: case VarType::Bool: case VarType::Date:
      out = v.AsFloat();
      return true;
    case VarType::String: return TryStrToFloat(v.BlobBytes(), out);
    default: return false;
  }
}

// Numbers are taken as day numbers. Unlike NumberOf, it refuses a Boolean.
bool DateOfValue(const Variant& v, TDateTime& out) {
  switch (v.Type()) {
    case VarType::Int: case VarType::Float: case VarType::Date:
      out = v.AsFloat();
      return true;
    case VarType::String: return TryStrToDateTime(Trim(v.BlobBytes()), out);
    default: return false;
  }
}

// Returns a reference to avoid copying field values and constants: it points into the row, into
// the tree or at tmp. The result is therefore good only while tmp lives, and two operands in use
// together need a tmp each, or the second would overwrite the first.
const Variant& ValueOf(const Node& n, const Variant* row, Variant& tmp) {
  switch (n.Kind) {
    case NK::Field: return row[n.Field];
    case NK::Const: return n.Value;
    case NK::Neg: {
      Variant t;
      const Variant& v = ValueOf(*n.Kids[0], row, t);
      double d;
      // INT64_MIN has no positive counterpart in 64 bits, so it is negated as a double.
      if (v.Type() == VarType::Int && v.AsInt64() != INT64_MIN) tmp = Variant(static_cast<long long>(-v.AsInt64()));
      else if (NumberOf(v, d)) tmp = Variant(-d);
      else tmp = Variant();
      return tmp;
    }
    case NK::Arith: {
      Variant ta, tb;
      const Variant& a = ValueOf(*n.Kids[0], row, ta);
      const Variant& b = ValueOf(*n.Kids[1], row, tb);
      // Starts as Null, so each early return below means "no value".
      tmp = Variant();
      if (a.IsNull() || b.IsNull()) return tmp;
      VarType x = a.Type(), y = b.Type();
      // "+" joins texts; a text that holds a number otherwise takes part as that number.
      if (n.ArithOp == '+' && (n.Category == Cat::Text || (x == VarType::String && y == VarType::String))) {
        // With a text field COD holding "10", COD + 5 gives "105", while COD * 5 goes on below and
        // gives 50.
        tmp = Variant(a.AsString() + b.AsString());
        return tmp;
      }
      // Integers stay exact for +, - and *; on overflow they fall through to the double
      // calculation. Division always uses doubles, so 7 / 2 is 3.5.
      if (x == VarType::Int && y == VarType::Int && n.ArithOp != '/') {
        int64_t p = a.AsInt64(), q = b.AsInt64(), r = 0;
        bool overflow = n.ArithOp == '+' ? __builtin_add_overflow(p, q, &r)
                      : n.ArithOp == '-' ? __builtin_sub_overflow(p, q, &r)
                                         : __builtin_mul_overflow(p, q, &r);
        if (!overflow) {
          tmp = Variant(static_cast<long long>(r));
          return tmp;
        }
      }
      double p, q;
      if (!NumberOf(a, p) || !NumberOf(b, q)) return tmp;
      double r = 0;
      switch (n.ArithOp) {
        case '+': r = p + q; break;
        case '-': r = p - q; break;
        case '*': r = p * q; break;
        default:
          // Division by zero gives Null and no error, so a comparison with it is false for that
          // row and the scan goes on.
          if (q == 0) return tmp;
          r = p / q;
      }
      // An infinite or undefined result also becomes Null.
      if (!std::isfinite(r)) return tmp;
      // Only a date combined with a non-date gives a date. Two dates 30 days apart subtract to the
      // plain number 30.
      bool date = (n.ArithOp == '+' || n.ArithOp == '-') &&
                  ((x == VarType::Date) != (y == VarType::Date));
      tmp = date ? Variant::Date(r) : Variant(r);
      return tmp;
    }
    case NK::Func: {
      Variant ta;
      const Variant& a = ValueOf(*n.Kids[0], row, ta);
      tmp = Variant();
      // A Null first argument makes the result Null for every function.
      if (a.IsNull() || a.IsArray()) return tmp;
      switch (n.Func) {
        case Fn::Upper: tmp = Variant(AnsiUpperCase(a.AsString())); break;
        case Fn::Lower: tmp = Variant(AnsiLowerCase(a.AsString())); break;
        case Fn::Trim: tmp = Variant(Trim(a.AsString())); break;
        case Fn::TrimLeft: tmp = Variant(TrimLeft(a.AsString())); break;
        case Fn::TrimRight: tmp = Variant(TrimRight(a.AsString())); break;
        case Fn::Substring: {
          Variant tb, tc;
          const Variant& start = ValueOf(*n.Kids[1], row, tb);
          // Without a count, the default is large enough to reach the end of the text.
          double s = 0, c = 1e9;
          if (!NumberOf(start, s)) return tmp;
          if (n.Kids.size() > 2) {
            const Variant& count = ValueOf(*n.Kids[2], row, tc);
            if (!NumberOf(count, c)) return tmp;
          }
          // Both numbers are brought within one thousand million before the casts, since
          // converting a double outside the range of int is undefined.
          s = std::max(-1e9, std::min(s, 1e9));
          c = std::max(0.0, std::min(c, 1e9));
          tmp = Variant(Copy(a.AsString(), int(s), int(c)));
          break;
        }
        case Fn::Year: case Fn::Month: case Fn::Day: {
          TDateTime d;
          if (!DateOfValue(a, d)) return tmp;
          // A day number the date functions refuse gives Null, so one bad row does not stop the
          // filter.
          try {
            int part = n.Func == Fn::Year ? YearOf(d) : n.Func == Fn::Month ? MonthOf(d) : DayOf(d);
            tmp = Variant(part);
          } catch (const Exception&) {
            tmp = Variant();
          }
          break;
        }
      }
      return tmp;
    }
    default:
      // A condition used as a value (rejected by the parser).
      tmp = Variant(Evaluate(n, row));
      return tmp;
  }
}

bool Evaluate(const Node& n, const Variant* row) {
  switch (n.Kind) {
    // The right side is skipped when the left already decides, and "and" does the same.
    case NK::Or: return Evaluate(*n.Kids[0], row) || Evaluate(*n.Kids[1], row);
    case NK::And: return Evaluate(*n.Kids[0], row) && Evaluate(*n.Kids[1], row);
    // Conditions are only true or false, with no third state. A row where A is Null gives false
    // for "A = 1", so it passes "not A = 1", though it does not pass "A <> 1".
    case NK::Not: return !Evaluate(*n.Kids[0], row);
    case NK::BoolConst: return n.Flag;
    case NK::Cmp: {
      Variant ta, tb;
      const Variant& a = ValueOf(*n.Kids[0], row, ta);
      const Variant& b = ValueOf(*n.Kids[1], row, tb);
      // A Null on either side fails every operator, "<>" included; only "is null" finds such rows.
      if (a.IsNull() || b.IsNull()) return false;
      int c = Variant::Compare(a, b);
      switch (n.Op) {
        case CmpOp::Eq: return c == 0;
        case CmpOp::Ne: return c != 0;
        case CmpOp::Lt: return c < 0;
        case CmpOp::Gt: return c > 0;
        case CmpOp::Le: return c <= 0;
        case CmpOp::Ge: return c >= 0;
      }
      return false;
    }
    case NK::IsNull: {
      Variant t;
      bool isNull = ValueOf(*n.Kids[0], row, t).IsNull();
      return n.Negate ? !isNull : isNull;
    }
    case NK::Like: {
      Variant ta, tb;
      const Variant& a = ValueOf(*n.Kids[0], row, ta);
      // Checked before Negate, so a Null text passes neither "like" nor "not like".
      if (a.IsNull() || a.IsArray()) return false;
      bool match;
      if (n.PatternConst) {
        match = LikeFolded(Fold(a.AsString()), n.Pattern);
      } else {
        const Variant& p = ValueOf(*n.Kids[1], row, tb);
        if (p.IsNull() || p.IsArray()) return false;
        match = LikeFolded(Fold(a.AsString()), Fold(p.AsString()));
      }
      return n.Negate ? !match : match;
    }
    case NK::In: {
      Variant ta;
      const Variant& a = ValueOf(*n.Kids[0], row, ta);
      if (a.IsNull()) return false;
      bool found = false;
      // Stops at the first equal item and passes over Null items: with A = 2, "A not in (1, null)"
      // is true.
      for (std::size_t i = 1; i < n.Kids.size() && !found; ++i) {
        Variant tb;
        const Variant& b = ValueOf(*n.Kids[i], row, tb);
        found = !b.IsNull() && Variant::Compare(a, b) == 0;
      }
      return n.Negate ? !found : found;
    }
    case NK::Truth: {
      Variant t;
      const Variant& v = ValueOf(*n.Kids[0], row, t);
      if (v.IsNull()) return false;
      // A value that arrives as text is read as a Boolean; one that does not convert counts as
      // false.
      if (v.Type() == VarType::String) {
        try {
          return StrToBool(v.BlobBytes());
        } catch (const Exception&) {
          return false;
        }
      }
      double d;
      // Other values are true when their number is not zero.
      return NumberOf(v, d) && d != 0;
    }
    default: return false;
  }
}

// Uses the same limit as the lexer for what counts as blank, so text of spaces, tabs and line
// breaks is no filter at all.
bool IsBlankText(const std::string& s) {
  for (unsigned char c : s)
    if (c > ' ') return false;
  return true;
}

}  // namespace

TFilterExpression::TFilterExpression(const std::string& text, const std::vector<FieldInfo>& fields)
    : FText(text) {
  // Blank text leaves the tree empty, and Matches then accepts every row.
  if (IsBlankText(text)) return;
  // The parser lives only for this call. The nodes hold field indexes and their own copies of
  // constants, so the caller's field list is not needed afterwards.
  Parser parser(FText, fields);
  FRoot = parser.Run();
}

// Stands here because destroying the tree needs the full definition of Node, which only this
// source has.
TFilterExpression::~TFilterExpression() = default;

// The row must hold its values in the order of the fields given to the constructor. Nothing in the
// tree changes, so the same expression can test any number of rows.
bool TFilterExpression::Matches(const Variant* row) const {
  if (!FRoot) return true;
  return Evaluate(*FRoot, row);
}

}  // namespace nrw
