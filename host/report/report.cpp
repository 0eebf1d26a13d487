// The report engine: sections, named objects, pagination and the print log.
//
// Page geometry. Report units are pixels at 96 dpi; section tops are measured
// from the top of the printable area (page height minus the top and bottom
// margins). When the definition has a section 50 it is the page footer: its
// height is kept free at the bottom of every page and it is printed there
// when the page closes. The body of a page is what lies between the page
// header (section 1, printed at every new page) and that footer.
//
// Printing a section (RepPrintSection):
//   1. OnBeforeSection(n);
//   2. a section absent from the definition or not Visible prints nothing
//      (its events still fire, and it never opens a page);
//   3. a new page starts when no page is open, a page end is pending, or n
//      does not fit under what the page already holds. A page that holds only
//      its header takes the section anyway, so a section taller than a page
//      is placed (and overflows) instead of looping on new pages;
//   4. n's objects are resolved with the current values and added to the page;
//      a section whose texts run to more lines than their boxes hold (word
//      wrap, memo lines) grows to hold them and the objects under such a
//      text move down with it (see HeightWithText), the fit test of step 3
//      included;
//   4a. a section holding a rich memo (TnpqRichMemo) that is taller than the
//      room left is not moved whole: it starts on this page when its first
//      line fits, and is cut at the bottom of its last line that fits (a line
//      of no other rich memo of the section cut through, a table row kept
//      whole and a table's heading with its first row); the rest goes on
//      the next page after its header, as often as needed (PlaceSplit), a
//      table cut through starting again with its heading row. Its
//      before- and after-section events fire once, around all the pieces;
//   5. OnAfterSection(n).
// Section 1's height is PageHeaderHeight (SetPageHeaderHeight changes the
// section's height, so GetSections(1)->Height is the same value; a change made
// in the before-section event for 1 applies to the header being printed).
// Sections printed by the header's or footer's own events never break the
// page: they belong to the header or footer being printed.
//
// Page ends. SetCSLIsPageEnd(True) closes the current page at once: section
// 50 (when defined) is printed at the bottom with its before- and
// after-section events, then OnAfterPage fires, all with the values of that
// moment; the page-end flag stays set until the next printed section opens a
// new page. A page closed because a section did not fit, or by FinishPage or
// Finish, closes the same way. SetCSLIsPageEnd(False) only clears the flag: a
// page that was closed stays closed.
//
// Page numbers. Each new page gets PageNo + 1; SetPageNo(n) makes the next
// page n + 1. "[PageNo]" in a caption shows the number of the page the object
// is printed on (a footer printed after SetPageNo(0) still shows its own page).
//
// Texts of labels and memos, in this order:
//   - memo lines (TnpqLabel::Lines) set while running, joined with "\n";
//   - a caption set while running (SetNativeObjCaption, or Caption assigned
//     through LabelByName) is printed as given, even on a field label;
//   - a label with a Field the main query has shows the current row's value,
//     formatted with Mask (FormatFloat for numeric fields, FormatDateTime for
//     dates; no mask: the field's own text; Null: empty);
//   - otherwise the definition's caption is a template: "[Name]" is the
//     parameter or layout variable Name (case-insensitive), "[Step_1.Field]"
//     the main query's field, "[PageNo]" the page number, "[Date]" the
//     parameter "pDataEmissao" when it is not blank, else the application's
//     emission date "gDataEmissao" (nrw --date; deterministic output for tests
//     and reprints), else today as dd/mm/yyyy. Unknown names give "".
//     Only the definition's text is scanned for tokens, never the values put
//     into it nor texts set while running, so user data with brackets prints
//     unchanged.
//   With WordWrap the text is broken into lines that fit the object's width
//   in its font and in the text output's columns (see WrapText).
//
// Recursion. Handlers may print sections from their events; a chain of more
// than 64 nested section prints (a handler that keeps printing itself or
// keeps ending pages) raises an Exception instead of exhausting the stack.
#include "host/report/report.h"

#include <array>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "host/core/exception.h"
#include "host/core/interrupcao.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/output/fontmetrics.h"
#include "host/report/richtext.h"

namespace nrw {

bool ModoRich = false;

namespace {

constexpr int kMaxSectionDepth = 64;

TPrintFont ToPrintFont(const TnpqFont& f) {
  TPrintFont p;
  if (!f.Name.empty()) p.Name = f.Name;
  p.Size = f.Size;
  p.Bold = f.Style & fsBold;
  p.Italic = f.Style & fsItalic;
  p.Underline = f.Style & fsUnderline;
  p.Color = f.Color;
  return p;
}

TnpqFont ToNpqFont(const TPrintFont& p) {
  TnpqFont f;
  f.Name = p.Name;
  f.Size = p.Size;
  f.Style = (p.Bold ? fsBold : 0) | (p.Italic ? fsItalic : 0) | (p.Underline ? fsUnderline : 0);
  f.Color = p.Color;
  return f;
}

// Byte length of the UTF-8 sequence starting with c (1 for stray bytes).
std::size_t Utf8SeqLen(unsigned char c) {
  if (c >= 0xF0 && c < 0xF8) return 4;
  if (c >= 0xE0) return c < 0xF0 ? 3 : 1;
  if (c >= 0xC0) return 2;
  return 1;
}

// Byte offsets of the ends of the first 1, 2, ... code points of s.
std::vector<std::size_t> Utf8Ends(const std::string& s) {
  std::vector<std::size_t> ends;
  for (std::size_t i = 0; i < s.size();) {
    i = std::min(s.size(), i + Utf8SeqLen(static_cast<unsigned char>(s[i])));
    ends.push_back(i);
  }
  return ends;
}

std::string Join(const std::vector<std::string>& lines, const char* sep) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += sep;
    out += lines[i];
  }
  return out;
}

// The tallest a section or a text box counts as: far beyond any page, and
// small enough that a page's placements add up without overflow however
// tall a module or a parameter makes a section.
constexpr int kAlturaMaxima = 1 << 24;
int AlturaDaSecao(int h) { return std::clamp(h, 0, kAlturaMaxima); }

// Greedy line breaking of one paragraph (no "\n" inside). A line fits when
// it is no wider than the width in the font and has no more characters than
// the text output's columns give the width (TextColumnsFor), so the page and
// the text output show the same whole lines. Lines break at
// blanks (the blanks at a break are dropped; blanks inside a line and at the
// start of the paragraph are kept); a word wider than the line is cut by
// characters.
class TWrapper {
public:
  TWrapper(double width, TPrintFont font)
      : FWidth(width), FColumns(TextColumnsFor(int(width))), FFont(std::move(font)) {}

  bool Fits(const std::string& s) const {
    return Utf8Length(s) <= FColumns && MeasureTextWidth(s, FFont) <= FWidth + 0.01;
  }

  void Paragraph(const std::string& para, std::vector<std::string>& out) const {
    if (FWidth <= 0 || Fits(para)) {
      out.push_back(para);
      return;
    }
    // A line is measured as it grows, word by word, when the paragraph
    // allows it (TTextMeasure: the same widths to the last bit); the
    // candidate's characters and width go with it.
    const bool continuavel = TTextMeasure::Continuable(para);
    const TTextMeasure medida(FFont);
    struct TMedida {
      int Chars = 0;
      double Largura = 0;
    };
    auto estender = [&](TMedida m, std::string_view piece) {
      int chars = 0;
      for (const char c : piece) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      return TMedida{m.Chars + chars, medida.Extend(m.Largura, piece)};
    };
    // Whether a candidate fits: from the measure carried along, or, for a
    // paragraph that cannot be measured piecewise, from its text, made only
    // then.
    auto cabe = [&](const TMedida& m, auto&& texto) {
      return continuavel ? m.Chars <= FColumns && m.Largura <= FWidth + 0.01 : Fits(texto());
    };
    std::string line;
    TMedida mLine;
    std::size_t i = 0;
    const std::size_t n = para.size();
    while (i < n) {
      std::size_t j = i;
      while (j < n && para[j] == ' ') ++j;
      std::size_t k = j;
      while (k < n && para[k] != ' ') ++k;
      const std::string_view blanks(para.data() + i, j - i);
      const std::string_view word(para.data() + j, k - j);
      i = k;
      if (word.empty()) {  // trailing blanks: kept only when they fit
        const TMedida m = continuavel ? estender(mLine, blanks) : TMedida{};
        if (cabe(m, [&] { return line + std::string(blanks); })) line += blanks;
        break;
      }
      TMedida mCand = continuavel ? estender(estender(mLine, blanks), word) : TMedida{};
      if (cabe(mCand, [&] { return line + std::string(blanks) + std::string(word); })) {
        line.append(blanks).append(word);
        mLine = mCand;
        continue;
      }
      // The word goes to the next line (its blanks with it when it is the
      // line's first).
      std::string cand;
      if (!line.empty()) {
        out.push_back(std::move(line));
        line.clear();
        mCand = continuavel ? estender(TMedida{}, word) : TMedida{};
        if (cabe(mCand, [&] { return std::string(word); })) {
          line.assign(word);
          mLine = mCand;
          continue;
        }
        cand.assign(word);
      } else {
        cand.assign(blanks).append(word);
      }
      // Too wide even alone on its line: cut by characters. Each piece is
      // sought within the next line's worth of characters (a line holds no
      // more), so a long word costs time in proportion to its length.
      std::string_view resto(cand);
      for (;;) {
        const std::size_t janela = BytesDeCaracteres(resto, std::size_t(std::max(0, FColumns)) + 1);
        if (janela == resto.size() && Fits(std::string(resto))) break;
        const std::size_t cut = LongestFittingPrefix(std::string(resto.substr(0, janela)));
        out.emplace_back(resto.substr(0, cut));
        resto.remove_prefix(cut);
      }
      line = std::string(resto);
      mLine = continuavel ? estender(TMedida{}, line) : TMedida{};
    }
    out.push_back(line);
  }

  std::vector<std::string> Text(const std::string& text) const {
    std::vector<std::string> out;
    if (text.empty()) return out;
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t nl = text.find('\n', start);
      if (nl == std::string::npos) nl = text.size();
      std::string para = text.substr(start, nl - start);
      if (!para.empty() && para.back() == '\r') para.pop_back();
      // A text ending with a line break has no empty line after it.
      if (nl == text.size() && start == text.size()) break;
      Paragraph(para, out);
      start = nl + 1;
    }
    return out;
  }

private:
  // Bytes of the first `n` characters of `s` (all of it when shorter).
  static std::size_t BytesDeCaracteres(std::string_view s, std::size_t n) {
    std::size_t i = 0;
    for (; i < s.size(); ++i)
      if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && n-- == 0) break;
    return i;
  }

  // Bytes of the longest prefix (at least one character) that fits.
  std::size_t LongestFittingPrefix(const std::string& s) const {
    std::vector<std::size_t> ends = Utf8Ends(s);
    std::size_t lo = 0, hi = ends.size() - 1;  // ends[lo] is accepted
    while (lo < hi) {
      std::size_t mid = (lo + hi + 1) / 2;
      if (Fits(s.substr(0, ends[mid]))) lo = mid;
      else hi = mid - 1;
    }
    return ends[lo];
  }

  double FWidth;
  int FColumns;
  TPrintFont FFont;
};

// Scope guard: runs a step on exit, also when an exception passes.
template <class F> class TOnExit {
public:
  explicit TOnExit(F f) : FF(std::move(f)) {}
  ~TOnExit() { FF(); }
  TOnExit(const TOnExit&) = delete;
  TOnExit& operator=(const TOnExit&) = delete;
private:
  F FF;
};

}  // namespace

// ---- TnpqImage ---------------------------------------------------------------

void TnpqImage::SetImage(const std::string& bytes) {
  Bytes = bytes;
  if (bytes.compare(0, 4, "\x89PNG") == 0) ImageKind = "png";
  else if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF)
    ImageKind = "jpeg";
  else if (bytes.compare(0, 2, "BM") == 0) ImageKind = "bmp";
  else ImageKind.clear();
}

// ---- TnrwReport -----------------------------------------------------------------

namespace {
int PrintableHeight(const TPageSetup& p) { return p.Height - p.MarginTop - p.MarginBottom; }
}  // namespace

struct TnrwReport::Impl {
  std::map<int, std::unique_ptr<TnpqSection>> Sections;  // built once, with the report
  TnpqSection* Rodape = nullptr;   // section 50, when the definition has it
  // Section n (nullptr when absent); the last one found is kept, and the
  // footer, looked at for every section printed, is at hand.
  TnpqSection* SecaoDe(int n) const {
    if (n == 50) return Rodape;
    if (n == FSecaoNumero && FSecao) return FSecao;
    auto it = Sections.find(n);
    if (it == Sections.end()) return nullptr;
    FSecaoNumero = n;
    FSecao = it->second.get();
    return FSecao;
  }
  mutable int FSecaoNumero = 0;
  mutable TnpqSection* FSecao = nullptr;
  // Height a section takes when printed now: 0 when absent or hidden.
  int EffectiveHeight(int n) const {
    const TnpqSection* s = SecaoDe(n);
    return !s || !s->Visible ? 0 : AlturaDaSecao(s->Height);
  }
  std::vector<std::unique_ptr<TnpqObject>> Objects;
  std::unordered_map<std::string, TnpqObject*> ByName;      // upper-case name -> first object
  // A caption template read once: its literal pieces and its "[Name]"
  // tokens, each token classified by what it names. A parameter token keeps
  // the parameter item it found (items live until the set is cleared, which
  // changes the set's generation), so a printed line looks nothing up by name.
  struct TPeca {
    enum TTipo { Literal, Parametro, Campo, Pagina, Data } Tipo = Literal;
    std::string Texto;  // the literal text, or the token's name (a field's without "Step_1.")
    mutable const TnpqParamItem* Item = nullptr;
    mutable uint64_t Geracao = 0;
  };
  using TModelo = std::vector<TPeca>;
  struct TLabelState {
    std::string DefCaption;
    bool CaptionSet = false;
    TModelo Modelo;  // DefCaption read as a template
    // The last text broken into lines (word wrap) and its lines: a label
    // printed again with the same text, width and font (a page header's
    // company name and address, page after page) is not measured again.
    std::string QuebraTexto;
    std::string QuebraLinhas;
    int QuebraLargura = -1;
    TPrintFont QuebraFonte;
  };
  std::unordered_map<const TnpqLabel*, TLabelState> Labels;  // node-based: states stay in place
  // An object of a section with what the engine asks of it per printed
  // instance found once: its kind and, for texts, its caption state.
  struct TRef {
    TnpqObject* O = nullptr;
    const TnpqLabel* L = nullptr;  // labels, memos and rich memos
    TLabelState* St = nullptr;
    bool Rich = false;
    const TnpqShape* S = nullptr;
    const TnpqImage* I = nullptr;
    const TnpqChart* C = nullptr;
  };
  std::map<int, std::vector<TRef>> SectionObjects;    // definition order
  // Section n's objects (nullptr when it has none). The last section found
  // is kept: a book prints the same section line after line (map entries
  // stay in place, and an entry found is never removed).
  const std::vector<TRef>* RefsOf(int n) const {
    if (n == FRefsSecao && FRefs) return FRefs;
    auto it = SectionObjects.find(n);
    if (it == SectionObjects.end()) return nullptr;
    FRefsSecao = n;
    FRefs = &it->second;
    return FRefs;
  }
  mutable int FRefsSecao = 0;
  mutable const std::vector<TRef>* FRefs = nullptr;
  TRef Ref(TnpqObject* o) {
    TRef r;
    r.O = o;
    if (auto* l = dynamic_cast<TnpqLabel*>(o)) {
      r.L = l;
      r.St = &Labels[l];
      r.Rich = dynamic_cast<TnpqRichMemo*>(l) != nullptr;
    } else if (auto* sh = dynamic_cast<TnpqShape*>(o)) {
      r.S = sh;
    } else if (auto* img = dynamic_cast<TnpqImage*>(o)) {
      r.I = img;
    } else {
      r.C = dynamic_cast<TnpqChart*>(o);
    }
    return r;
  }
  int HeaderHeightNoSection = 0;   // PageHeaderHeight when the definition has no section 1
  // The foot every page keeps (TnrwReport::ReservarPe): (section, count)
  // pairs and the section that closes a page's body.
  std::vector<int> PeReservado;
  int PeFecho = 0;
  int AlturaDoPe() const { return int(R->PairsHeight(PeReservado)); }
  // Where a page's body ends: above the footer and the foot kept.
  int FundoDoCorpo() const;

  // Places an object a module adds while running in its section, reachable
  // by name; returns its index among the report's objects.
  int IncluirObjeto(std::unique_ptr<TnpqObject> obj, int section, const std::string& name, int left, int top,
                    int height, int width) {
    TnpqObject* o = obj.get();
    Objects.push_back(std::move(obj));
    o->Name = name;
    o->Section = section;
    o->Left = left;
    o->Top = top;
    o->Height = height;
    o->Width = width;
    if (!name.empty()) ByName.insert_or_assign(UpperCase(name), o);
    SectionObjects[section].push_back(Ref(o));
    return int(Objects.size()) - 1;
  }

  bool PageOpen = false;
  bool Closing = false;
  int Cursor = 0;                  // next section's top on the open page
  int BodyStart = 0;               // cursor after the page header
  int NoBreak = 0;                 // > 0 while the header or footer prints
  int Depth = 0;                   // nested RepPrintSection calls
  // Section -> index of its last instance in the current page's sections:
  // a page has few distinct sections, so a short list searched in order.
  std::vector<std::pair<int, std::size_t>> LastInstance;
  void SetLastInstance(int n, std::size_t i) {
    for (auto& [secao, indice] : LastInstance)
      if (secao == n) {
        indice = i;
        return;
      }
    LastInstance.emplace_back(n, i);
  }
  const std::size_t* FindLastInstance(int n) const {
    for (const auto& [secao, indice] : LastInstance)
      if (secao == n) return &indice;
    return nullptr;
  }
  int PagesOpened = 0;             // pages of the run, also those handed to the sink
  std::function<void(TPrintPage&&)> PageSink;

  // Storage of pages already handed to the sink, taken back for the next
  // ones: the section instances of each section (their objects' strings keep
  // their buffers, so printing the same section again allocates nothing) and
  // a page's list of sections. Every field of a reused object is written
  // again when it is resolved. At most a page's worth is kept.
  std::map<int, std::vector<TPrintSection>> Reserva;
  std::vector<TPrintSection> SecoesLivres;
  // The reserve of section n, the last one asked for kept (entries stay in place).
  std::vector<TPrintSection>& ReservaDe(int n) {
    if (n != FReservaSecao || !FReserva) {
      FReserva = &Reserva[n];
      FReservaSecao = n;
    }
    return *FReserva;
  }
  int FReservaSecao = 0;
  std::vector<TPrintSection>* FReserva = nullptr;
  static constexpr std::size_t kMaxReserva = 512;  // instances kept per section
  void Tomar(int n, TPrintSection& inst);
  void Devolver(int n, TPrintSection&& inst);
  void Recolher(TPrintPage& page);

  explicit Impl(TnrwReport* owner) : R(owner) {}
  TnrwReport* R;

  // ---- groups (see TnrwReport::AbrirGrupo) ----
  struct TGrupo {
    int Nivel = 1;
    TTituloDeGrupo Titulo;
    bool Manter = true;
    bool Desistido = false;     // found taller than a page: goes on over pages
    bool Cabe = false;          // found whole to fit where it begins
    bool Colocado = false;      // a section of it is on a page
    bool Linhas = false;        // a line under its heading is on a page
    int Pagina = 0;             // PagesOpened of the page its first section is on
    std::size_t Inicio = 0;     // that section's index on the page
    int Topo = 0;               // and its top
    std::string Repeticao;      // the repeated heading, cut (made once)
    bool TemTitulo() const { return Titulo.Secao != 0 || bool(Titulo.Imprimir); }
  };
  using PGrupo = std::shared_ptr<TGrupo>;
  // What a module prints inside groups, in order: a section laid out, a
  // group opened or closed.
  struct TItem {
    enum TTipo { Secao, Abre, Fecha } Tipo = Secao;
    int Numero = 0;
    int Altura = 0;
    bool Titulo = false;        // a heading when it was printed (the section's mark may change after)
    TPrintSection Inst;
    PGrupo Grupo;
    int Nivel = 0;
  };
  std::vector<PGrupo> Grupos;   // open, outermost first
  bool Retendo = false;
  PGrupo Alvo;                  // the group whose sections are held
  std::vector<TItem> Retidos;
  int64_t AlturaRetida = 0;
  int64_t SobAlvo = 0;          // what a new page holds above the group: column titles, repeated headings
  int TopoSobCabecalho = 0;     // the cursor once the page header is placed
  int SobCabecalho = 0;         // what the header's handlers printed under it on the last page
  std::map<int, bool> LePaginaCache;

  bool ComGrupos() const { return !Grupos.empty() || Retendo; }
  // A rule (horizontal lines alone) or a blank line (a section without
  // objects) that did not fit the page's foot: it opens the next page with
  // the section after it (the blank lines printed meanwhile with it), and is
  // left out when the page ends first, so that no numbered page holds
  // nothing but its header.
  std::unique_ptr<TItem> Adiada;
  bool AdiadaEmBranco = false;                      // the one waiting is a blank line
  std::vector<std::pair<int, int>> BrancasAdiadas;  // (section, height) of the blank lines after it
  int64_t AlturaAdiada() const {
    int64_t h = Adiada ? Adiada->Altura : 0;
    for (const auto& b : BrancasAdiadas) h += b.second;
    return h;
  }
  void ColocarAdiada() {
    if (!Adiada) return;
    std::unique_ptr<TItem> a = std::move(Adiada);
    std::vector<std::pair<int, int>> brancas = std::move(BrancasAdiadas);
    BrancasAdiadas.clear();
    if (!PageOpen || R->FPageEndPending) {
      Devolver(a->Numero, std::move(a->Inst));
      return;
    }
    StartPage(true);
    PlaceObjects(a->Numero, std::move(a->Inst), a->Altura);
    const int bodyBottom = FundoDoCorpo();
    for (const auto& [n, h] : brancas) {
      if (Cursor + h > bodyBottom && Cursor > BodyStart) StartPage(true);
      PlaceObjects(n, std::vector<TPrintObject>{}, h);
    }
  }
  void DescartarAdiada() {
    if (Adiada) Devolver(Adiada->Numero, std::move(Adiada->Inst));
    Adiada.reset();
    BrancasAdiadas.clear();
  }
  // A blank line: a section without objects that a page under its header
  // holds.
  bool EmBranco(int n, int64_t altura) const {
    const std::vector<TRef>* refs = RefsOf(n);
    return (!refs || refs->empty()) && altura <= R->RoomOfNewPage();
  }
  // A rule: a section whose visible objects are horizontal lines alone.
  static bool SemTexto(const std::vector<TPrintObject>& objetos) {
    bool linha = false;
    for (const TPrintObject& o : objetos) {
      if (!o.Visible) continue;
      if (o.Kind != "shape" || o.Shape != "hline") return false;
      linha = true;
    }
    return linha;
  }
  void Processar(TItem&& item);
  void Executar(TItem&& item);
  void Transbordar(TItem&& item);
  void ColocarItem(TItem&& item);
  void MarcarColocado(const TPrintSection& inst);
  PGrupo Candidato() const;
  std::vector<TItem> Retirar(const PGrupo& g);
  void Reter(const PGrupo& g, std::vector<TItem>&& itens);
  void Verificar();
  void Decidir(bool desistir);
  void Soltar() {
    if (Retendo && NoBreak == 0) Decidir(false);
  }
  void RepetirTitulos();
  std::string Repeticao(TGrupo& g);
  int64_t AlturaRepetida(TGrupo& g);
  bool LePagina(int n);
  TnpqLabel* RotuloDoTitulo(const TGrupo& g) const;
  void RefazerUltimas();

  bool OpenPage();
  void StartPage(bool printHeader);
  void ClosePage();
  void PlaceSection(int n);
  void PlaceSection(int n, bool mayGrow, TPrintSection&& inst);
  void PlaceObjects(int n, TPrintSection&& inst, int height);
  void PlaceObjects(int n, std::vector<TPrintObject> objects, int height);
  void PlaceSplit(int n, std::vector<TPrintObject> objects, int height);
  static bool HasRichLines(const std::vector<TPrintObject>& objects);
  static int CutAt(const std::vector<TPrintObject>& objects, int room, bool smallest);
  static std::vector<TPrintObject> SplitAt(std::vector<TPrintObject>& objects, int cut, int& added);
  bool FieldText(const std::string& field, const std::string& mask, std::string& out) const;
  static TModelo Compilar(const std::string& text);
  void Expandir(const TModelo& modelo, std::string& out) const;
  std::string ExpandCaption(const std::string& text) const;
  // Section n's objects with the current values, written over `out` (whose
  // elements and their buffers are reused).
  void ResolveObjects(int n, std::vector<TPrintObject>& out) const;
  void ResolveObject(const TRef& ref, TPrintObject& po) const;
  bool MayGrow(int n) const;
  static int HeightWithText(std::vector<TPrintObject>& objects, int height);
  void WidenFigures(std::vector<TPrintObject>& objects, int printableWidth) const;
  // The advance of each character a figure may hold in a font, found once
  // per font: a text measures the sum of its characters' advances, so a
  // figure is measured without laying it out.
  using TAvancoFigura = std::array<double, 128>;
  const TAvancoFigura& FigureAdvance(const TPrintFont& font) const;
  mutable std::vector<std::pair<TPrintFont, std::unique_ptr<TAvancoFigura>>> FFigureAdvances;
};

TnrwReport::TnrwReport(TReportDefinition def)
    : P(std::make_unique<Impl>(this)), FDef(std::move(def)), FSchema(this) {
  FLog.Module = FDef.Module;
  FLog.Title = FDef.Title;
  FLog.Page = FDef.Page;

  for (const TDefParam& p : FDef.Params) {
    TnpqParamItem* it = FParams.AddParam(p.Name, p.Default);
    it->DefaultValue = p.Default;
    it->Kind = p.Kind;
    it->Label = p.Label;
    it->Help = p.Help;
    it->Required = p.Required;
    it->Declared = true;
  }
  for (const auto& [name, value] : FDef.Variables) FParams.AddParam(name, value);

  for (const auto& [number, ds] : FDef.Sections) {
    auto sec = std::make_unique<TnpqSection>();
    sec->Number = number;
    sec->Name = ds.Name;
    sec->Height = ds.Height;
    sec->Heading = ds.Heading;
    std::vector<Impl::TRef>& list = P->SectionObjects[number];
    for (const TDefObject& d : ds.Objects) {
      std::unique_ptr<TnpqObject> obj;
      if (d.Kind == "label" || d.Kind == "memo" || d.Kind == "richmemo") {
        std::unique_ptr<TnpqLabel> l;
        if (d.Kind == "richmemo") l = std::make_unique<TnpqRichMemo>();
        else l = std::make_unique<TnpqLabel>();
        l->Caption = d.Caption;
        l->Field = d.Field;
        l->Mask = d.Mask;
        l->Alignment = d.Alignment;
        l->WordWrap = d.WordWrap;
        l->Font = ToNpqFont(d.Font);
        l->BackColor = d.BackColor;
        Impl::TLabelState& st = P->Labels[l.get()];
        st.DefCaption = d.Caption;
        st.Modelo = Impl::Compilar(d.Caption);
        obj = std::move(l);
      } else if (d.Kind == "shape") {
        auto s = std::make_unique<TnpqShape>();
        s->Shape = d.Shape;
        s->PenWidth = d.PenWidth;
        obj = std::move(s);
      } else if (d.Kind == "image") {
        obj = std::make_unique<TnpqImage>();
      } else {
        auto ch = std::make_unique<TnpqChart>();
        ch->Title = d.Chart.Title;
        ch->Legend = d.Chart.Legend;
        ch->Grid = d.Chart.Grid;
        ch->Font = d.Font;
        for (std::size_t i = 0; i < d.Chart.Series.size(); ++i) {
          const TChartSeries& ds = d.Chart.Series[i];
          TnpqSeries* serie = ch->AddSeries(ds.Kind);
          if (i < d.SeriesColorGiven.size() && d.SeriesColorGiven[i]) serie->SetSeriesColor(ds.Color);
          serie->SetTitle(ds.Title);
          serie->LineWidth = ds.LineWidth;
          serie->Markers = ds.Markers;
          serie->Marks = ds.Marks;
        }
        obj = std::move(ch);
      }
      obj->Name = d.Name;
      obj->Kind = d.Kind;
      obj->Section = number;
      obj->Left = d.Left;
      obj->Top = d.Top;
      obj->Width = d.Width;
      obj->Height = d.Height;
      obj->Visible = d.Visible;
      if (!d.Name.empty()) P->ByName.emplace(UpperCase(d.Name), obj.get());
      list.push_back(P->Ref(obj.get()));
      P->Objects.push_back(std::move(obj));
    }
    P->Sections.emplace(number, std::move(sec));
  }
  if (auto it = P->Sections.find(50); it != P->Sections.end()) P->Rodape = it->second.get();
}

TnrwReport::~TnrwReport() = default;

void TnrwReport::SetDataSet(std::unique_ptr<TnClientDataSet> ds) { FDataSet = std::move(ds); }

// ---- geometry ------------------------------------------------------------------


int TnrwReport::Impl::FundoDoCorpo() const {
  const int fundo = PrintableHeight(R->FDef.Page) - EffectiveHeight(50);
  return PeReservado.empty() ? fundo : fundo - AlturaDoPe();
}

void TnrwReport::ReservarPe(std::vector<int> pares, int fecho) {
  P->PeReservado = std::move(pares);
  P->PeFecho = fecho;
}

int TnrwReport::PageHeaderHeight() const {
  auto it = P->Sections.find(1);
  return it != P->Sections.end() ? it->second->Height : P->HeaderHeightNoSection;
}

void TnrwReport::SetPageHeaderHeight(int h) {
  h = std::max(0, h);
  if (TnpqSection* s = GetSections(1)) s->Height = h;
  else P->HeaderHeightNoSection = h;
}

TnpqSection* TnrwReport::GetSections(int n) { return P->SecaoDe(n); }

int TnrwReport::RemainingHeight() const {
  const int bodyBottom = P->FundoDoCorpo();
  if (!P->PageOpen || FPageEndPending) return bodyBottom - P->EffectiveHeight(1);
  // A rule waiting for the next page: the room that page will have under it.
  if (P->Adiada) return bodyBottom - P->EffectiveHeight(1) - P->SobCabecalho - P->AlturaAdiada();
  // What a group holds back is counted as printed.
  return int(bodyBottom - P->Cursor - P->AlturaRetida);
}

int TnrwReport::AlturaAtual(int n) {
  TnpqSection* sec = GetSections(n);
  if (!sec || !sec->Visible) return 0;
  int h = AlturaDaSecao(sec->Height);
  if (P->MayGrow(n)) {
    TPrintSection inst;
    P->Tomar(n, inst);
    P->ResolveObjects(n, inst.Objects);
    h = Impl::HeightWithText(inst.Objects, h);
    P->Devolver(n, std::move(inst));
  }
  return h;
}

bool TnrwReport::NativeCanPrintSection(int n) { return P->EffectiveHeight(n) <= RemainingHeight(); }

int64_t TnrwReport::PairsHeight(const std::vector<int>& pairs) {
  // (section, count) pairs; a last section without its count counts once.
  int64_t need = 0;
  for (std::size_t i = 0; i < pairs.size(); i += 2) {
    int64_t count = i + 1 < pairs.size() ? std::max(0, pairs[i + 1]) : 1;
    need += int64_t(P->EffectiveHeight(pairs[i])) * count;
  }
  return need;
}

bool TnrwReport::NativeCanPrintSection(const std::vector<int>& pairs) { return PairsHeight(pairs) <= RemainingHeight(); }

bool TnrwReport::HeadingNeedsNewPage(const std::vector<int>& pairs) { return HeadingNeedsNewPage(0, pairs); }

bool TnrwReport::HeadingNeedsNewPage(int64_t headingHeight, const std::vector<int>& pairs) {
  if (!P->PageOpen || FPageEndPending || P->Retendo || P->Adiada) return false;
  const int64_t need = headingHeight + PairsHeight(pairs);
  // It fits here, or a new page (the room under its page header) holds it no better.
  return need > RemainingHeight() && need <= RoomOfNewPage();
}

int64_t TnrwReport::RoomOfNewPage() const {
  return P->FundoDoCorpo() - P->EffectiveHeight(1);
}

// ---- printing --------------------------------------------------------------------

void TnrwReport::RepPrintSection(int n) {
  VerificarInterrupcao();
  if (P->Depth >= kMaxSectionDepth)
    throw Exception("Impressão da seção " + std::to_string(n) + " interrompida: mais de " +
                    std::to_string(kMaxSectionDepth) +
                    " impressões de seção aninhadas (um evento de seção imprime seções sem fim).");
  ++P->Depth;
  TOnExit depthGuard([this] { --P->Depth; });

  // A blank line waiting for the next page opens it before the next section
  // is prepared (its before event runs on that page, as when the blank line
  // opened it); a blank line after it waits with it.
  if (n != 1 && n != 50 && P->NoBreak == 0 && P->Adiada && P->AdiadaEmBranco) {
    const TnpqSection* s = GetSections(n);
    if (!(s && s->Visible && P->EmBranco(n, AlturaDaSecao(s->Height)))) P->ColocarAdiada();
  }
  if (OnBeforeSection) OnBeforeSection(this, n);
  bool openedAsHeader = false;
  TnpqSection* sec = GetSections(n);
  if (n != 1 && n != 50 && P->NoBreak == 0) {
    if (P->Adiada && sec && sec->Visible && P->EmBranco(n, AlturaDaSecao(sec->Height))) {
      // A blank line after one left for the next page goes with it.
      P->BrancasAdiadas.emplace_back(n, AlturaDaSecao(sec->Height));
      if (OnAfterSection) OnAfterSection(this, n);
      return;
    }
    P->ColocarAdiada();
  }
  // Inside groups a line goes through the groups' keeping (Impl::Processar),
  // laid out now with the values of the moment.
  const bool emGrupo = P->ComGrupos() && P->NoBreak == 0 && n != 1 && n != 50;
  if (n == 1 && P->NoBreak == 0) P->Soltar();
  if (emGrupo && sec && sec->Visible) {
    TPrintSection inst;
    P->Tomar(n, inst);
    P->ResolveObjects(n, inst.Objects);
    const int h = P->MayGrow(n) ? Impl::HeightWithText(inst.Objects, AlturaDaSecao(sec->Height))
                                : AlturaDaSecao(sec->Height);
    if (!Impl::HasRichLines(inst.Objects) && !P->LePagina(n)) {
      Impl::TItem item;
      item.Numero = n;
      item.Altura = h;
      item.Titulo = sec->Heading;
      item.Inst = std::move(inst);
      P->Processar(std::move(item));
      if (OnAfterSection) OnAfterSection(this, n);
      return;
    }
    // A text continued over pages, or one that shows its page's number, is
    // placed where it falls: what is held goes first.
    P->Devolver(n, std::move(inst));
    P->Soltar();
  }
  const std::size_t antes = FLog.Pages.empty() ? 0 : FLog.Pages.back().Sections.size();
  const int paginasAntes = P->PagesOpened;
  if (sec && sec->Visible) {
    int h = AlturaDaSecao(sec->Height);
    TPrintSection inst;  // this instance; its storage comes from pages handed over
    bool tomado = false;
    bool resolvidos = false;
    const bool cresce = P->MayGrow(n);
    if (cresce) {
      P->Tomar(n, inst);
      tomado = true;
      P->ResolveObjects(n, inst.Objects);
      h = Impl::HeightWithText(inst.Objects, h);
      resolvidos = true;
    }
    std::vector<TPrintObject>& objetos = inst.Objects;
    const int bodyBottom = P->FundoDoCorpo();
    // A section with rich text continues over pages at its lines: it needs
    // a new page first only when not even its first line fits here.
    const bool divisivel = resolvidos && n != 1 && P->NoBreak == 0 && Impl::HasRichLines(objetos);
    const bool cabeAqui = P->Cursor + h <= bodyBottom ||
                          (divisivel && Impl::CutAt(objetos, bodyBottom - P->Cursor, false) > 0);
    const bool needNew =
        !P->PageOpen || (P->NoBreak == 0 && (FPageEndPending || (!cabeAqui && P->Cursor > P->BodyStart)));
    if (needNew && P->PageOpen && !FPageEndPending && n != 1 && n != 50 && !divisivel) {
      // A rule that no longer fits opens the next page only with what
      // comes after it: a page end asked first leaves it out, so no page
      // holds it alone.
      if (!resolvidos) {
        P->Tomar(n, inst);
        P->ResolveObjects(n, objetos);
        h = Impl::HeightWithText(objetos, h);
        resolvidos = true;
      }
      if (Impl::SemTexto(objetos) || P->EmBranco(n, h)) {
        P->AdiadaEmBranco = !Impl::SemTexto(objetos);
        P->Adiada = std::make_unique<Impl::TItem>();
        P->Adiada->Numero = n;
        P->Adiada->Altura = h;
        P->Adiada->Inst = std::move(inst);
        if (OnAfterSection) OnAfterSection(this, n);
        return;
      }
    }
    if (needNew) {
      if (n == 1) {
        // The module prints the header itself on a new page: this instance is
        // the page's header (its before event has already run).
        openedAsHeader = P->OpenPage();
        if (openedAsHeader) {
          ++P->NoBreak;
          if (OnPageHeader) OnPageHeader(this);
        }
      } else {
        P->StartPage(true);
      }
      // Texts are taken as they are on the new page ("[PageNo]").
      resolvidos = false;
    }
    if (divisivel) {
      if (!resolvidos) {
        P->ResolveObjects(n, objetos);
        h = Impl::HeightWithText(objetos, AlturaDaSecao(sec->Height));
      }
      P->PlaceSplit(n, std::move(objetos), h);
    } else if (resolvidos) {
      // Laid out above on this same page, nothing run since: placed as they are.
      P->PlaceObjects(n, std::move(inst), h);
    } else {
      if (!tomado) P->Tomar(n, inst);
      P->PlaceSection(n, cresce, std::move(inst));
    }
    if (n == 1) P->TopoSobCabecalho = P->Cursor;
    if (emGrupo && P->PageOpen && !FLog.Pages.empty() &&
        (P->PagesOpened != paginasAntes || FLog.Pages.back().Sections.size() > antes))
      P->MarcarColocado(FLog.Pages.back().Sections.back());
  }
  if (openedAsHeader) {
    TOnExit headerDone([this] {
      P->SobCabecalho = P->Cursor - P->TopoSobCabecalho;
      P->RepetirTitulos();
      --P->NoBreak;
      P->BodyStart = P->Cursor;
    });
    if (OnAfterSection) OnAfterSection(this, n);
  } else if (OnAfterSection) {
    OnAfterSection(this, n);
  }
}

// ---- groups ----------------------------------------------------------------------

void TnrwReport::AbrirGrupo(int nivel, TTituloDeGrupo titulo, bool manter) {
  auto g = std::make_shared<Impl::TGrupo>();
  g->Nivel = std::max(1, nivel);
  g->Titulo = std::move(titulo);
  g->Manter = manter;
  Impl::TItem item;
  item.Tipo = Impl::TItem::Abre;
  item.Grupo = std::move(g);
  item.Nivel = item.Grupo->Nivel;
  P->Processar(std::move(item));
}

void TnrwReport::FecharGrupo(int nivel) {
  if (!P->ComGrupos()) return;
  Impl::TItem item;
  item.Tipo = Impl::TItem::Fecha;
  item.Nivel = std::max(1, nivel);
  P->Processar(std::move(item));
}

// While a group's sections are held, each goes to the list; an item that
// opens or closes a group at the held group's level or above ends it, and it
// is placed before that item is.
void TnrwReport::Impl::Processar(TItem&& item) {
  if (Retendo) {
    if (item.Tipo != TItem::Secao && item.Nivel <= Alvo->Nivel) {
      Decidir(false);
      Processar(std::move(item));
      return;
    }
    const bool secao = item.Tipo == TItem::Secao;
    if (secao) AlturaRetida += item.Altura;
    Retidos.push_back(std::move(item));
    if (secao) Verificar();
    return;
  }
  Executar(std::move(item));
}

void TnrwReport::Impl::Executar(TItem&& item) {
  if (item.Tipo != TItem::Secao) {
    while (!Grupos.empty() && Grupos.back()->Nivel >= item.Nivel) Grupos.pop_back();
    if (item.Tipo == TItem::Abre) {
      item.Grupo->Colocado = false;
      item.Grupo->Linhas = false;
      Grupos.push_back(std::move(item.Grupo));
    }
    return;
  }
  if (!PageOpen || R->FPageEndPending) {
    StartPage(true);
    ColocarItem(std::move(item));
    return;
  }
  const int bodyBottom = FundoDoCorpo();
  // A group's first section whose declared first lines do not fit here but
  // fit a new page: the group is held to see whether it fits here whole,
  // else it begins on a new page.
  if (Cursor > BodyStart) {
    std::size_t gi = 0;
    while (gi < Grupos.size() && (Grupos[gi]->Colocado || Grupos[gi]->Titulo.Seguintes.empty())) ++gi;
    if (gi < Grupos.size() && !Grupos[gi]->Colocado && !Grupos[gi]->Cabe) {
      const int64_t need = R->PairsHeight(Grupos[gi]->Titulo.Seguintes);
      if (need > bodyBottom - Cursor && need <= R->RoomOfNewPage()) {
        // A group around it begun on this page goes first, as when a line
        // does not fit.
        if (Candidato()) {
          Transbordar(std::move(item));
          return;
        }
        const PGrupo novo = Grupos[gi];
        if (novo->Manter && !novo->Desistido) {
          std::vector<TItem> itens;
          for (std::size_t k = gi; k < Grupos.size(); ++k) {
            TItem a;
            a.Tipo = TItem::Abre;
            a.Grupo = Grupos[k];
            a.Nivel = Grupos[k]->Nivel;
            itens.push_back(std::move(a));
          }
          Grupos.resize(gi);
          itens.push_back(std::move(item));
          Reter(novo, std::move(itens));
          return;
        }
        StartPage(true);
        ColocarItem(std::move(item));
        return;
      }
    }
  }
  if (Cursor + item.Altura <= bodyBottom || Cursor <= BodyStart) {
    ColocarItem(std::move(item));
    return;
  }
  Transbordar(std::move(item));
}

// A section that does not fit under what the page holds.
void TnrwReport::Impl::Transbordar(TItem&& item) {
  const PGrupo g = Candidato();
  if (!g) {
    StartPage(true);
    ColocarItem(std::move(item));
    return;
  }
  std::vector<TItem> itens = Retirar(g);
  itens.push_back(std::move(item));
  if (!g->Manter || g->Desistido) {
    // Only its headings are here: they go on with their first line.
    StartPage(true);
    for (TItem& i : itens) Processar(std::move(i));
    return;
  }
  Reter(g, std::move(itens));
}

// Holds group `g`'s items until it is known whole or taller than a new page
// holds.
void TnrwReport::Impl::Reter(const PGrupo& g, std::vector<TItem>&& itens) {
  Retendo = true;
  Alvo = g;
  AlturaRetida = 0;
  for (const TItem& i : itens)
    if (i.Tipo == TItem::Secao) AlturaRetida += i.Altura;
  Retidos = std::move(itens);
  SobAlvo = SobCabecalho;
  for (const PGrupo& fora : Grupos) SobAlvo += AlturaRepetida(*fora);
  Verificar();
}

void TnrwReport::Impl::ColocarItem(TItem&& item) {
  PlaceObjects(item.Numero, std::move(item.Inst), item.Altura);
  R->FLog.Pages.back().Sections.back().Heading = item.Titulo;
  MarcarColocado(R->FLog.Pages.back().Sections.back());
}

// A section placed inside the open groups: the first of a group opens it
// on this page; one that is no group's first nor a heading is a line of
// every group open.
void TnrwReport::Impl::MarcarColocado(const TPrintSection& inst) {
  bool titulo = inst.Heading;
  const std::size_t indice = R->FLog.Pages.back().Sections.size() - 1;
  for (const PGrupo& g : Grupos)
    if (!g->Colocado) {
      g->Colocado = true;
      g->Pagina = PagesOpened;
      g->Inicio = indice;
      g->Topo = inst.Top;
      if (g->TemTitulo()) titulo = true;
    }
  if (!titulo)
    for (const PGrupo& g : Grupos) g->Linhas = true;
}

// The group to take to the next page, outermost first: one begun on this
// page under something else that is kept whole and may fit a page, or one
// of which only headings are here.
TnrwReport::Impl::PGrupo TnrwReport::Impl::Candidato() const {
  for (const PGrupo& g : Grupos)
    if (g->Colocado && g->Pagina == PagesOpened && g->Topo > BodyStart && ((g->Manter && !g->Desistido) || !g->Linhas))
      return g;
  return nullptr;
}

// Takes group `g` off the page, from its first section on, as items to
// place again: its sections, and the opening of it and of every group open
// inside it, where each began.
std::vector<TnrwReport::Impl::TItem> TnrwReport::Impl::Retirar(const PGrupo& g) {
  TPrintPage& page = R->FLog.Pages.back();
  std::size_t gi = 0;
  while (Grupos[gi] != g) ++gi;
  // A group around it that begins with the same section goes with it.
  while (gi > 0 && Grupos[gi - 1]->Colocado && Grupos[gi - 1]->Pagina == PagesOpened &&
         Grupos[gi - 1]->Inicio == g->Inicio)
    --gi;
  auto abre = [](const PGrupo& x) {
    TItem i;
    i.Tipo = TItem::Abre;
    i.Grupo = x;
    i.Nivel = x->Nivel;
    return i;
  };
  std::vector<TItem> out;
  std::size_t proximo = gi;
  for (std::size_t k = g->Inicio; k < page.Sections.size(); ++k) {
    while (proximo < Grupos.size() && Grupos[proximo]->Colocado && Grupos[proximo]->Pagina == PagesOpened &&
           Grupos[proximo]->Inicio == k)
      out.push_back(abre(Grupos[proximo++]));
    TItem s;
    s.Numero = page.Sections[k].Number;
    s.Altura = page.Sections[k].Height;
    s.Titulo = page.Sections[k].Heading;
    s.Inst = std::move(page.Sections[k]);
    out.push_back(std::move(s));
  }
  while (proximo < Grupos.size()) out.push_back(abre(Grupos[proximo++]));
  page.Sections.erase(page.Sections.begin() + std::ptrdiff_t(g->Inicio), page.Sections.end());
  Cursor = g->Topo;
  Grupos.resize(gi);
  RefazerUltimas();
  return out;
}

void TnrwReport::Impl::RefazerUltimas() {
  LastInstance.clear();
  const TPrintPage& page = R->FLog.Pages.back();
  for (std::size_t i = 0; i < page.Sections.size(); ++i) SetLastInstance(page.Sections[i].Number, i);
}

void TnrwReport::Impl::Verificar() {
  if (AlturaRetida + SobAlvo > R->RoomOfNewPage()) Decidir(true);
}

// The held group ends (or is given up): on a new page when it fits one,
// else where it began, going on over pages (the groups inside it kept).
void TnrwReport::Impl::Decidir(bool desistir) {
  Retendo = false;
  std::vector<TItem> itens = std::move(Retidos);
  Retidos.clear();
  const PGrupo g = std::move(Alvo);
  Alvo.reset();
  const int bodyBottom = FundoDoCorpo();
  const bool aqui = PageOpen && !R->FPageEndPending && AlturaRetida <= bodyBottom - Cursor;
  if (desistir || !aqui) {
    if (!desistir && AlturaRetida + SobAlvo <= R->RoomOfNewPage()) R->SetCSLIsPageEnd(true);
    else g->Desistido = true;
  } else {
    g->Cabe = true;
  }
  AlturaRetida = 0;
  for (TItem& i : itens) Processar(std::move(i));
}

// After the page header and what its handlers print under it: the heading
// of every group the page opens inside, outermost first.
void TnrwReport::Impl::RepetirTitulos() {
  if (Grupos.empty()) return;
  const std::vector<PGrupo> abertos = Grupos;
  for (const PGrupo& g : abertos) {
    if (!g->Colocado || !g->TemTitulo()) continue;
    const std::string texto = Repeticao(*g);
    if (g->Titulo.Imprimir) {
      g->Titulo.Imprimir(texto);
      continue;
    }
    TnpqPowerParam* p = R->GetParams();
    const bool variavel = !g->Titulo.Variavel.empty();
    const std::string antes = variavel ? p->GetValues(g->Titulo.Variavel) : std::string();
    if (variavel) p->SetValues(g->Titulo.Variavel, texto);
    R->RepPrintSection(g->Titulo.Secao);
    if (variavel) p->SetValues(g->Titulo.Variavel, antes);
  }
}

// The heading's label: the one that prints the group's variable (else the
// section's first text).
TnpqLabel* TnrwReport::Impl::RotuloDoTitulo(const TGrupo& g) const {
  const std::vector<TRef>* refs = RefsOf(g.Titulo.Secao);
  if (!refs) return nullptr;
  TnpqLabel* primeiro = nullptr;
  for (const TRef& ref : *refs) {
    if (!ref.L || !ref.L->Visible) continue;
    auto* l = const_cast<TnpqLabel*>(ref.L);
    if (!primeiro) primeiro = l;
    for (const TPeca& peca : ref.St->Modelo)
      if (peca.Tipo == TPeca::Parametro && SameText(peca.Texto, g.Titulo.Variavel)) return l;
  }
  return g.Titulo.Variavel.empty() ? primeiro : nullptr;
}

// The heading marked " (continuação)": whole when it takes at most two
// lines of its box (one when the box does not wrap), else cut with "…" so
// that it does, however long the heading is.
std::string TnrwReport::Impl::Repeticao(TGrupo& g) {
  if (!g.Repeticao.empty()) return g.Repeticao;
  const std::string inteiro = TextoContinuado(g.Titulo.Texto);
  g.Repeticao = inteiro;
  const TnpqLabel* rotulo = RotuloDoTitulo(g);
  if (!rotulo || rotulo->Width <= 0) return g.Repeticao;
  const TWrapper quebra(rotulo->Width, ToPrintFont(rotulo->Font));
  const std::size_t maximo = rotulo->WordWrap ? 2 : 1;
  auto cabe = [&](const std::string& t) { return quebra.Text(t).size() <= maximo; };
  if (cabe(inteiro)) return g.Repeticao;
  // The longest start of the heading (whole characters, no more than the
  // lines hold) that fits with the mark.
  const std::vector<std::size_t> fins = Utf8Ends(g.Titulo.Texto);
  const std::size_t limite = std::min(fins.size(), std::size_t(std::max(1, TextColumnsFor(rotulo->Width))) * maximo);
  auto cortado = [&](std::size_t n) {
    std::string t = n == 0 ? std::string() : g.Titulo.Texto.substr(0, fins[n - 1]);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return TextoContinuado(t + "…");
  };
  std::size_t lo = 0, hi = limite;
  while (lo < hi) {
    const std::size_t mid = (lo + hi + 1) / 2;
    if (cabe(cortado(mid))) lo = mid;
    else hi = mid - 1;
  }
  g.Repeticao = cortado(lo);
  return g.Repeticao;
}

int64_t TnrwReport::Impl::AlturaRepetida(TGrupo& g) {
  if (!g.Colocado || !g.TemTitulo() || g.Titulo.Secao == 0) return 0;
  TnpqPowerParam* p = R->GetParams();
  const bool variavel = !g.Titulo.Variavel.empty() && p->ParamExists(g.Titulo.Variavel);
  const std::string antes = variavel ? p->GetValues(g.Titulo.Variavel) : std::string();
  if (variavel) p->SetValues(g.Titulo.Variavel, Repeticao(g));
  const int64_t altura = R->AlturaAtual(g.Titulo.Secao);
  if (variavel) p->SetValues(g.Titulo.Variavel, antes);
  return altura;
}

// Whether a section's texts show the page's number.
bool TnrwReport::Impl::LePagina(int n) {
  auto it = LePaginaCache.find(n);
  if (it != LePaginaCache.end()) return it->second;
  bool le = false;
  if (const std::vector<TRef>* refs = RefsOf(n))
    for (const TRef& ref : *refs)
      if (ref.St)
        for (const TPeca& peca : ref.St->Modelo) le = le || peca.Tipo == TPeca::Pagina;
  LePaginaCache[n] = le;
  return le;
}

// Appends a new page (closing the open one). False when closing the open page
// already began the next one (an after-page handler printed a section).
bool TnrwReport::Impl::OpenPage() {
  if (PageOpen) ClosePage();
  if (PageOpen) return false;
  R->FPageEndPending = false;
  // The pages before the new one are final: a streaming run hands them over.
  if (PageSink) R->FlushPages();
  if (PagesOpened == 0 && R->FOnPageSetup) {
    // The page set-up of the run, once, before its first page; a handler
    // whose owner is gone is dropped unrun.
    if (HandleRegistry::Resolve(R->FOnPageSetupOwner)) {
      TPageEvent handler = R->FOnPageSetup;
      handler(R);
    } else {
      R->FOnPageSetup = nullptr;
      R->FOnPageSetupOwner = 0;
    }
  }
  TPrintPage page;
  page.Sections = std::move(SecoesLivres);
  page.Sections.clear();
  SecoesLivres = {};
  page.Index = ++PagesOpened;
  page.PageNo = ++R->FPageNo;
  R->FUltimaPagina = R->FPageNo;
  R->FLog.Pages.push_back(std::move(page));
  PageOpen = true;
  Cursor = 0;
  BodyStart = 0;
  LastInstance.clear();
  return true;
}

void TnrwReport::Impl::StartPage(bool printHeader) {
  if (!OpenPage()) return;
  if (printHeader) {
    ++NoBreak;
    TOnExit noBreak([this] { --NoBreak; });
    if (R->OnPageHeader) R->OnPageHeader(R);
    R->RepPrintSection(1);
    SobCabecalho = Cursor - TopoSobCabecalho;
    RepetirTitulos();
  }
  BodyStart = Cursor;
}

// Prints the footer (section 50) at the bottom, marks the page closed and
// fires OnAfterPage.
void TnrwReport::Impl::ClosePage() {
  if (!PageOpen || Closing) return;
  {
    Closing = true;
    ++NoBreak;
    TOnExit closing([this] {
      --NoBreak;
      Closing = false;
      PageOpen = false;
    });
    // The section that closes the page's body, under its last section (the
    // foot kept leaves it the room).
    if (PeFecho != 0 && Cursor > BodyStart && SecaoDe(PeFecho) && SecaoDe(PeFecho)->Visible) {
      if (R->OnBeforeSection) R->OnBeforeSection(R, PeFecho);
      PlaceSection(PeFecho);
      if (R->OnAfterSection) R->OnAfterSection(R, PeFecho);
    }
    if (Rodape) {
      if (Depth >= kMaxSectionDepth)
        throw Exception("Impressão do rodapé interrompida: mais de " + std::to_string(kMaxSectionDepth) +
                        " impressões de seção aninhadas.");
      ++Depth;
      TOnExit depthGuard([this] { --Depth; });
      if (R->OnBeforeSection) R->OnBeforeSection(R, 50);
      TnpqSection* footer = R->GetSections(50);
      if (footer && footer->Visible) {
        Cursor = std::max(Cursor, PrintableHeight(R->FDef.Page) - AlturaDaSecao(footer->Height));
        PlaceSection(50);
      }
      if (R->OnAfterSection) R->OnAfterSection(R, 50);
    }
  }
  if (R->OnAfterPage) R->OnAfterPage(R);
}

void TnrwReport::Impl::PlaceSection(int n) {
  TPrintSection inst;
  Tomar(n, inst);
  PlaceSection(n, MayGrow(n), std::move(inst));
}

void TnrwReport::Impl::PlaceSection(int n, bool mayGrow, TPrintSection&& inst) {
  const TnpqSection* sec = SecaoDe(n);
  ResolveObjects(n, inst.Objects);
  const int height = mayGrow ? HeightWithText(inst.Objects, AlturaDaSecao(sec->Height)) : AlturaDaSecao(sec->Height);
  PlaceObjects(n, std::move(inst), height);
}

void TnrwReport::Impl::PlaceObjects(int n, std::vector<TPrintObject> objects, int height) {
  TPrintSection ps;
  ps.Objects = std::move(objects);
  PlaceObjects(n, std::move(ps), height);
}

void TnrwReport::Impl::PlaceObjects(int n, TPrintSection&& ps, int height) {
  const TnpqSection* sec = SecaoDe(n);
  ps.Number = n;
  ps.Name = sec->Name;
  ps.Top = Cursor;
  ps.BackColor = sec->BackColor;
  ps.Heading = sec->Heading;
  ps.Height = height;
  Cursor += ps.Height;
  TPrintPage& page = R->FLog.Pages.back();
  page.Sections.push_back(std::move(ps));
  SetLastInstance(n, page.Sections.size() - 1);
}

// ---- storage of pages handed over ---------------------------------------------

void TnrwReport::Impl::Tomar(int n, TPrintSection& inst) {
  std::vector<TPrintSection>& livres = ReservaDe(n);
  if (livres.empty()) return;
  inst = std::move(livres.back());
  livres.pop_back();
}

void TnrwReport::Impl::Devolver(int n, TPrintSection&& inst) {
  std::vector<TPrintSection>& livres = ReservaDe(n);
  if (livres.size() < kMaxReserva) livres.push_back(std::move(inst));
}

// Takes back the storage of a page the sink is done with (the sink may have
// moved it away: then there is nothing to take).
void TnrwReport::Impl::Recolher(TPrintPage& page) {
  for (TPrintSection& s : page.Sections) Devolver(s.Number, std::move(s));
  page.Sections.clear();
  if (page.Sections.capacity() > SecoesLivres.capacity()) SecoesLivres = std::move(page.Sections);
}

// ---- sections continued over pages ------------------------------------------------

bool TnrwReport::Impl::HasRichLines(const std::vector<TPrintObject>& objects) {
  for (const TPrintObject& o : objects)
    if (o.Visible && !o.Lines.empty() && o.Kind == "richmemo") return true;
  return false;
}

// Where a section instance may be cut: the bottom of a line of one of its
// rich memos that cuts through no line of another. The lowest such place no
// lower than `room` (0 when none), or with `smallest` the highest place of
// all (the first line's bottom: a line taller than a page still goes).
int TnrwReport::Impl::CutAt(const std::vector<TPrintObject>& objects, int room, bool smallest) {
  std::vector<int> bottoms;
  for (const TPrintObject& o : objects)
    if (o.Visible && o.Kind == "richmemo")
      for (const TPrintLine& l : o.Lines) bottoms.push_back(o.Top + l.Top + l.Height);
  std::sort(bottoms.begin(), bottoms.end());
  // A cut goes through no line, between no two lines of one table row, and
  // leaves no table heading alone at a page's foot.
  auto clean = [&](int cut) {
    for (const TPrintObject& o : objects)
      if (o.Visible && o.Kind == "richmemo")
        for (std::size_t i = 0; i < o.Lines.size(); ++i) {
          const TPrintLine& l = o.Lines[i];
          if (o.Top + l.Top < cut && cut < o.Top + l.Top + l.Height) return false;
          if (cut == o.Top + l.Top + l.Height && l.Table != 0 && i + 1 < o.Lines.size()) {
            const TPrintLine& next = o.Lines[i + 1];
            if (next.Table == l.Table && (next.TableRow == l.TableRow || (l.Heading && !next.Heading))) return false;
          }
        }
    return true;
  };
  if (smallest) {
    for (int b : bottoms)
      if (b > 0 && clean(b)) return b;
    return 0;
  }
  for (auto it = bottoms.rbegin(); it != bottoms.rend(); ++it)
    if (*it > 0 && *it <= room && clean(*it)) return *it;
  return 0;
}

// Cuts the objects of a section instance at `cut` (section coordinates):
// what lies above stays in `objects`, the rest is returned moved up by
// `cut`. A rich memo keeps its lines above the cut and hands the others on;
// any other object goes where its top is. A table cut after its heading
// starts its rest with a copy of the heading's lines: `added` is the height
// they add to the rest (the objects below move down by as much).
std::vector<TPrintObject> TnrwReport::Impl::SplitAt(std::vector<TPrintObject>& objects, int cut, int& added) {
  std::vector<TPrintObject> above, below;
  added = 0;
  for (TPrintObject& o : objects) {
    if (o.Kind == "richmemo" && !o.Lines.empty() && o.Top < cut) {
      std::size_t k = 0;
      while (k < o.Lines.size() && o.Top + o.Lines[k].Top + o.Lines[k].Height <= cut) ++k;
      if (k < o.Lines.size()) {
        TPrintObject rest = o;
        const TPrintLine& first = o.Lines[k];
        rest.Lines.clear();
        if (first.Table != 0 && !first.Heading)
          for (std::size_t i = 0; i < k; ++i)
            if (o.Lines[i].Table == first.Table && o.Lines[i].Heading) rest.Lines.push_back(o.Lines[i]);
        int heading = 0;
        for (TPrintLine& l : rest.Lines) l.Top = heading, heading += l.Height;
        added = std::max(added, heading);
        const int t0 = first.Top;
        for (std::size_t i = k; i < o.Lines.size(); ++i) {
          rest.Lines.push_back(o.Lines[i]);
          rest.Lines.back().Top += heading - t0;
        }
        rest.Top = std::max(0, o.Top + t0 - cut);
        rest.Height = std::max(RichLinesHeight(rest.Lines), o.Height - t0 + heading);
        rest.Text = RichLinesText(rest.Lines);
        below.push_back(std::move(rest));
      }
      if (k > 0) {
        o.Lines.resize(k);
        o.Height = RichLinesHeight(o.Lines);
        o.Text = RichLinesText(o.Lines);
        above.push_back(std::move(o));
      }
    } else if (o.Top < cut) {
      above.push_back(std::move(o));
    } else {
      o.Top -= cut;
      below.push_back(std::move(o));
    }
  }
  if (added > 0)
    for (TPrintObject& o : below)
      if (o.Kind != "richmemo") o.Top += added;
  objects = std::move(above);
  return below;
}

// Places a section instance that may run over the page: as much as fits at
// a line boundary, then a new page (header included) for the rest, until
// all is placed. What is left under the last line of text with no object in
// it (the section's bottom padding) is not carried to a new page.
void TnrwReport::Impl::PlaceSplit(int n, std::vector<TPrintObject> objects, int height) {
  bool fresh = Cursor <= BodyStart;
  for (;;) {
    const int bodyBottom = FundoDoCorpo();
    const int room = bodyBottom - Cursor;
    if (height <= room) break;
    int cut = CutAt(objects, room, false);
    if (cut <= 0) {
      if (!fresh) {
        StartPage(true);
        fresh = true;
        continue;
      }
      cut = CutAt(objects, room, true);
      if (cut <= 0 || cut >= height) break;
    }
    int added = 0;
    std::vector<TPrintObject> rest = SplitAt(objects, cut, added);
    if (rest.empty()) {
      height = std::max(cut, std::min(height, room));
      break;
    }
    PlaceObjects(n, std::move(objects), cut);
    objects = std::move(rest);
    height += added - cut;
    StartPage(true);
    fresh = true;
  }
  PlaceObjects(n, std::move(objects), height);
}

void TnrwReport::SetCSLIsPageEnd(bool v) {
  if (!v) {
    FPageEndPending = false;
    return;
  }
  if (FPageEndPending) return;
  P->Soltar();
  if (FPageEndPending) return;
  P->DescartarAdiada();
  FPageEndPending = true;
  if (P->PageOpen && !P->Closing) P->ClosePage();
}

void TnrwReport::SetPageNo(int n) { FPageNo = n; }

void TnrwReport::RenumerarPagina(int n) {
  FPageNo = n;
  FUltimaPagina = n;
  if (P->PageOpen && !FLog.Pages.empty()) FLog.Pages.back().PageNo = n;
}

int TnrwReport::PageCount() const { return P->PagesOpened; }

void TnrwReport::SetPageSetup(int kind, double widthInches, double heightInches) {
  if (P->PagesOpened > 0) return;
  if (widthInches <= 0 || heightInches <= 0) return;
  FDef.Page.Width = int(std::lround(widthInches * 96));
  FDef.Page.Height = int(std::lround(heightInches * 96));
  FDef.Page.Landscape = kind == 1;
  FLog.Page = FDef.Page;
}

void TnrwReport::SetOnPageSetup(TObject* owner, TPageEvent handler) {
  FOnPageSetup = owner ? std::move(handler) : TPageEvent();
  FOnPageSetupOwner = FOnPageSetup ? owner->Handle() : 0;
}

bool TnrwReport::HasOnPageSetup() const {
  return FOnPageSetup && HandleRegistry::Resolve(FOnPageSetupOwner) != nullptr;
}

void TnrwReport::SetPageSink(std::function<void(TPrintPage&&)> sink) { P->PageSink = std::move(sink); }

void TnrwReport::FlushPages() {
  if (!P->PageSink) return;
  // An open page may still grow: it stays in the log.
  const std::size_t closed = FLog.Pages.size() - (P->PageOpen && !FLog.Pages.empty() ? 1 : 0);
  if (closed == 0) return;
  // Moved out of the log first, so that a sink that raises leaves the log
  // consistent (the run fails anyway).
  std::vector<TPrintPage> pages(std::make_move_iterator(FLog.Pages.begin()),
                                std::make_move_iterator(FLog.Pages.begin() + std::ptrdiff_t(closed)));
  FLog.Pages.erase(FLog.Pages.begin(), FLog.Pages.begin() + std::ptrdiff_t(closed));
  if (FLog.Pages.empty()) P->LastInstance.clear();
  for (TPrintPage& page : pages) {
    P->PageSink(std::move(page));
    P->Recolher(page);
  }
}

void TnrwReport::ExportarLinha(const std::vector<Variant>& valores) {
  if (!FExportRequested || !FDataSet || FDataSet->FieldCount() == 0) return;
  if (int(valores.size()) != FDataSet->FieldCount())
    throw Exception("Linha de exportação com " + std::to_string(valores.size()) + " valores; a tabela tem " +
                    std::to_string(FDataSet->FieldCount()) + " colunas.");
  FDataSet->AppendRecord(valores);
  ExportRowPosted();
}

void TnrwReport::BeginPage(bool printHeader) {
  P->Soltar();
  P->DescartarAdiada();
  P->StartPage(printHeader);
}

void TnrwReport::AcrescentarPagina(TPrintPage&& page) {
  P->Soltar();
  P->DescartarAdiada();
  if (P->PageOpen) P->ClosePage();
  FPageEndPending = false;
  page.Index = ++P->PagesOpened;
  page.PageNo = ++FPageNo;
  FLog.Pages.push_back(std::move(page));
  P->LastInstance.clear();
  if (P->PageSink) FlushPages();
}

void TnrwReport::FinishPage() {
  P->Soltar();
  P->DescartarAdiada();
  P->ClosePage();
  FPageEndPending = false;
}

void TnrwReport::Finish() {
  P->Soltar();
  P->Grupos.clear();
  P->DescartarAdiada();
  P->ClosePage();
  FPageEndPending = false;
}

void TnrwReport::RefreshLastInstance(int n) {
  if (FLog.Pages.empty()) return;
  const std::size_t* ultima = P->FindLastInstance(n);
  if (!ultima) return;
  const std::size_t indice = *ultima;
  TPrintPage& page = FLog.Pages.back();
  TPrintSection& sec = page.Sections.at(indice);
  P->ResolveObjects(n, sec.Objects);
  // Texts of more lines than before make the instance taller: the sections
  // placed under it on the page move down with it.
  TnpqSection* def = GetSections(n);
  if (!def || !P->MayGrow(n)) return;
  const int altura = Impl::HeightWithText(sec.Objects, AlturaDaSecao(def->Height));
  const int delta = altura - sec.Height;
  if (delta <= 0) return;
  sec.Height = altura;
  for (std::size_t i = indice + 1; i < page.Sections.size(); ++i) page.Sections[i].Top += delta;
  P->Cursor += delta;
  if (P->BodyStart >= sec.Top + altura - delta) P->BodyStart += delta;
}

int TnrwReport::GetSectionTop(int n) const {
  if (FLog.Pages.empty()) return -1;
  const std::size_t* ultima = P->FindLastInstance(n);
  return ultima ? FLog.Pages.back().Sections.at(*ultima).Top : -1;
}

// ---- objects -------------------------------------------------------------------

namespace {
template <class T>
T* FindAs(const std::unordered_map<std::string, TnpqObject*>& byName, const std::string& name) {
  auto it = byName.find(UpperCase(name));
  return it == byName.end() ? nullptr : dynamic_cast<T*>(it->second);
}
}  // namespace

TnpqLabel* TnrwReport::LabelByName(const std::string& name) { return FindAs<TnpqLabel>(P->ByName, name); }
TnpqShape* TnrwReport::ShapeByName(const std::string& name) { return FindAs<TnpqShape>(P->ByName, name); }
TnpqImage* TnrwReport::ImageByName(const std::string& name) { return FindAs<TnpqImage>(P->ByName, name); }
TnpqChart* TnrwReport::GraficoByName(const std::string& name) { return FindAs<TnpqChart>(P->ByName, name); }

namespace {
std::string Maiusculas(const std::string& s) { return UpperCase(s); }
}  // namespace


int TnrwReport::AddLabel(int section, const std::string& name, int left, int top, int height, int width,
                         const std::string& caption, bool) {
  auto l = std::make_unique<TnpqLabel>();
  l->Caption = caption;
  l->Font.Name = "";
  Impl::TLabelState& st = P->Labels[l.get()];
  st.DefCaption = caption;
  st.Modelo = Impl::Compilar(caption);
  l->Kind = "label";
  return P->IncluirObjeto(std::move(l), section, name, left, top, height, width);
}

int TnrwReport::AddLine(int section, const std::string& name, int left, int top, int height, int width, bool) {
  auto s = std::make_unique<TnpqShape>();
  s->Shape = height <= 1 ? "hline" : "vline";
  s->Kind = "shape";
  return P->IncluirObjeto(std::move(s), section, name, left, top, height, width);
}

bool TnrwReport::ObjectNameExists(const std::string& name) const { return P->ByName.count(Maiusculas(name)) > 0; }

int TnrwReport::GetObjectCount() const { return int(P->Objects.size()); }

TnpqObject* TnrwReport::GetObjects(int index) {
  return index >= 0 && index < int(P->Objects.size()) ? P->Objects[std::size_t(index)].get() : nullptr;
}

int TnrwReport::GetObjectNameIndex(const std::string& name) const {
  auto it = P->ByName.find(Maiusculas(name));
  if (it == P->ByName.end()) return -1;
  for (std::size_t i = 0; i < P->Objects.size(); ++i)
    if (P->Objects[i].get() == it->second) return int(i);
  return -1;
}

void TnrwReport::SetNativeObjCaption(const std::string& name, const std::string& text) {
  TnpqLabel* l = LabelByName(name);
  if (!l) throw Exception("O relatório '" + FDef.Module + "' não tem o objeto de texto '" + name + "'.");
  l->Caption = text;
  P->Labels[l].CaptionSet = true;
}

// The current row's value of a main-query field as the label shows it; false
// when there is no main query or it has no such field.
bool TnrwReport::Impl::FieldText(const std::string& field, const std::string& mask, std::string& out) const {
  TnClientDataSet* ds = R->FDataSet.get();
  if (!ds || !ds->Active()) return false;
  TField* f = ds->FindField(field);
  if (!f) return false;
  out.clear();
  if (ds->IsEmpty() || f->IsNull()) return true;
  if (!mask.empty()) {
    switch (f->DataType()) {
      case ftDate: case ftTime: case ftDateTime:
        out = FormatDateTime(mask, f->AsDateTime());
        return true;
      default:
        if (f->IsNumeric()) {
          out = FormatFloat(mask, f->AsFloat());
          return true;
        }
    }
  }
  out = f->AsString();
  return true;
}

namespace {
// Whether a caption token may name one of the report's own values
// ("Step_1.", "PageNo", "Date"): every other token is a parameter, looked up
// at once. A token with a non-ASCII byte takes the full comparison.
bool PodeSerValorProprio(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  const char c = name[0];
  return c == 's' || c == 'S' || c == 'p' || c == 'P' || c == 'd' || c == 'D';
}
bool Branco(char c) { return static_cast<unsigned char>(c) <= ' '; }
}  // namespace

TnrwReport::Impl::TModelo TnrwReport::Impl::Compilar(const std::string& text) {
  TModelo modelo;
  auto literal = [&](const char* p, std::size_t n) {
    if (n == 0) return;
    if (modelo.empty() || modelo.back().Tipo != TPeca::Literal) modelo.push_back(TPeca{});
    modelo.back().Texto.append(p, n);
  };
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '[') {
      std::size_t j = text.find_first_of("[]\n", i + 1);
      if (j != std::string::npos && text[j] == ']') {
        const std::string token = text.substr(i + 1, j - i - 1);
        // The caption's own token text serves as the name unless it has blanks to trim.
        const bool aparar = !token.empty() && (Branco(token.front()) || Branco(token.back()));
        TPeca peca;
        peca.Tipo = TPeca::Parametro;
        peca.Texto = aparar ? Trim(token) : token;
        if (PodeSerValorProprio(peca.Texto)) {
          if (StartsText("Step_1.", peca.Texto)) {
            peca.Tipo = TPeca::Campo;
            peca.Texto.erase(0, 7);
          } else if (SameText(peca.Texto, "PageNo")) {
            peca.Tipo = TPeca::Pagina;
          } else if (SameText(peca.Texto, "Date")) {
            peca.Tipo = TPeca::Data;
          }
        }
        modelo.push_back(std::move(peca));
        i = j + 1;
        continue;
      }
    }
    // Literal text up to the next bracket.
    std::size_t k = text.find('[', i + 1);
    if (k == std::string::npos) k = text.size();
    literal(text.data() + i, k - i);
    i = k;
  }
  return modelo;
}

void TnrwReport::Impl::Expandir(const TModelo& modelo, std::string& out) const {
  for (const TPeca& p : modelo) {
    switch (p.Tipo) {
      case TPeca::Literal:
        out += p.Texto;
        break;
      case TPeca::Parametro: {
        // Blank or absent: "".
        const uint64_t geracao = R->FParams.Geracao();
        if (!p.Item || p.Geracao != geracao) {
          p.Item = R->FParams.ParamUnCheck(p.Texto);
          p.Geracao = geracao;
        }
        if (p.Item && !p.Item->IsBlank()) out += p.Item->Value();
        break;
      }
      case TPeca::Campo: {
        std::string v;
        FieldText(p.Texto, "", v);
        out += v;
        break;
      }
      case TPeca::Pagina:
        out += IntToStr(R->FLog.Pages.empty() ? R->FPageNo : R->FLog.Pages.back().PageNo);
        break;
      case TPeca::Data: {
        std::string d = R->FParams.GetValues("pDataEmissao");
        if (d.empty()) d = nDMDBXDataModel::GetValue("gDataEmissao");
        out += d.empty() ? DateToStr(Date()) : d;
        break;
      }
    }
  }
}

std::string TnrwReport::Impl::ExpandCaption(const std::string& text) const {
  std::string out;
  Expandir(Compilar(text), out);
  return out;
}

void TnrwReport::Impl::ResolveObjects(int n, std::vector<TPrintObject>& out) const {
  const std::vector<TRef>* refs = RefsOf(n);
  if (!refs) {
    out.clear();
    return;
  }
  out.resize(refs->size());
  std::size_t k = 0;
  for (const TRef& ref : *refs) ResolveObject(ref, out[k++]);
  const TPageSetup& pagina = R->FLog.Page;
  WidenFigures(out, pagina.Width - pagina.MarginLeft - pagina.MarginRight);
}

// ---- figures wider than their boxes -----------------------------------------------

namespace {
// The characters of a figure: 1 a digit, 2 a sign or separator, 3 a final
// debit or credit mark, 0 anything else.
constexpr char kSinaisFigura[] = ".,()-+% ";
struct TClassesFigura {
  unsigned char Classe[256] = {};
  constexpr TClassesFigura() {
    for (int c = '0'; c <= '9'; ++c) Classe[c] = 1;
    for (const char* p = kSinaisFigura; *p; ++p) Classe[static_cast<unsigned char>(*p)] = 2;
    Classe[static_cast<unsigned char>('D')] = Classe[static_cast<unsigned char>('C')] = 3;
  }
};
constexpr TClassesFigura kClassesFigura;

// A figure: digits with the signs and separators of an amount or a
// percentage ("(1.017.177,39)", "-12,5%", "1.234,56D"), nothing else.
bool EFigura(const std::string& t) {
  bool digito = false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    switch (kClassesFigura.Classe[static_cast<unsigned char>(t[i])]) {
      case 1: digito = true; break;
      case 2: break;
      case 3:
        if (i + 1 != t.size()) return false;
        break;
      default: return false;
    }
  }
  return digito;
}
}  // namespace

// A one-line figure (an amount, a percentage) wider than its box, by the
// font's measure or by the text output's columns, takes the blank room beside
// the box on the side its alignment grows to (a right-aligned figure to the
// left, a left-aligned one to the right), as far as the next text's box less
// one column of the text output and the printable width: neither the PDF
// nor the text output then drops a digit or a bracket of it. When the next
// text on the left of a right-aligned figure is itself a right-aligned
// figure with blank room on its own left, that figure moves left as far as
// needed (the figures of a row of amount columns, wider than their columns,
// step aside one after the other from the right). A figure that finds no
// such room keeps its box (and is clipped as any text).
namespace {
bool MesmaFonte(const TPrintFont& a, const TPrintFont& b);
}  // namespace

const TnrwReport::Impl::TAvancoFigura& TnrwReport::Impl::FigureAdvance(const TPrintFont& font) const {
  for (const auto& [fonte, avanco] : FFigureAdvances)
    if (MesmaFonte(fonte, font)) return *avanco;
  auto avanco = std::make_unique<TAvancoFigura>();
  avanco->fill(0);
  for (int c = 0; c < 128; ++c)
    if (kClassesFigura.Classe[c] != 0) (*avanco)[std::size_t(c)] = MeasureTextWidth(std::string(1, char(c)), font);
  FFigureAdvances.emplace_back(font, std::move(avanco));
  return *FFigureAdvances.back().second;
}

void TnrwReport::Impl::WidenFigures(std::vector<TPrintObject>& objects, int printableWidth) const {
  constexpr int kCol = kTextColumnUnits;
  auto figura = [&](const TPrintObject& o) {
    return o.Visible && o.Width > 0 && o.Alignment != taCenter && !o.Text.empty() && o.Text.size() <= 40 &&
           EFigura(o.Text) && (o.Kind == "label" || o.Kind == "memo");
  };
  // The span [left, right) a figure needs when its box's growing side stays
  // at `right` (right-aligned) or `left` (left-aligned).
  auto precisa = [&](const TPrintObject& o, int left, int right, int& esquerda, int& fim) {
    std::string t = o.Text;
    t.erase(t.find_last_not_of(' ') + 1);
    const int len = int(t.size());  // a figure is plain ASCII
    const int medida = int(std::ceil(MeasureTextWidth(t, o.Font) - 1e-6));
    esquerda = left, fim = right;
    if (o.Alignment == taRightJustify) {
      // The text output ends the figure at the column of the right edge.
      const int colFim = std::max(0, right) / kCol;
      esquerda = std::min({left, (colFim - len) * kCol, right - medida});
    } else {
      const int colIni = std::max(0, left) / kCol;
      fim = std::max({right, (colIni + len) * kCol, left + medida});
    }
  };
  // The room beside object i: up to the nearest box of another text on the
  // same band (one blank column of the text output between two texts), the
  // nearest on the left in `vizinho` (-1 for none); `sobreposta` when a
  // box already overlaps it. Object `salvo` is not counted.
  auto espaco = [&](std::size_t i, int left, int right, std::size_t salvo, int& limiteEsq, int& limiteDir,
                    int& vizinho) {
    const TPrintObject& o = objects[i];
    limiteEsq = 0, limiteDir = printableWidth > 0 ? printableWidth : 1 << 30;
    vizinho = -1;
    for (std::size_t j = 0; j < objects.size(); ++j) {
      const TPrintObject& b = objects[j];
      if (j == i || j == salvo || !b.Visible || b.Text.find_first_not_of(' ') == std::string::npos) continue;
      const int altA = std::max(1, o.Height), altB = std::max(1, b.Height);
      if (!(o.Top < b.Top + altB && b.Top < o.Top + altA)) continue;
      if (b.Left + b.Width <= left) {
        const int lim = ((std::max(0, b.Left + b.Width) + kCol - 1) / kCol + 1) * kCol;
        if (lim > limiteEsq || vizinho < 0) limiteEsq = std::max(limiteEsq, lim), vizinho = int(j);
      } else if (b.Left >= right) {
        limiteDir = std::min(limiteDir, (std::max(0, b.Left) / kCol - 1) * kCol);
      } else {
        return false;  // boxes that already overlap: left as they are
      }
    }
    return true;
  };
  // Most instances have every figure within its box: nothing to widen, and
  // no figure moves aside.
  bool algumCresce = false;
  for (std::size_t i = 0; i < objects.size() && !algumCresce; ++i) {
    const TPrintObject& o = objects[i];
    if (!figura(o)) continue;
    {
      // Within its box by the text output's columns and by the widest
      // advance of its characters: within it by its measure too.
      const int len = int(o.Text.find_last_not_of(' ') + 1);
      // Its measure: its characters' advances added in order, as the text
      // is measured.
      const TAvancoFigura& avanco = FigureAdvance(o.Font);
      double largura = 0;
      for (int k = 0; k < len; ++k) largura += avanco[static_cast<unsigned char>(o.Text[std::size_t(k)])];
      const int limite = int(std::ceil(largura + 1e-6));
      const int direita = o.Left + o.Width;
      const bool cabe = o.Alignment == taRightJustify
                            ? (std::max(0, direita) / kCol - len) * kCol >= o.Left && direita - limite >= o.Left
                            : (std::max(0, o.Left) / kCol + len) * kCol <= direita && o.Left + limite <= direita;
      if (cabe) continue;
    }
    int esquerda, fim;
    precisa(o, o.Left, o.Left + o.Width, esquerda, fim);
    algumCresce = esquerda != o.Left || fim != o.Left + o.Width;
  }
  if (!algumCresce) return;
  // From the rightmost figure to the left, so that one that moves aside
  // is then served in its new place.
  std::vector<std::size_t> ordem;
  for (std::size_t i = 0; i < objects.size(); ++i)
    if (figura(objects[i])) ordem.push_back(i);
  std::stable_sort(ordem.begin(), ordem.end(), [&](std::size_t a, std::size_t b) {
    return objects[a].Left + objects[a].Width > objects[b].Left + objects[b].Width;
  });
  for (std::size_t i : ordem) {
    TPrintObject& o = objects[i];
    const int direita = o.Left + o.Width;
    int esquerda, fim;
    precisa(o, o.Left, direita, esquerda, fim);
    if (esquerda == o.Left && fim == direita) continue;
    int limiteEsq, limiteDir, vizinho;
    // Only a side that grows needs the room: a right-aligned figure keeps
    // its right edge, even against a mark that closes it (a bracket).
    if (!espaco(i, o.Left, direita, objects.size(), limiteEsq, limiteDir, vizinho) || (fim > direita && fim > limiteDir))
      continue;
    if (esquerda < limiteEsq && vizinho >= 0 && o.Alignment == taRightJustify) {
      // A right-aligned figure on the left may step aside.
      TPrintObject& b = objects[std::size_t(vizinho)];
      const int novaDireita = (esquerda / kCol - 1) * kCol;
      if (figura(b) && b.Alignment == taRightJustify && novaDireita > 0 && novaDireita < b.Left + b.Width) {
        int bEsq, bFim;
        precisa(b, std::min(b.Left, novaDireita), novaDireita, bEsq, bFim);
        int bLimEsq, bLimDir, bViz;
        if (espaco(std::size_t(vizinho), bEsq, novaDireita, i, bLimEsq, bLimDir, bViz) && bEsq >= bLimEsq &&
            novaDireita <= bLimDir) {
          const int antesEsq = b.Left, antesLarg = b.Width;
          b.Left = bEsq;
          b.Width = novaDireita - bEsq;
          if (!espaco(i, o.Left, direita, objects.size(), limiteEsq, limiteDir, vizinho) || esquerda < limiteEsq)
            b.Left = antesEsq, b.Width = antesLarg;  // no use: it stays
        }
      }
    }
    if (esquerda < limiteEsq) continue;
    o.Width = fim - esquerda;
    o.Left = esquerda;
  }
}

namespace {
// Copies a text over one that is most often the same (an object's kind, name
// or font printed again on storage taken back from an earlier page): equal
// texts are left as they are.
// Compared in words here: these texts are short, and a call to the library's
// comparison costs more than the comparison.
[[gnu::always_inline]] inline bool MesmoTexto(const std::string& a, const std::string& b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char* x = a.data();
  const char* y = b.data();
  auto palavra = [](const char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
  };
  auto meia = [](const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  };
  if (n >= 8) {
    // Whole words, the last one overlapping the one before when the length is no multiple of 8.
    for (std::size_t i = 0; i + 8 < n; i += 8)
      if (palavra(x + i) != palavra(y + i)) return false;
    return palavra(x + n - 8) == palavra(y + n - 8);
  }
  if (n >= 4) return meia(x) == meia(y) && meia(x + n - 4) == meia(y + n - 4);
  for (std::size_t i = 0; i < n; ++i)
    if (x[i] != y[i]) return false;
  return true;
}
bool MesmaFonte(const TPrintFont& a, const TPrintFont& b) {
  return a.Size == b.Size && a.Bold == b.Bold && a.Italic == b.Italic && a.Underline == b.Underline &&
         a.Color == b.Color && MesmoTexto(a.Name, b.Name);
}
[[gnu::always_inline]] inline void Copiar(std::string& destino, const std::string& origem) {
  if (!MesmoTexto(destino, origem)) destino = origem;
}
}  // namespace

// Every field is written: `po` may hold an earlier instance of any object.
void TnrwReport::Impl::ResolveObject(const TRef& ref, TPrintObject& po) const {
  static const TPrintFont kFontePadrao;
  const TnpqObject* o = ref.O;
  Copiar(po.Kind, o->Kind);
  Copiar(po.Name, o->Name);
  po.Left = o->Left;
  po.Top = o->Top;
  po.Width = o->Width;
  po.Height = o->Height;
  po.Visible = o->Visible;
  if (!ref.S) {
    po.Shape.clear();
    po.PenWidth = 1;
  }
  if (!ref.I) {
    po.ImageKind.clear();
    po.ImageBytes.clear();
  }
  if (!ref.C) po.Chart.reset();
  po.Lines.clear();
  if (const TnpqLabel* l = ref.L) {
    po.Alignment = l->Alignment;
    po.WordWrap = l->WordWrap;
    // The label's font (ToPrintFont, field by field: the name stays the
    // default's when the label has none).
    Copiar(po.Font.Name, l->Font.Name.empty() ? kFontePadrao.Name : l->Font.Name);
    po.Font.Size = l->Font.Size;
    po.Font.Bold = l->Font.Style & fsBold;
    po.Font.Italic = l->Font.Style & fsItalic;
    po.Font.Underline = l->Font.Style & fsUnderline;
    po.Font.Color = l->Font.Color;
    po.BackColor = l->BackColor;
    const Impl::TLabelState& st = *ref.St;
    std::string& text = po.Text;
    if (!l->Lines.empty()) text = Join(l->Lines, "\n");
    else if (st.CaptionSet || l->Caption != st.DefCaption) Copiar(text, l->Caption);
    else if (l->Field.empty() || !FieldText(l->Field, l->Mask, text)) {
      text.clear();
      Expandir(st.Modelo, text);
    }
    if (ref.Rich) {
      if (!text.empty()) {
        const TRichDocument doc =
            ModoRich && IsRichText(text) ? ParseRichText(text) : PlainRichDocument(text, po.Font, l->Alignment);
        po.Lines = LayoutRichDocument(doc, l->Width, po.Font);
      }
      text = RichLinesText(po.Lines);
    } else if (l->WordWrap && l->Width > 0 && !text.empty()) {
      Impl::TLabelState& q = *ref.St;
      if (q.QuebraLargura != l->Width || !MesmoTexto(q.QuebraTexto, text) || !MesmaFonte(q.QuebraFonte, po.Font)) {
        q.QuebraLinhas = Join(TWrapper(l->Width, po.Font).Text(text), "\n");
        q.QuebraTexto = text;
        q.QuebraLargura = l->Width;
        q.QuebraFonte = po.Font;
      }
      Copiar(text, q.QuebraLinhas);
    }
    return;
  }
  po.Alignment = taLeftJustify;
  po.WordWrap = false;
  po.BackColor = 0xFFFFFFFF;
  po.Text.clear();
  if (const TnpqShape* s = ref.S) {
    po.Font = kFontePadrao;
    po.Shape = s->Shape;
    po.PenWidth = s->PenWidth;
  } else if (const TnpqImage* img = ref.I) {
    po.Font = kFontePadrao;
    po.ImageKind = img->ImageKind;
    po.ImageBytes = img->Bytes;
  } else if (const TnpqChart* ch = ref.C) {
    po.Font = ch->Font;
    TChartData copia = ch->Copia();
    for (std::string& linha : copia.Title) linha = ExpandCaption(linha);
    po.Chart = std::make_shared<const TChartData>(std::move(copia));
  } else {
    po.Font = kFontePadrao;
  }
}

// ---- sections that grow with their texts ---------------------------------------

// A section whose labels may hold more than one line: word-wrapped labels and
// labels given lines or a caption with line breaks while running.
bool TnrwReport::Impl::MayGrow(int n) const {
  const std::vector<TRef>* refs = RefsOf(n);
  if (!refs) return false;
  for (const TRef& ref : *refs)
    if (const TnpqLabel* l = ref.L)
      if (l->Visible && (l->WordWrap || l->Lines.size() > 1 || ref.Rich || l->Caption.find('\n') != std::string::npos))
        return true;
  return false;
}

// The height a section instance takes, laid out for texts of several lines:
// a text whose lines reach below its box grows the box (one line is at least
// a row of the text output), the objects that start below the box move down
// by as much, and the section grows so that the room the definition left
// under each object stays under it. Objects beside a grown text keep their
// places. Without such texts the objects and the height stay as defined.
int TnrwReport::Impl::HeightWithText(std::vector<TPrintObject>& objects, int height) {
  constexpr double kTextRow = 14;  // a line of the text output
  // Most instances have no text of several lines: nothing grows or moves.
  bool algumCresce = false;
  for (const TPrintObject& o : objects)
    if (o.Visible && (!o.Lines.empty() || o.Text.find('\n') != std::string::npos) &&
        (o.Kind == "richmemo" ? !o.Lines.empty()
                              : (o.Kind == "label" || o.Kind == "memo") && o.Text.find('\n') != std::string::npos)) {
      algumCresce = true;
      break;
    }
  if (!algumCresce) return height;
  struct TCrescimento {
    int Fundo;   // the box's bottom as defined
    int Desvio;  // how far the box moved down
    int Cresce;  // how much taller it became
  };
  std::vector<TCrescimento> crescidos;
  std::vector<std::size_t> ordem(objects.size());
  for (std::size_t i = 0; i < ordem.size(); ++i) ordem[i] = i;
  std::stable_sort(ordem.begin(), ordem.end(), [&](std::size_t a, std::size_t b) { return objects[a].Top < objects[b].Top; });
  int need = height;
  bool mudou = false;
  for (std::size_t i : ordem) {
    TPrintObject& o = objects[i];
    const int fundo = o.Top + o.Height;
    int desvio = 0;
    for (const TCrescimento& c : crescidos)
      if (c.Fundo <= o.Top) desvio = std::max(desvio, c.Desvio + c.Cresce);
    int cresce = 0;
    if (o.Visible && o.Kind == "richmemo") {
      cresce = std::max(0, RichLinesHeight(o.Lines) - o.Height);
      if (cresce > 0) crescidos.push_back({fundo, desvio, cresce});
    } else if (o.Visible && (o.Kind == "label" || o.Kind == "memo") && o.Text.find('\n') != std::string::npos) {
      const int lines = int(std::count(o.Text.begin(), o.Text.end(), '\n')) + 1;
      const int alto = int(std::ceil(std::max(FontLineHeight(o.Font), kTextRow) * lines));
      cresce = std::max(0, alto - o.Height);
      if (cresce > 0) crescidos.push_back({fundo, desvio, cresce});
    }
    if (desvio > 0 || cresce > 0) {
      mudou = true;
      o.Top += desvio;
      o.Height += cresce;
      need = std::max(need, o.Top + o.Height + std::max(0, height - fundo));
    }
  }
  return mudou ? AlturaDaSecao(need) : height;
}

// ---- text measuring and wrapping -----------------------------------------------

TPrintFont TnrwReport::PrintFont(const TnpqFont& font) { return ToPrintFont(font); }

int TnrwReport::TextWidth(const std::string& text, const TnpqFont& font) {
  return int(std::ceil(MeasureTextWidth(text, ToPrintFont(font)) - 1e-6));
}

// The list's whole text (lines joined with line breaks; a "\r" before a break
// is ignored) is broken again into lines that fit the label's width in the
// label's font and in the text output's columns. Explicit line breaks stay;
// see TWrapper for the rule. The two
// flags are accepted for the modules' calls and have no effect.
void TnrwReport::WrapText(std::vector<std::string>& lines, TnpqLabel* label, bool, bool) {
  if (!label) throw Exception("Quebra de texto sem o objeto de referência (objeto inexistente no relatório).");
  lines = TWrapper(label->Width, ToPrintFont(label->Font)).Text(Join(lines, "\n"));
}

// The same rule for a width in report units, in the default font (DejaVu Sans 8).
std::vector<std::string> TnrwReport::WrapText(const std::string& text, int width, bool, bool) {
  return TWrapper(width, TPrintFont()).Text(text);
}

// ---- progress and messages -------------------------------------------------------

bool TnrwReport::CSLShowProgress(int current, int total) {
  VerificarInterrupcao();
  if (!ProgressHandler) return false;
  bool cancel = ProgressHandler(current, total);
  if (cancel) FLog.Cancelled = true;
  return cancel;
}

bool TnrwReport::CSLShowProgressDaExecucao(int current, int total) {
  struct TNaChamada {
    bool& Flag;
    ~TNaChamada() { Flag = false; }
  } naChamada{FProgressoDaExecucao};
  FProgressoDaExecucao = true;
  return CSLShowProgress(current, total);
}

void TnrwReport::CSLShowProgressText(const std::string& text) {
  if (ProgressTextHandler) ProgressTextHandler(text);
}

void TnrwReport::MsgConfigurar(const std::vector<std::string>&) {}
void TnrwReport::MsgLimparListaMensagem() { FLog.Messages.clear(); }
void TnrwReport::MsgMensagem(int kind, const std::string& text) { FLog.Messages.push_back({kind, text}); }

}  // namespace nrw
