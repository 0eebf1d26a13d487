// TnrwReport: the report being printed. It owns the definition's sections and
// named objects, the parameter set, the main query and the print log, and it
// paginates: section 1 is the page header, printed at every new page; a
// section that does not fit on the page starts a new one.
//
// Event order of RepPrintSection(n):
//   1. OnBeforeSection(n)            (a handler may print other sections, end
//                                     the page, or change n's height)
//   2. a new page when none is open, a page end is pending, or n does not fit
//      (the new page prints section 1 through this same order first)
//   3. n's objects are resolved with the current values and added to the page
//   4. OnAfterSection(n)
// Handlers are re-entrant: they may call RepPrintSection themselves.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/core/dataset.h"
#include "host/core/object.h"
#include "host/report/chart.h"
#include "host/report/definition.h"
#include "host/report/params.h"
#include "host/report/printlog.h"

namespace nrw {

class TnrwReport;

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4 };

struct TnpqFont {
  std::string Name;
  double Size = 8;
  int Style = 0;                       // TFontStyle bits
  uint32_t Color = 0;
  bool Bold() const { return Style & fsBold; }
};

// A named object of the definition; changes apply to the instances printed after them.
class TnpqObject : public TObject {
public:
  std::string Name;
  std::string Kind;
  int Section = 0;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Visible = true;
};

class TnpqLabel : public TnpqObject {
public:
  std::string Caption;
  std::string Field;                   // main-query field, "" = none
  std::string Mask;
  int Alignment = taLeftJustify;
  bool WordWrap = false;
  TnpqFont Font;
  uint32_t BackColor = 0xFFFFFFFF;
  std::vector<std::string> Lines;      // memos: the lines (Caption joined by "\n" when empty)
};
using TnpqMemo = TnpqLabel;

// A memo holding rich text: a definition object of kind "richmemo" (the keys
// of a memo). Its Caption (set by a module, or the main query's field) is
// an RTF document or plain text. When printed it is laid out into lines of
// styled runs that fit its width (host/report/richtext.h): its section grows
// with the text, and a section taller than the room left on the page is
// continued on the next pages at line boundaries (the page header printed
// on each). A module tells it from a plain memo with
// dynamic_cast<TnpqRichMemo*>.
class TnpqRichMemo : public TnpqLabel {};

// The run's rich mode, switched on by a module that prints rich texts for the
// whole of its run and off at its end (the print driver also switches it off
// before every run). On: a rich memo's RTF caption is read as rich text and
// printed with its styles, alignment, indents and tables. Off: a rich memo
// prints the plain text of its caption (Nutilrtf::RTFToTXT) in its own font
// and alignment, wrapped to its width and continued over pages the same way.
// Labels and plain memos never read RTF.
extern bool ModoRich;

class TnpqShape : public TnpqObject {
public:
  std::string Shape;                   // "hline", "vline", "rect", "diagonal", "antidiagonal"
  int PenWidth = 1;
};

class TnpqImage : public TnpqObject {
public:
  // Bytes of a PNG, JPEG or BMP; the kind is sniffed from the bytes ("" when none).
  void SetImage(const std::string& bytes);
  void Clear() { Bytes.clear(); ImageKind.clear(); }
  std::string Bytes;
  std::string ImageKind;
};

// A chart: its series and options are host/report/chart.h's.
class TnpqChart : public TnpqObject, public TSeriesGrafico {};

class TnpqSection : public TObject {
public:
  int Number = 0;
  std::string Name;
  int Height = 0;
  bool Visible = true;
  uint32_t BackColor = 0xFFFFFFFF;     // stripe colour for the next instances
  bool Heading = false;                // opens the lines below it (definition's "heading")
};

// An object a definition's script reaches by its handle (statement
// "obj:HANDLE.NAME=TEXT"): it takes named text values. Only objects that
// derive from it can be reached so; a handle of anything else is refused.
class TnAlvoScript {
public:
  virtual ~TnAlvoScript() = default;
  virtual void DefinirValorScript(const std::string& nome, const std::string& valor) = 0;
};

// Report variables of the definition's scripts, reached by name (RepVar).
class TnpqSchema {
public:
  explicit TnpqSchema(TnrwReport* report) : FReport(report) {}
  // A handle to the named script function, or -1 when the definition has none.
  int RepVar(const std::string& name) const;
  // Runs the script function with text arguments; returns its text result.
  std::string Run(int handle, const std::vector<std::string>& args);
private:
  TnrwReport* FReport;
};

using TSectionEvent = std::function<void(TObject* sender, int section)>;
using TPageEvent = std::function<void(TObject* sender)>;

class TnrwReport : public TObject {
public:
  explicit TnrwReport(TReportDefinition def);
  ~TnrwReport() override;

  const TReportDefinition& Definition() const { return FDef; }

  // ---- parameters and main query ----
  TnpqPowerParam* GetParams() { return &FParams; }
  TnClientDataSet* DataSet() const { return FDataSet.get(); }
  void SetDataSet(std::unique_ptr<TnClientDataSet> ds);
  // Hands the main query (or the table a module put in its place) to the
  // caller; the report has none afterwards.
  std::unique_ptr<TnClientDataSet> TakeDataSet() { return std::move(FDataSet); }
  TnpqSchema* Schema() { return &FSchema; }

  // ---- printing ----
  void RepPrintSection(int n);
  void NativePrintSection(int n) { RepPrintSection(n); }
  // True when section n (or every (section, count) pair, counts multiplying
  // the height) still fits on the current page.
  bool NativeCanPrintSection(int n);
  bool NativeCanPrintSection(const std::vector<int>& pairs);
  // The rule that keeps a heading with its lines: true when the heading and
  // the first lines it opens, as (section, count) pairs, no longer fit in the
  // room left on this page but would fit on a new one. The caller then ends
  // the page (its own way: a closing line first, say) before the heading, so
  // that no page ends on a heading whose lines start on the next.
  bool HeadingNeedsNewPage(const std::vector<int>& pairs);
  // The same rule for a heading of a height the caller measured (AlturaAtual:
  // a heading whose text wraps takes all its lines) and the (section, count)
  // pairs of the first lines it opens.
  bool HeadingNeedsNewPage(int64_t headingHeight, const std::vector<int>& pairs);
  // The room under the page header of a new page (the footer's kept).
  int64_t RoomOfNewPage() const;
  // A foot every page of the run keeps, as a taller footer would: the
  // (section, count) pairs must still fit under the last section of a page's
  // body, whatever prints there (a line printed at once or a group held to
  // fit a page). `fecho` (0: none), counted in the pairs, prints under the
  // last section of every page with a body as the page closes (a rule that
  // closes the sheet). Empty pairs: no foot kept.
  void ReservarPe(std::vector<int> pares, int fecho = 0);

  // ---- groups ----
  // A group is a heading and the lines it opens, down to the sections that
  // close it (a total, a closing block), or lines kept together without a
  // heading (one entry's lines). The module opens a group before printing
  // its heading and closes it after its last section; a group opened at a
  // level closes the open groups of that level and deeper, as a new day
  // closes the day before and the counterpart open in it. The engine then:
  //  - keeps a kept group (`manter`) on one page: a group that does not fit
  //    in the room left, but fits on a new page, goes whole to a new page;
  //    one taller than a page starts where it is and goes on over pages
  //    (its inner kept groups still kept whole);
  //  - never leaves a heading at a page's foot with nothing of its group
  //    under it: the heading goes to the next page with its first line;
  //  - repeats on a page that opens inside a group the heading of every
  //    group open (outermost first), marked " (continuação)" and cut with
  //    "…" to at most two lines of its box.
  // To know whether a group fits, the sections of a group that runs past
  // the page's foot are held, laid out with the values of the moment they
  // were printed, until the group ends or is known taller than a page; a
  // held section's before- and after-section events run when it is printed
  // (its top, GetSectionTop, is not known then). A page end, a page begun
  // or the header printed by the module, and the run's end place what is
  // held first, as the group would be placed if it ended there.
  struct TTituloDeGrupo {
    TTituloDeGrupo() = default;
    TTituloDeGrupo(int secao, std::string variavel, std::string texto, std::vector<int> seguintes = {})
        : Secao(secao), Variavel(std::move(variavel)), Texto(std::move(texto)), Seguintes(std::move(seguintes)) {}
    int Secao = 0;             // the heading's section (0: no heading, nothing repeated)
    std::string Variavel;      // the layout variable the heading prints its text from
    std::string Texto;         // the heading's text
    // Prints the repeated heading (given the marked text) in place of the
    // section with the variable set.
    std::function<void(const std::string& marcado)> Imprimir;
    // (section, count) pairs, the heading's first: what must fit under the
    // page's last line for the heading to print there (the heading with its
    // first lines); when they do not, and fit a new page, the group begins
    // on a new page unless it is kept and found to fit where it is. Empty:
    // the heading with its first line.
    std::vector<int> Seguintes;
  };
  void AbrirGrupo(int nivel, TTituloDeGrupo titulo, bool manter = true);
  // Closes the group of level `nivel` and every group inside it.
  void FecharGrupo(int nivel);
  void FecharGrupos() { FecharGrupo(1); }
  // The text a page that opens inside a group repeats: the heading marked
  // " (continuação)".
  static std::string TextoContinuado(const std::string& titulo) { return titulo + " (continuação)"; }
  void SetCSLIsPageEnd(bool v);
  bool CSLIsPageEnd() const { return FPageEndPending; }
  void RepEndOfPage(bool v) { SetCSLIsPageEnd(v); }
  // The next page gets number n + 1 (SetPageNo(0) restarts at 1).
  void SetPageNo(int n);
  int PageNo() const { return FPageNo; }
  // Gives the page begun last the number n (the next page gets n + 1): for
  // the page-header event, which runs once the page has its number.
  void RenumerarPagina(int n);
  // Pages opened so far in the run (also those already handed to the page sink).
  int PageCount() const;
  // The folio of the last page begun in the run (0 before the first): its
  // page number, or the folio the header object gave it when it numbers a
  // book (TnCabecalhoRelatorio). The engine never runs a report twice, so
  // this is never a total known in advance.
  int UltimaPagina() const { return FUltimaPagina; }
  void SetUltimaPagina(int folha) { FUltimaPagina = folha; }
  // The reference the engine keeps to a second pass over the report. Our
  // engine prints in one pass and has nothing of the kind; it counts as
  // assigned, so that what a module does when it is holds.
  bool ReferenciaAuxiliar() const { return true; }
  // Paper of the definition: orientation 0 portrait, 1 landscape.
  const TPageSetup& PageSetup() const { return FDef.Page; }
  int Orientation() const { return FDef.Page.Landscape ? 1 : 0; }
  // The paper of this run, set before its first page (by the page set-up
  // event): kind 0 portrait, 1 landscape, sizes in inches (8.5 x 11 gives
  // 816 x 1056 units); the margins stay the definition's. Ignored once a
  // page has been opened, so every page of a run has one paper.
  void SetPageSetup(int kind, double widthInches, double heightInches);
  // The page set-up event, fired once per run just before the first page
  // opens. It belongs to `owner`: once that object is freed the engine no
  // longer calls it (and drops it), so a handler left installed by an
  // object that is gone is never run.
  void SetOnPageSetup(TObject* owner, TPageEvent handler);
  bool HasOnPageSetup() const;
  int PageHeaderHeight() const;
  void SetPageHeaderHeight(int h);
  int RemainingHeight() const;          // room left on the current page
  // The height section n takes when printed now: its own height, grown with
  // texts of several lines laid out with the current values (0 for a section
  // the definition lacks or that is hidden).
  int AlturaAtual(int n);
  void BeginPage(bool printHeader);     // opens a new page at once
  void FinishPage();                    // closes the current page
  // Adds a page another report printed inside this run (TnrwBaseDll::
  // RepInterno): the open page is closed first, the page takes the run's
  // next physical index and page number, and this report's next section
  // starts a new page after it. A streaming run hands it over as its own.
  void AcrescentarPagina(TPrintPage&& page);

  // ---- objects ----
  TnpqLabel* LabelByName(const std::string& name);    // nullptr when absent
  TnpqShape* ShapeByName(const std::string& name);
  TnpqImage* ImageByName(const std::string& name);
  TnpqChart* GraficoByName(const std::string& name);
  TnpqSection* GetSections(int n);                    // nullptr when absent
  void SetNativeObjCaption(const std::string& name, const std::string& text);
  int GetSectionTop(int n) const;                     // top of n's last instance on the page, -1
  // Re-breaks the list's text in place into lines that fit the label's width.
  void WrapText(std::vector<std::string>& lines, TnpqLabel* label, bool = true, bool = true);
  std::vector<std::string> WrapText(const std::string& text, int width, bool = true, bool = false);

  // ---- objects added while running ----
  // Set by a module that adds objects at run time (accepted; the engine
  // takes added objects in at once either way).
  bool AdicionandoObjetos = false;
  // Adds a label or a line (a shape: a horizontal line when it is at most 1
  // unit high, else a vertical one) to section `section`, at a position
  // relative to the section's instance (a negative top lies above it).
  // Returns the object's engine index (GetObjects). The name finds the newest
  // object of that name from now on. Added objects live as long as the
  // report; the Boolean is accepted for the modules' calls.
  int AddLabel(int section, const std::string& name, int left, int top, int height, int width,
               const std::string& caption, bool = true);
  int AddLine(int section, const std::string& name, int left, int top, int height, int width, bool = true);
  bool ObjectNameExists(const std::string& name) const;
  int GetObjectCount() const;
  TnpqObject* GetObjects(int index);                  // nullptr out of range
  int GetObjectNameIndex(const std::string& name) const;  // -1 when absent
  // Added objects print at once: compiling and sorting have nothing to do.
  void CompileSections() {}
  void CompileStrings(bool = true) {}
  void SortObjects() {}

  // ---- events ----
  TSectionEvent OnBeforeSection;
  TSectionEvent OnAfterSection;
  TPageEvent OnAfterPage;
  // Called before section 1's objects are resolved on every new page (the
  // header object fills its layout variables here).
  std::function<void(TnrwReport*)> OnPageHeader;
  // Re-resolves the objects of the last printed instance of section n on the
  // current page (the header object calls it from the after-section event).
  void RefreshLastInstance(int n);

  // ---- progress and messages ----
  // Shows progress; True when the user cancelled. A module reports each
  // stage of its run (a block of rows, a company) from its beginning; the
  // host guesses how the stages share the run.
  bool CSLShowProgress(int current, int total);
  // Progress over the whole run: `current` of `total` units of everything
  // the run will do, as a module that counted its work before starting
  // reports it. From the first such report on, the host's bar follows these
  // alone. True when the user cancelled.
  bool CSLShowProgressDaExecucao(int current, int total);
  // Whether the report the handler is given is one of the whole run (true
  // within CSLShowProgressDaExecucao).
  bool ProgressoDaExecucao() const { return FProgressoDaExecucao; }
  std::function<bool(int, int)> ProgressHandler;      // set by the host
  // Shows what the run is doing ("Carregando movimento, aguarde...") on the
  // progress display; nothing without a handler.
  void CSLShowProgressText(const std::string& text);
  std::function<void(const std::string&)> ProgressTextHandler;  // set by the host
  void MsgConfigurar(const std::vector<std::string>& columns);
  void MsgLimparListaMensagem();
  void MsgMensagem(int kind, const std::string& text);

  // ---- result ----
  // The print log. Without a page sink it holds every page of the run; with
  // one it holds only the pages not yet handed over (the current page, which
  // events may still refresh, and nothing before it).
  TPrintLog& Log() { return FLog; }
  // Ends the run: closes the open page.
  void Finish();

  // Streaming: every page, once a later page has been opened (from then on
  // nothing reaches it: refreshes, tops and striping read the current page
  // only), is moved out of the log into the sink, in order. FlushPages hands
  // over the pages still in the log (the run's end, after Finish). An empty
  // sink (the default) keeps the whole log.
  void SetPageSink(std::function<void(TPrintPage&&)> sink);
  void FlushPages();

  // ---- export table ----
  // Whether the caller wants the export table (nrw print asks for it only
  // with --export; in-process runs always). A module that builds a table of
  // its printed lines in place of the main query may skip the rows when it
  // is not wanted.
  bool ExportRequested() const { return FExportRequested; }
  void SetExportRequested(bool v) { FExportRequested = v; }
  // Streaming export: with a handler set, a module that appends export rows
  // one at a time calls ExportRowPosted after each; once the table holds
  // kExportBlock rows they are handed to the handler (which writes them) and
  // the table is emptied, so it never grows with the length of a book. The
  // caller hands the rows left at the end of the run over the same way.
  static constexpr int kExportBlock = 4096;
  void SetExportHandler(std::function<void(TnClientDataSet&)> h) { FExportHandler = std::move(h); }
  void ExportRowPosted() {
    if (FExportHandler && FDataSet && FDataSet->TotalRecordCount() >= kExportBlock) {
      FExportHandler(*FDataSet);
      FDataSet->EmptyDataSet();
    }
  }

  // A row of the export table of a report that declares its export columns
  // (the definition's "export"), the values in the columns' order (Null for
  // a blank); nothing when the export is not wanted. Each row goes through
  // ExportRowPosted, so a long listing is written a block at a time.
  void ExportarLinha(const std::vector<Variant>& valores);

  // Text width in report units of a text in a font (real font metrics).
  static int TextWidth(const std::string& text, const TnpqFont& font);
  // The font a label's text is printed and measured in.
  static TPrintFont PrintFont(const TnpqFont& font);

private:
  // The height of (section, count) pairs, as NativeCanPrintSection counts it.
  int64_t PairsHeight(const std::vector<int>& pairs);
  struct Impl;
  std::unique_ptr<Impl> P;
  TReportDefinition FDef;
  TnpqPowerParam FParams;
  std::unique_ptr<TnClientDataSet> FDataSet;
  TnpqSchema FSchema;
  TPrintLog FLog;
  bool FExportRequested = true;
  bool FProgressoDaExecucao = false;  // within CSLShowProgressDaExecucao
  std::function<void(TnClientDataSet&)> FExportHandler;
  bool FPageEndPending = false;
  int FPageNo = 0;
  TPageEvent FOnPageSetup;
  int32_t FOnPageSetupOwner = 0;
  int FUltimaPagina = 0;
  friend class TnpqSchema;
};

}  // namespace nrw
