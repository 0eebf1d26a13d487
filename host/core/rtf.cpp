// The rich-text reader: one pass over the document with a stack of group
// states. See rtf.h for what it understands.
#include "host/core/rtf.h"

#include "host/core/utf8.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <set>

namespace nrw {

namespace {

// Gives -1 for anything that is not a hexadecimal digit, so ControlAt can tell a bad digit from
// the digit 0.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Destinations whose content is not text of the document.
bool SkippedDestination(const std::string& w) {
  // Word looks a name up here only when it is the first thing after "{"; anywhere else the same
  // word is ignored. "fldrslt" is absent on purpose of the lookup: the visible result of a field
  // has to be read, while "fldinst" is dropped.
  static const std::set<std::string> kSkip = {
      "fonttbl",   "colortbl", "stylesheet", "info",       "pict",      "object",   "header",
      "headerl",   "headerr",  "headerf",    "footer",     "footerl",   "footerr",  "footerf",
      "footnote",  "fldinst",  "listtable",  "listoverridetable",       "revtbl",   "rsidtbl",
      "generator", "xmlnstbl", "themedata",  "colorschememapping",      "latentstyles",
      "datastore", "filetbl",  "pgdsctbl",   "nonshppict", "shp"};
  return kSkip.count(w) > 0;
}

// Paragraph properties are part of the group state, so "{" copies them and "}" brings the old ones
// back. "\pard" resets them by assigning a default-built value, which means a new field needs a
// default here.
struct TParaProps {
  TRichAlign Alignment = raLeft;
  int LeftIndent = 0, RightIndent = 0, FirstIndent = 0;
  bool InTable = false;
};

// What a group inherits from the one around it. Because Skip is copied as well, groups nested in a
// skipped destination are skipped too, and reading resumes when the outer one is popped.
struct TGroupState {
  TRichStyle Style;
  TParaProps Para;
  bool Skip = false;
  int Uc = 1;
};

// One object reads one text: Read moves the finished document out, so it is called once. Text
// gathers in Para, finished table paragraphs in CellParas, finished cells in Cells, and FlushRow
// turns those into a row of Doc.
class TReader {
public:
  // Keeps a reference to the text, not a copy, so the text must outlive the reader.
  explicit TReader(const std::string& text) : S(text) {}

  TRichDocument Read() {
    // The base state lies under every group, so Cur() has something to return even for text
    // outside any brace.
    Stack.push_back(TGroupState{});
    std::size_t i = 0;
    const std::size_t n = S.size();
    // The "{\rtf" opening group is an ordinary group.
    while (i < n) {
      const char c = S[i];
      if (c == '{') {
        Stack.push_back(Stack.back());
        FirstInGroup = true;
        ++i;
        continue;
      }
      if (c == '}') {
        // A "}" too many is ignored: the base state is never popped, otherwise Cur() would read an
        // empty vector.
        if (Stack.size() > 1) Stack.pop_back();
        FirstInGroup = false;
        ++i;
        continue;
      }
      if (c == '\\') {
        // The flag is cleared only after the call, since Word needs it to know whether the control
        // word opens the group.
        i = ControlAt(i);
        FirstInGroup = false;
        continue;
      }
      FirstInGroup = false;
      if (c == '\r' || c == '\n') {
        ++i;
        continue;
      }
      // Plain bytes: UTF-8 sequences pass through; a byte above 0x7F that is
      // no valid sequence is read as code page 1252.
      const unsigned char b = static_cast<unsigned char>(c);
      if (b < 0x80) {
        // A raw tab becomes a blank, and other control bytes are dropped. The "\t" that marks a
        // real tab in a run comes from the "\tab" word alone.
        if (b >= 0x20 || b == '\t') Char(b == '\t' ? ' ' : b);
        ++i;
        continue;
      }
      std::size_t len = Utf8Len(i);
      if (len > 0) {
        // A whole UTF-8 sequence counts as one fallback character, however many bytes it has, as a
        // single byte does in Char.
        if (!Cur().Skip && SkipCount == 0) AddText(S.substr(i, len));
        else if (SkipCount > 0) --SkipCount;
        i += len;
      } else {
        Char(Cp1252(b));
        ++i;
      }
    }
    // The order matters: a last paragraph without its mark may belong to a cell, so it must reach
    // CellParas before FlushRow closes the row.
    EndParagraph(false);
    FlushRow();
    return std::move(Doc);
  }

private:
  TGroupState& Cur() { return Stack.back(); }

  // Length of the UTF-8 sequence at i, or 0 when the lead byte, the continuation bytes or the room
  // left do not fit. The bytes C3 A7 give 2 and pass through; a lone E7 before an "a" gives 0 and
  // is read as code page 1252.
  std::size_t Utf8Len(std::size_t i) const {
    const unsigned char b = static_cast<unsigned char>(S[i]);
    std::size_t len = b >= 0xF0 && b < 0xF8 ? 4 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xC0 && b < 0xE0 ? 2 : 0;
    if (len == 0 || i + len > S.size()) return 0;
    for (std::size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(S[i + k]) & 0xC0) != 0x80) return 0;
    return len;
  }

  // One character of text (a code point), unless skipped.
  void Char(uint32_t cp) {
    // Fallback characters are counted before the Skip test, so the count also runs down inside a
    // skipped group.
    if (SkipCount > 0) {
      --SkipCount;
      return;
    }
    if (Cur().Skip) return;
    std::string u;
    AppendCodePoint(u, cp);
    AddText(u);
  }

  // All visible text ends here. The paragraph takes the properties in force at its latest text,
  // which matters when the document ends without a paragraph mark. Text in the same style as the
  // last run is joined to it, so a run ends only where the style changes.
  void AddText(const std::string& u) {
    if (Cur().Skip || Cur().Style.Hidden) return;
    Para.Alignment = Cur().Para.Alignment;
    Para.LeftIndent = Cur().Para.LeftIndent;
    Para.RightIndent = Cur().Para.RightIndent;
    Para.FirstIndent = Cur().Para.FirstIndent;
    // Once some text was in a table the whole paragraph is, even if a group closes and takes
    // "\intbl" with it before the mark.
    ParaInTable = ParaInTable || Cur().Para.InTable;
    if (!Para.Runs.empty() && Para.Runs.back().Style == Cur().Style) Para.Runs.back().Text += u;
    else Para.Runs.push_back(TRichRun{u, Cur().Style});
  }

  // Reads the control word or symbol at S[i] == '\\'; returns the position after it.
  std::size_t ControlAt(std::size_t i) {
    const std::size_t n = S.size();
    if (i + 1 >= n) return n;
    const char c = S[i + 1];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      // Control symbols.
      switch (c) {
        case '\\': case '{': case '}': Char(uint32_t(c)); return i + 2;
        case '~': Char(' '); return i + 2;
        case '_': Char('-'); return i + 2;
        case '-': return i + 2;
        case '*':
          // "{\*\dest ...}": an optional destination, skipped whole.
          Cur().Skip = true;
          return i + 2;
        case '\'': {
          int hi = i + 2 < n ? HexValue(S[i + 2]) : -1;
          int lo = i + 3 < n ? HexValue(S[i + 3]) : -1;
          // With bad digits only the "\'" is dropped; what follows is then read as ordinary text.
          if (hi < 0 || lo < 0) return std::min(n, i + 2);
          // For example "\'e7" gives 14 * 16 + 7 = 231, the byte E7, which is "ç" in code page
          // 1252.
          Char(Cp1252(static_cast<unsigned char>(hi * 16 + lo)));
          return i + 4;
        }
        case '\r': case '\n':
          // A backslash before a line break is a paragraph mark.
          if (!Cur().Skip) EndParagraph(true);
          // For "\r\n" only the "\r" is consumed here; Read then drops the "\n" as a raw line
          // break, so one paragraph ends and not two.
          return i + 2;
        default: return i + 2;
      }
    }
    std::size_t j = i + 1;
    while (j < n && std::isalpha(static_cast<unsigned char>(S[j]))) ++j;
    std::string word = S.substr(i + 1, j - i - 1);
    bool hasParam = false;
    long param = 0;
    std::size_t k = j;
    if (k < n && (S[k] == '-' || std::isdigit(static_cast<unsigned char>(S[k])))) {
      std::size_t d = k + (S[k] == '-' ? 1 : 0);
      // The sign counts only when a digit follows it; otherwise k stays at the "-", which is read
      // as text. "\li-360" gives the word "li" and the parameter -360.
      std::size_t e = d;
      while (e < n && e - d < 10 && std::isdigit(static_cast<unsigned char>(S[e]))) ++e;
      if (e > d) {
        hasParam = true;
        param = std::strtol(S.substr(d, e - d).c_str(), nullptr, 10);
        if (S[k] == '-') param = -param;
        while (e < n && std::isdigit(static_cast<unsigned char>(S[e]))) ++e;  // absurdly long numbers
        k = e;
      }
    }
    // A single blank ends the word and is swallowed; a second one is text.
    if (k < n && S[k] == ' ') ++k;
    // Handled before Word because the data may hold braces and backslashes, which would upset the
    // group stack if they were read as text.
    if (word == "bin") {
      // Binary data: skipped byte for byte.
      return hasParam && param > 0 ? std::min(n, k + std::size_t(param)) : k;
    }
    Word(word, hasParam, param);
    return k;
  }

  void Word(const std::string& w, bool hasParam, long param) {
    TGroupState& g = Cur();
    const bool first = FirstInGroup;
    if (first && SkippedDestination(w)) {
      g.Skip = true;
      return;
    }
    if (w == "uc") {
      g.Uc = hasParam && param >= 0 ? int(param) : 1;
      return;
    }
    if (w == "u") {
      if (!hasParam) return;
      // Negative values count back from 65536, so -1 becomes 65535.
      long v = param < 0 ? param + 65536 : param;
      uint32_t cp = uint32_t(v) & 0xFFFF;
      if (cp >= 0xD800 && cp < 0xDC00) {
        HighSurrogate = cp;
      } else if (cp >= 0xDC00 && cp < 0xE000) {
        // The pair D83D, DE00 gives 10000 + (3D << 10) + 200 = 1F600 in hexadecimal. A low half
        // without a high half before it is dropped.
        if (HighSurrogate) Char(0x10000 + ((HighSurrogate - 0xD800) << 10) + (cp - 0xDC00));
        HighSurrogate = 0;
      } else {
        HighSurrogate = 0;
        Char(cp);
      }
      // Set after Char, which would otherwise count this very character as fallback text and drop
      // it.
      SkipCount = g.Uc;
      return;
    }
    // A control word in the fallback text of \u counts as one character.
    if (SkipCount > 0) {
      --SkipCount;
      return;
    }
    if (g.Skip) return;
    const bool on = !hasParam || param != 0;
    if (w == "par" || w == "sect" || w == "page") EndParagraph(true);
    else if (w == "line") AddText("\n");
    else if (w == "tab") AddText("\t");
    else if (w == "emdash") Char(0x2014);
    else if (w == "endash") Char(0x2013);
    else if (w == "bullet") Char(0x2022);
    else if (w == "lquote") Char(0x2018);
    else if (w == "rquote") Char(0x2019);
    else if (w == "ldblquote") Char(0x201C);
    else if (w == "rdblquote") Char(0x201D);
    else if (w == "b") g.Style.Bold = on;
    else if (w == "i") g.Style.Italic = on;
    else if (w == "ul" || w == "uld" || w == "uldb" || w == "uldash" || w == "ulw" || w == "ulth" || w == "ulwave")
      g.Style.Underline = on;
    else if (w == "ulnone") g.Style.Underline = false;
    else if (w == "v") g.Style.Hidden = on;
    else if (w == "plain") g.Style = TRichStyle{};
    else if (w == "fs") g.Style.FontSize = hasParam && param > 0 && param <= 2000 ? int(param) : 0;
    else if (w == "pard") g.Para = TParaProps{};
    else if (w == "ql") g.Para.Alignment = raLeft;
    else if (w == "qc") g.Para.Alignment = raCenter;
    else if (w == "qr") g.Para.Alignment = raRight;
    else if (w == "qj") g.Para.Alignment = raJustify;
    else if (w == "li") g.Para.LeftIndent = Clamp(param);
    else if (w == "ri") g.Para.RightIndent = Clamp(param);
    else if (w == "fi") g.Para.FirstIndent = Clamp(param);
    else if (w == "intbl") g.Para.InTable = true;
    else if (w == "trowd") RowEdges.clear(), RowHeader = false;
    else if (w == "trhdr") RowHeader = true;
    else if (w == "cellx") RowEdges.push_back(Clamp(param));
    else if (w == "cell") EndCell();
    else if (w == "row") EndRow();
  }

  // Bounds the value before it is narrowed from long to int. A word without a parameter arrives as
  // 0.
  static int Clamp(long v) { return int(std::max(-100000L, std::min(100000L, v))); }

  // Ends the paragraph being read. `mark`: ended by a paragraph mark (an
  // empty paragraph then counts); at the end of the document only one with
  // text does.
  void EndParagraph(bool mark) {
    Para.MarkStyle = Cur().Style;
    const bool inTable = ParaInTable || Cur().Para.InTable;
    if (!mark && Para.Runs.empty()) {
      ParaInTable = false;
      return;
    }
    // A paragraph takes the paragraph properties in force at its mark.
    if (mark || Para.Runs.empty()) {
      Para.Alignment = Cur().Para.Alignment;
      Para.LeftIndent = Cur().Para.LeftIndent;
      Para.RightIndent = Cur().Para.RightIndent;
      Para.FirstIndent = Cur().Para.FirstIndent;
    }
    if (inTable) {
      // Held back until "\cell" or the end of the row gathers the paragraphs into a cell.
      CellParas.push_back(std::move(Para));
    } else {
      // The first paragraph outside the table closes a row still open, so the row keeps its place
      // before it in the document.
      FlushRow();
      Doc.Paragraphs.push_back(std::move(Para));
    }
    Para = TRichParagraph{};
    ParaInTable = false;
  }

  // Adds a cell even when nothing was read for it: Cells and RowEdges are matched by position, and
  // a missing empty cell would shift every cell after it.
  void EndCell() {
    if (!Para.Runs.empty()) {
      Para.MarkStyle = Cur().Style;
      CellParas.push_back(std::move(Para));
    }
    Para = TRichParagraph{};
    ParaInTable = false;
    TRichCell cell;
    cell.Paragraphs = std::move(CellParas);
    CellParas.clear();
    Cells.push_back(std::move(cell));
  }

  void EndRow() {
    // Content left after the last "\cell" becomes one more cell instead of leaking into the next
    // row.
    if (!Para.Runs.empty() || !CellParas.empty()) EndCell();
    FlushRow();
  }

  // Closes a row being read: its cells become one paragraph of kind row,
  // their right edges taken from the latest row definition.
  void FlushRow() {
    // Also reached before an ordinary paragraph and at the end of the document, where paragraphs
    // may wait without a "\cell". Without any cell it adds nothing.
    if (!CellParas.empty()) {
      TRichCell cell;
      cell.Paragraphs = std::move(CellParas);
      CellParas.clear();
      Cells.push_back(std::move(cell));
    }
    if (Cells.empty()) return;
    TRichParagraph row;
    row.Row = true;
    row.HeaderRow = RowHeader;
    row.MarkStyle = Cur().Style;
    // Cells beyond the known edges get 0, "not given". The edges are not cleared here, so a
    // following row without its own "\trowd" uses them again.
    for (std::size_t c = 0; c < Cells.size(); ++c) Cells[c].Right = c < RowEdges.size() ? RowEdges[c] : 0;
    row.Cells = std::move(Cells);
    Cells.clear();
    Doc.Paragraphs.push_back(std::move(row));
  }

  const std::string& S;
  std::vector<TGroupState> Stack;
  bool FirstInGroup = false;
  int SkipCount = 0;                  // fallback characters of \u still to skip
  uint32_t HighSurrogate = 0;
  TRichDocument Doc;
  TRichParagraph Para;
  bool ParaInTable = false;
  std::vector<TRichParagraph> CellParas;
  std::vector<TRichCell> Cells;
  std::vector<int> RowEdges;
  bool RowHeader = false;             // the row being defined is marked "\trhdr"
};

}  // namespace

bool IsRichText(const std::string& text) {
  std::size_t i = text.find_first_not_of(" \t\r\n");
  return i != std::string::npos && text.compare(i, 5, "{\\rtf") == 0;
}

// In plain text "a\n\nb\n" gives three paragraphs, "a", an empty one and "b". An empty text gives
// a document without paragraphs.
TRichDocument ParseRichText(const std::string& text) {
  if (IsRichText(text)) return TReader(text).Read();
  TRichDocument doc;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(start, nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A text ending with a line break has no empty paragraph after it.
    if (!(nl == text.size() && line.empty() && start > 0)) {
      TRichParagraph p;
      if (!line.empty()) p.Runs.push_back(TRichRun{line, TRichStyle{}});
      if (!line.empty() || !text.empty()) doc.Paragraphs.push_back(std::move(p));
    }
    start = nl + 1;
  }
  return doc;
}

// A row calls this method again for the paragraphs of its cells. Hidden text does not appear,
// since the reader never stored it in a run.
std::string TRichParagraph::PlainText() const {
  std::string out;
  if (Row) {
    for (std::size_t c = 0; c < Cells.size(); ++c) {
      if (c) out += '\t';
      for (std::size_t p = 0; p < Cells[c].Paragraphs.size(); ++p) {
        if (p) out += ' ';
        out += Cells[c].Paragraphs[p].PlainText();
      }
    }
    return out;
  }
  for (const TRichRun& r : Runs) out += r.Text;
  return out;
}

std::string RichDocumentText(const TRichDocument& doc) {
  std::string out;
  for (std::size_t i = 0; i < doc.Paragraphs.size(); ++i) {
    if (i) out += '\n';
    out += doc.Paragraphs[i].PlainText();
  }
  return out;
}

}  // namespace nrw

std::string Nutilrtf::RTFToTXT(const std::string& rtf) {
  return nrw::RichDocumentText(nrw::ParseRichText(rtf));
}
