/*
 * Builds and prints a table whose columns are known only at run time, out of lines and labels
 * added to three report sections: group titles, column titles and the data line. Preparar must run
 * first: it hides the earlier table's objects, creates groups and columns from the plan's rows and
 * shares the width among them. ImprimirCabecalho then prints the titles and ImprimirItem one
 * dataset row at a time, repeating the titles when a page fills. Columns reach the report through
 * object indexes and names derived from their label name, so the same names must be used in
 * creating, filling and stretching them.
 */
#include "reports/common/statements/layout_manager.h"

#include <cmath>

#include "host/core/rtl.h"

namespace nrw::demonstracoes {

// The printable width of the sheet within its 10 mm margins, less one unit.
const TVarianteGerente kGerenteRetrato{717, 15, true, 0};
const TVarianteGerente kGerentePaisagem{1046, 25, false, 0};

namespace {

// The fallback of 16 is the height ImprimirItem gives a data line of one row.
int AlturaSecao(TnrwReport* r, int secao) {
  TnpqSection* s = r->GetSections(secao);
  return s ? s->Height : 16;
}

void Negrito(TnpqLabel* l, bool negrito) {
  if (!l) return;
  if (negrito) l->Font.Style |= fsBold;
  else l->Font.Style &= ~int(fsBold);
}

}  // namespace

// Rounds to the nearest unit, a tie going to the even neighbour, in whole numbers only. 717 over 6
// columns is 119 with 3 left, a tie, so 120; 717 over 2 is 358 with 1 left, also a tie, and stays
// 358.
int LarguraColunaGerente(int largura, int colunas) {
  if (colunas <= 0) return largura;
  const int q = largura / colunas, resto = largura % colunas;
  if (2 * resto > colunas) return q + 1;
  if (2 * resto < colunas) return q;
  return q % 2 == 0 ? q : q + 1;
}

// ---------------------------------------------------------------------------
// groups and columns

int TGerenteBase::GetLeft() const {
  // The label stands two units inside its cell. The getters and setters convert between cell and
  // label, so callers work in cell units only.
  TnpqLabel* l = Rotulo();
  return l ? l->Left - 2 : 0;
}

int TGerenteBase::GetWidth() const {
  TnpqLabel* l = Rotulo();
  return l ? l->Width + 2 : 0;
}

// The right line follows the label's current width, so the width should be set before the
// position. The left line moves only when there is a bottom line too; the history group has none,
// and its left line stays at Esquerda, where it was created and where the table begins.
void TGerenteBase::SetLeft(int v) {
  TnpqLabel* l = Rotulo();
  if (!l) return;
  l->Left = v + 2;
  if (TnpqObject* d = Obj(LinhaDireita)) d->Left = l->Left + l->Width;
  if (LinhaInferior != -1) {
    if (TnpqObject* i = Obj(LinhaInferior)) i->Left = v;
    if (TnpqObject* e = Obj(LinhaEsquerda)) e->Left = v;
  }
}

void TGerenteBase::SetWidth(int v) {
  TnpqLabel* l = Rotulo();
  if (!l) return;
  l->Width = v - 2;
  if (TnpqObject* d = Obj(LinhaDireita)) d->Left = l->Left + l->Width;
}

// Everything is created at the table's left edge with provisional sizes, and DistribuirLarguras
// places it later. The bottom line starts as wide as the whole table; a group narrows its own
// afterwards, while a column leaves it, so one column with lines underlines the entire title row.
void TGerenteBase::Criar(int secao, bool comLinhas, bool comLinhaInferior) {
  const TVarianteGerente& v = Gerente->Variante;
  const int h = AlturaSecao(FReport, secao);
  const std::string nome = GetLabelName();
  if (comLinhas) {
    if (comLinhaInferior) LinhaInferior = FReport->AddLine(secao, "Line" + nome, v.Esquerda, h - 1, 1, v.Largura, true);
    LinhaEsquerda = FReport->AddLine(secao, "LineE" + nome, v.Esquerda, 0, h, 1, true);
  }
  LinhaDireita = FReport->AddLine(secao, "LineDir" + nome, v.Esquerda, 0, h, 1, true);
  LabelIndex = FReport->AddLabel(secao, nome, v.Esquerda, 2, h - 4, 100, Caption, true);
  if (TnpqLabel* l = Rotulo()) {
    l->Alignment = taCenter;
    l->Font.Size = kFonteGerente;
    l->WordWrap = true;
  }
}

TGerenteGrupo::TGerenteGrupo(TGerenteDemonstrativo* gerente, int secao, const std::string& caption, int index,
                             bool comLinhas, bool comLinhaInferior) {
  FReport = gerente->FReport;
  Gerente = gerente;
  Caption = caption;
  Index = index;
  Criar(secao, comLinhas, comLinhaInferior);
  if (comLinhas) {
    const TVarianteGerente& v = gerente->Variante;
    LinhaSuperior = FReport->AddLine(secao, "LineSup" + GetLabelName(), v.Esquerda, 0, 1, v.Largura, true);
  }
}

// `w` is the width of one column, not of the group: a group of three columns at 120 takes 360. The
// left edge is read from the preceding group, so groups must be sized from first to last.
void TGerenteGrupo::SetWidth(int w) {
  const int n = int(Colunas.size());
  TGerenteBase::SetWidth(w * n);
  int left = Gerente->Variante.Esquerda;
  if (Index > 0) {
    const TGerenteGrupo* anterior = Gerente->Grupos[std::size_t(Index - 1)].get();
    left = anterior->GetLeft() + anterior->GetWidth();
  }
  SetLeft(left);
  for (auto& c : Colunas) {
    // Width comes before position because the column's SetLeft places the data line's right border
    // from the data label's width, and SetWidth alone does not move that border.
    c->SetWidth(w);
    c->SetLeft(left + w * c->Index);
  }
  if (LinhaInferior != -1)
    if (TnpqObject* i = Obj(LinhaInferior)) i->Width = w * n;
}

TGerenteColuna::TGerenteColuna(TGerenteDemonstrativo* gerente, int secao, const std::string& caption,
                               const std::string& fieldName, int index, bool comLinhas) {
  FReport = gerente->FReport;
  Gerente = gerente;
  Caption = caption;
  FieldName = fieldName;
  Index = index;
  Criar(secao, comLinhas, true);
  const TVarianteGerente& v = gerente->Variante;
  const int h = AlturaSecao(FReport, secGerenteLinha);
  const std::string nome = GetLabelName();
  if (comLinhas) {
    Linhadata = Item(&TnrwReport::AddLine, "LineData" + nome, v.Esquerda, h - 1, 1, v.Largura);
    LinhaDataEsquerda = Item(&TnrwReport::AddLine, "LineDataEsq" + nome, v.Esquerda, 0, h, 1);
  }
  LinhaDataDireita = Item(&TnrwReport::AddLine, "LineDataDir" + nome, v.Esquerda, 0, h, 1);
  const std::string dado = "Data" + nome;
  // A reused label was hidden by OcultarTabelaAnterior and has to be made visible again.
  if (v.ReaproveitarItens && FReport->ObjectNameExists(dado)) {
    LabelData = FReport->GetObjectNameIndex(dado);
    if (TnpqObject* o = Obj(LabelData)) o->Visible = true;
  } else {
    LabelData = FReport->AddLabel(secGerenteLinha, dado, v.Esquerda, 1, h - 4, 100, "[" + dado + "]", true);
  }
  FReport->GetParams()->AddParam(dado, "");
  // One pair of auxiliary labels for the run, or a fresh pair per table
  // (an earlier table's pair is hidden).
  const TnpqLabel* aux1 = FReport->LabelByName("Auxiliar1");
  if (!aux1 || !FReport->ObjectNameExists("Auxiliar2") || (v.AuxiliaresPorTabela && !aux1->Visible)) {
    for (const char* aux : {"Auxiliar1", "Auxiliar2"}) {
      FReport->AddLabel(secGerenteLinha, aux, v.Esquerda + 2, 1, h - 4, 100, std::string("[") + aux + "]", true);
      FReport->GetParams()->AddParam(aux, "");
    }
  }
  if (auto* l = dynamic_cast<TnpqLabel*>(Obj(LabelData))) {
    // Only the description column reads from the left; the others hold amounts, lined up at the
    // right.
    l->Alignment = Trim(Caption) == v.CaptionDescricao ? taLeftJustify : taRightJustify;
    l->Font.Size = kFonteGerente;
  }
  for (const char* aux : {"Auxiliar1", "Auxiliar2"})
    if (TnpqLabel* l = FReport->LabelByName(aux)) {
      l->Font.Size = kFonteGerente;
      l->Font.Name = "Times New Roman";
    }
}

// An item object of the column: the report's object of that name when the
// variant reuses them, else a new one.
int TGerenteColuna::Item(int (TnrwReport::*adicionar)(int, const std::string&, int, int, int, int, bool),
                         const std::string& nome, int left, int top, int height, int width) {
  if (Gerente->Variante.ReaproveitarItens && FReport->ObjectNameExists(nome)) {
    const int ix = FReport->GetObjectNameIndex(nome);
    if (TnpqObject* o = Obj(ix)) {
      // A reused object is hidden and still has the previous table's geometry, row height
      // included, so all of it is set again.
      o->Visible = true;
      o->Left = left;
      o->Top = top;
      o->Height = height;
      o->Width = width;
    }
    return ix;
  }
  return (FReport->*adicionar)(secGerenteLinha, nome, left, top, height, width, true);
}

void TGerenteColuna::SetLeft(int v) {
  TGerenteBase::SetLeft(v);
  TnpqObject* d = Obj(LabelData);
  if (!d) return;
  // The data label keeps two units free on each side of its cell, which puts the right border at
  // `v` plus the cell's width.
  d->Left = v + 2;
  if (TnpqObject* dir = Obj(LinhaDataDireita)) dir->Left = d->Left + d->Width + 2;
  if (Linhadata != -1)
    if (TnpqObject* l = Obj(Linhadata)) l->Left = v;
}

void TGerenteColuna::SetWidth(int v) {
  TGerenteBase::SetWidth(v);
  if (TnpqObject* d = Obj(LabelData)) d->Width = v - 4;
}

// `linhas` matters to the description column only; the others format `texto` as a number, and a
// text that is not one prints as zero. The label height is taken from the section, so ImprimirItem
// must size the section before calling this.
void TGerenteColuna::SetText(const std::string& texto, const std::vector<std::string>& linhas) {
  TnpqPowerParam* p = FReport->GetParams();
  const std::string var = "Data" + GetLabelName();
  if (FieldName != Gerente->Variante.CampoDescricao) {
    p->SetValues(var, FormatFloat(kMascaraValorGerente, StrToFloatDef(texto, 0)));
    return;
  }
  // Three rows fill the data label, Auxiliar1 and Auxiliar2 in turn. With two, Auxiliar2 is
  // blanked so that it does not repeat the text of an earlier line.
  if (linhas.size() == 2 || linhas.size() == 3) {
    p->SetValues(var, linhas[0]);
    p->SetValues("Auxiliar1", linhas[1]);
    p->SetValues("Auxiliar2", linhas.size() == 3 ? linhas[2] : "");
    // One row of its own: the rows below belong to the auxiliary labels.
    if (TnpqObject* d = Obj(LabelData)) d->Height = Gerente->Variante.PassoLinha - 2;
    return;
  }
  // One row, or four and more shown whole in the history's own label.
  if (TnpqObject* d = Obj(LabelData)) d->Height = AlturaSecao(FReport, secGerenteLinha) - 2;
  std::string todo;
  for (std::size_t i = 0; i < linhas.size(); ++i) todo += (i ? "\n" : "") + linhas[i];
  p->SetValues(var, linhas.empty() ? texto : todo);
  // The auxiliary variables are shared by all lines, so a line that does not use them must clear
  // them.
  p->SetValues("Auxiliar1", "");
  p->SetValues("Auxiliar2", "");
}

// ---------------------------------------------------------------------------
// the manager

TGerenteDemonstrativo::TGerenteDemonstrativo(TnrwReport* report, const TVarianteGerente& variante,
                                             std::string codigoEmpresa, std::string nomeEmpresa)
    : FReport(report), Variante(variante), FCodigoEmpresa(std::move(codigoEmpresa)), FNomeEmpresa(std::move(nomeEmpresa)) {}

TGerenteDemonstrativo::~TGerenteDemonstrativo() = default;

TGerenteGrupo* TGerenteDemonstrativo::NovoGrupo(const std::string& caption, bool comLinhas, bool comLinhaInferior) {
  // The index is the group's place in Grupos, which SetWidth relies on to find its left neighbour.
  Grupos.push_back(std::make_unique<TGerenteGrupo>(this, secGerenteGrupos, caption, int(Grupos.size()), comLinhas,
                                                   comLinhaInferior));
  return Grupos.back().get();
}

// The group owns the column; the manager's Colunas holds plain pointers in print order, from left
// to right across the groups, and these are valid only as long as the groups live.
TGerenteColuna* TGerenteDemonstrativo::NovaColuna(TGerenteGrupo* g, const std::string& caption, const std::string& campo,
                                                  bool comLinhas) {
  g->Colunas.push_back(
      std::make_unique<TGerenteColuna>(this, secGerenteColunas, caption, campo, int(g->Colunas.size()), comLinhas));
  Colunas.push_back(g->Colunas.back().get());
  return Colunas.back();
}

// Works by section, not by table, so it hides everything in the three sections. It must run before
// the new objects are created, or they would be hidden as well. An auxiliary pair shared by the
// whole run is shown again.
void TGerenteDemonstrativo::OcultarTabelaAnterior() {
  for (int i = 0; i < FReport->GetObjectCount(); ++i)
    if (TnpqObject* o = FReport->GetObjects(i))
      if (o->Section == secGerenteLinha || o->Section == secGerenteGrupos || o->Section == secGerenteColunas)
        o->Visible = false;
  if (!Variante.AuxiliaresPorTabela)
    for (const char* aux : {"Auxiliar1", "Auxiliar2"})
      if (TnpqLabel* l = FReport->LabelByName(aux)) l->Visible = true;
}

// Adds to Grupos and Colunas without emptying them, so both must be empty on entry. Each visible
// plan row becomes a column whose field name is the row's ORDEM, and the dataset given to
// ImprimirItem must have a field of that name, besides "Historico" and "Total".
void TGerenteDemonstrativo::Preparar(TnClientDataSet* plano) {
  // The objects of an earlier table of the run print no more.
  OcultarTabelaAnterior();

  TGerenteGrupo* g = NovoGrupo("", true, false);
  NovaColuna(g, "Histórico", "Historico", true);

  TField* fVisivel = plano->FieldByName("visivel");
  TField* fTipo = plano->FieldByName("DESCRICAOTIPOCONTA");
  TField* fItem = plano->FieldByName("DESCRICAOITEM");
  TField* fOrdem = plano->FieldByName("ORDEM");
  for (plano->First(); !plano->Eof(); plano->Next()) {
    if (fVisivel->AsInteger() != 1) continue;
    const std::string tipo = fTipo->AsString();
    // A group opens whenever the type differs from the row before, so the plan must come sorted by
    // type: A, A, B gives two groups, A, B, A three. The index test keeps a row with an empty type
    // out of the history group, whose caption is empty too.
    if (g->Caption != tipo || g->Index == 0) g = NovoGrupo(tipo, true, true);
    NovaColuna(g, fItem->AsString(), fOrdem->AsString(), false);
  }
  g = NovoGrupo("", false, false);
  // Total is alone in the last group; DistribuirLarguras depends on that when it hands out the
  // remainder.
  NovaColuna(g, "Total", "Total", false);

  DistribuirLarguras();
  FReport->CompileSections();
  FReport->CompileStrings(true);
  FReport->SortObjects();
}

// The amount columns hold the largest amount a column stores
// ("9.999.999.999.999,99", 20 characters of the text output and a blank one
// beside, bold in the balance lines) when the columns split the width evenly
// leaves them less: the history column, first, gives them its room, down to
// 14 characters (its longest words stay whole). The columns are 126 units (21
// characters) and start where each data label starts on a character's edge;
// the last one takes the width's remainder (a unit or two less).
void TGerenteDemonstrativo::DistribuirLarguras() {
  constexpr int kLarguraValor = 126, kLarguraHistoricoMinima = 88, kCol = 6;
  const int n = int(Colunas.size());
  // `h` is the history column's width and `w` that of the others; they differ only if the block
  // below succeeds.
  int w = LarguraColunaGerente(Variante.Largura, n), h = w;
  if (n > 1 && w < kLarguraValor) {
    int historico = Variante.Largura - kLarguraValor * (n - 1);
    while ((Variante.Esquerda + historico + 2) % kCol != 0) ++historico;
    // Both ends must keep enough room, or the even split stands. With Largura 717, Esquerda 15 and
    // six columns, the history would get 87, moved up to 91 for the character edge; the last
    // column would then have 122, under the 124 required, so all stay at 120.
    if (historico >= kLarguraHistoricoMinima && Variante.Largura - historico - kLarguraValor * (n - 2) >= kLarguraValor - 2)
      w = kLarguraValor, h = historico;
  }
  LarguraColuna = w;
  // Only a warning, after which the table is still laid out. At Largura 717, twelve columns get 60
  // units and pass; thirteen get 55 and bring the message.
  if (w < 58)
    FReport->MsgMensagem(1, "Empresa: " + FormatFloat("0000", StrToFloatDef(FCodigoEmpresa, 0)) + " " + FNomeEmpresa +
                                " - Atenção, talvez não haja espaço o suficiente para gerar todos as colunas do "
                                "demonstrativo de forma adequada.");
  // The rounding difference, which may be negative: six columns of 120 in 717 give -3, and the
  // last column ends up 117 wide.
  const int r = Variante.Largura - h - w * (n - 1);
  for (auto& grupo : Grupos) grupo->SetWidth(grupo->Index == 0 ? h : w);
  Colunas.back()->SetWidth(w + r);
  TGerenteGrupo* ultimo = Grupos.back().get();
  // The group's SetWidth takes a width per column, and passing the group's own width works because
  // this group has a single column. It also moves that column's data border, which the column's
  // SetWidth on the line above leaves in place.
  ultimo->SetWidth(ultimo->GetWidth() + r);
}

// The first and last groups have empty captions, so it is their column titles, history and total,
// that are made bold in place of a group title.
void TGerenteDemonstrativo::PrepararCabecalho() {
  for (std::size_t i = 0; i < Grupos.size(); ++i) {
    TGerenteGrupo* g = Grupos[i].get();
    Negrito(FReport->LabelByName(g->GetLabelName()), true);
    if ((i == 0 || i + 1 == Grupos.size()) && !g->Colunas.empty())
      Negrito(FReport->LabelByName(g->Colunas.front()->GetLabelName()), true);
  }
}

void TGerenteDemonstrativo::ImprimirCabecalho() {
  PrepararCabecalho();
  // The two header rows keep a line under them on their page.
  if (!FReport->CSLIsPageEnd() &&
      !FReport->NativeCanPrintSection({secGerenteGrupos, 1, secGerenteColunas, 1, secGerenteLinha, 1}))
    FReport->SetCSLIsPageEnd(true);
  FReport->RepPrintSection(secGerenteGrupos);
  FReport->RepPrintSection(secGerenteColunas);
}

// Splits at the text's own line breaks, dropping a carriage return before them; a break at the
// very end yields one more, empty row. An empty text yields no rows and no extra height.
std::vector<std::string> TGerenteDemonstrativo::QuebrarHistorico(const std::string& texto, int& alturaExtra) {
  std::vector<std::string> linhas;
  if (!texto.empty()) {
    std::size_t i = 0;
    while (i <= texto.size()) {
      std::size_t j = texto.find('\n', i);
      if (j == std::string::npos) j = texto.size();
      std::string l = texto.substr(i, j - i);
      if (!l.empty() && l.back() == '\r') l.pop_back();
      linhas.push_back(l);
      i = j + 1;
    }
  }
  int tamanho = 0;
  // Each row counts two more than its characters, so rows of 10 and 5 make 19. Only a total above
  // LimiteHistorico is wrapped; a shorter text keeps just its own breaks.
  for (const std::string& l : linhas) tamanho += Utf8Length(l) + 2;
  if (tamanho > Variante.LimiteHistorico)
    if (TnpqLabel* l = FReport->LabelByName(RotuloDescricao())) FReport->WrapText(linhas, l, true, false);
  // The first row fits the normal height, so three rows add two steps. The count is made an int
  // before the subtraction, since an unsigned zero less one would wrap round to a huge number.
  alturaExtra = std::max(0, (int(linhas.size()) - 1) * Variante.PassoLinha);
  return linhas;
}

void TGerenteDemonstrativo::PosicionarAuxiliares(const std::vector<std::string>& linhas) {
  TnpqLabel* dado = FReport->LabelByName(RotuloDescricao());
  TnpqLabel* a1 = FReport->LabelByName("Auxiliar1");
  TnpqLabel* a2 = FReport->LabelByName("Auxiliar2");
  if (!dado || !a1 || !a2) return;
  // The rows of a wrapped history read down from the line's top.
  const int passo = Variante.PassoLinha;
  a1->Top = dado->Top + passo;
  // With two rows the second label lies over the first, which does no harm because SetText leaves
  // its text empty.
  a2->Top = linhas.size() > 2 ? dado->Top + 2 * passo : a1->Top;
  for (TnpqLabel* a : {a1, a2}) {
    a->Left = dado->Left;
    a->Width = dado->Width;
    a->Height = passo - 2;
  }
}

// The order matters: the row's height is settled first, then labels and borders are fitted to it,
// and only then is the room on the page tested.
void TGerenteDemonstrativo::ImprimirItem(TnClientDataSet* dados) {
  TnpqSection* sec = FReport->GetSections(secGerenteLinha);
  // An earlier row with a long history may have left the section taller.
  if (sec) sec->Height = 16;
  const std::string historico = dados->Fields(0)->AsString();
  // The first field must hold the history. The search is case sensitive and finds "Saldo" anywhere
  // in the text, turning the whole line bold.
  const bool negrito = historico.find("Saldo") != std::string::npos;
  int extra = 0;
  const std::vector<std::string> linhas = QuebrarHistorico(historico, extra);
  if (extra > 0) {
    if (sec) sec->Height += extra;
    PosicionarAuxiliares(linhas);
  }
  const int altura = sec ? sec->Height : 16;
  for (TGerenteColuna* c : Colunas) {
    c->SetText(dados->FieldByName(c->FieldName)->AsString(), linhas);
    TnpqLabel* l = FReport->LabelByName("Data" + c->GetLabelName());
    if (!l) continue;
    Negrito(l, negrito);
    Negrito(FReport->LabelByName("Auxiliar1"), negrito);
    Negrito(FReport->LabelByName("Auxiliar2"), negrito);
    l->Top = 1;
    if (TnpqShape* d = FReport->ShapeByName("LineDataDir" + c->GetLabelName())) {
      // The vertical borders are stretched to the row's full height, or a history of several rows
      // would leave gaps between one line's borders and the next.
      d->Height = altura;
      d->Top = 0;
    }
    if (TnpqShape* e = FReport->ShapeByName("LineDataEsqColHistorico")) {
      e->Height = altura;
      e->Top = 0;
    }
  }
  // The bottom line is one unit high, so it sits on the section's last unit.
  if (TnpqShape* base = FReport->ShapeByName("LineDataColHistorico")) base->Top = altura - 1;
  if (!FReport->NativeCanPrintSection(secGerenteLinha)) {
    // With the page end already marked, ImprimirCabecalho skips its own check for room. The titles
    // come out before the row that did not fit, so it prints beneath them.
    FReport->SetCSLIsPageEnd(true);
    ImprimirCabecalho();
  }
  FReport->RepPrintSection(secGerenteLinha);
}

}  // namespace nrw::demonstracoes
