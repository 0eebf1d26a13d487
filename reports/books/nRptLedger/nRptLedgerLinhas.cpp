// General ledger: the line layout, the account selection, the export rows
// and the walk of one company's rows (balances, entries, cash lines, totals).
#include "reports/books/nRptLedger/nRptLedger.h"

#include <cmath>

#include "host/core/centavos.h"

namespace {

const char* const kMascaraValor = "#,##0.00";
const char* const kMascaraCaixa = "##,###,##0.00";
// Geometry of the entry line, in both layouts, in report units: columns one
// character of the text output (6 units) apart; the debit and credit columns
// hold at least 14 characters ("999.999.999,99") and the balance one more
// ("999.999.999,99D") at the right edge, so that no amount or balance loses a
// digit in the text output; a company whose figures are wider gets columns
// as wide as its widest figure. The history area (the history and the
// optional columns) takes what is left after the date.
constexpr int kGapColuna = 6;
constexpr int kLarguraCaractere = 6;
constexpr int kLarguraLinha = 718;
constexpr int kLarguraData = 66;
// The history keeps at least this much before the optional columns give up
// room to it (down to their titles' width).
constexpr int kLargMinHistorico = 14 * kLarguraCaractere;

// The balance text without its last character (the "D"/"C" suffix).
std::string SemSufixo(const std::string& s) {
  if (s.empty()) return s;
  std::size_t n = s.size() - 1;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;  // start of the last character
  return s.substr(0, n);
}

}  // namespace

// =====================================================================
// Line layout, account selection, export
// =====================================================================

void TnRptLedger::AjustarColunasHistorico(bool filial, bool contrapartida, bool chave, bool documento) {
  TnpqLabel* hist = Report->LabelByName("Historico");
  TnpqLabel* valorHist = Report->LabelByName("ValorHistorico");
  if (!hist || !valorHist) return;
  struct TColuna {
    bool Mostrar;
    const char* Titulo;
    const char* Valor;
  };
  const TColuna colunas[] = {{contrapartida, "Contrapartida", "ValorContrapartida"},
                             {chave, "Chave", "ValorChave"},
                             {documento, "Documento", "ValorDocumento"},
                             {filial, "LblFilial", "EtqFilial"}};
  constexpr std::size_t kQtd = std::size(colunas);
  if (FLargurasOpcionais.empty())
    for (const TColuna& c : colunas) {
      TnpqLabel* t = Report->LabelByName(c.Titulo);
      FLargurasOpcionais.push_back(t ? t->Width : 0);
    }
  // The optional columns at their defined widths; when amounts wider than
  // the defined columns leave the history less than its least, each shown
  // column narrows to its title (its values wrap).
  std::array<int, kQtd> larguras{};
  int ocupado = 0;
  for (std::size_t i = 0; i < kQtd; ++i) {
    larguras[i] = FLargurasOpcionais[i];
    if (colunas[i].Mostrar && Report->LabelByName(colunas[i].Titulo)) ocupado += larguras[i] + kGapColuna;
  }
  if (FCaracteresValor > kCaracteresValorLinha && FLargAreaHistorico - ocupado < kLargMinHistorico) {
    ocupado = 0;
    for (std::size_t i = 0; i < kQtd; ++i) {
      TnpqLabel* t = Report->LabelByName(colunas[i].Titulo);
      if (!colunas[i].Mostrar || !t) continue;
      const int titulo = std::max(int(Utf8Length(t->Caption)) * kLarguraCaractere,
                                  int(std::ceil(TnrwReport::TextWidth(t->Caption, t->Font))));
      larguras[i] = std::min(larguras[i], titulo);
      ocupado += larguras[i] + kGapColuna;
    }
  }
  hist->Width = FLargAreaHistorico - ocupado;
  valorHist->Width = hist->Width;
  int x = hist->Left + hist->Width + kGapColuna;
  for (std::size_t i = 0; i < kQtd; ++i) {
    TnpqLabel* t = Report->LabelByName(colunas[i].Titulo);
    if (!t) continue;
    t->Width = larguras[i];
    TnpqLabel* v = Report->LabelByName(colunas[i].Valor);
    if (v) v->Width = larguras[i];
    if (!colunas[i].Mostrar) continue;
    t->Left = x;
    if (v) v->Left = x;
    x += larguras[i] + kGapColuna;
  }
}

// The debit, credit and balance columns share what the history area leaves
// of the line: `caracteres` for the debit and credit (at least the 14 of
// the layout), one more for the balance with its nature; the graphic layout
// prints the amounts in a smaller type.
void TnRptLedger::AjustarColunasValores(int caracteres) {
  TnpqLabel* hist = Report->LabelByName("Historico");
  if (!hist) return;
  FCaracteresValor = std::max(caracteres, kCaracteresValorLinha);
  const int largValor = FCaracteresValor * kLarguraCaractere;
  const int largSaldo = largValor + kLarguraCaractere;
  FLargAreaHistorico = kLarguraLinha - largSaldo - 2 * (largValor + kGapColuna) - kGapColuna - kLarguraData;
  const int inicio = hist->Left + FLargAreaHistorico + kGapColuna;
  const char* pares[][2] = {{"TitDebito", "Etiqueta12"}, {"TitCredito", "Etiqueta3"}, {"TitSaldo", "Etiqueta21"}};
  for (int i = 0; i < 3; ++i)
    for (const char* n : pares[i])
      if (TnpqLabel* l = Report->LabelByName(n)) {
        l->Left = inicio + i * (largValor + kGapColuna);
        l->Width = i == 2 ? largSaldo : largValor;
        if (FImprimirGrafico == 1 && l->Section == 8) l->Font.Size = 6;
      }
}

// Breaks the text columns of the line (history, counterpart, key, document,
// branch) so that each fits its label in the page font and in the text
// output, in both layouts; the entry takes as many lines as its longest
// column, and nothing of a text is lost. The first line carries the date and
// the amounts; the lines before the last are printed here, the last one is
// left in the variables for the caller to print.
void TnRptLedger::ImprimirHistoricoQuebrado() {
  constexpr std::size_t kQtd = std::size(kColunasQuebradas);
  std::array<std::vector<std::string>, kQtd>& linhas = FLinhasQuebradas;
  std::size_t n = 1;
  for (std::size_t c = 0; c < kQtd; ++c) {
    std::vector<std::string>& v = linhas[c];
    livros::DividirLinhas(RvRef(kColunasQuebradas[c]), v, true);
    // An empty text is one empty line whatever the label's width.
    TnpqLabel* rotulo = FRotulosQuebrados[c];
    if (rotulo && rotulo->Visible && !(v.size() == 1 && v[0].empty())) livros::QuebrarNaLargura(v, rotulo);
    n = std::max(n, v.size());
  }
  const std::string& vazio = Vazio();
  for (std::size_t i = 0; i < n; ++i) {
    // The lines after the first show only the broken columns: the other
    // variables are emptied once, at the second line, and stay empty (the
    // page events that may run between the lines never set them).
    if (i == 1)
      for (int r = 1; r <= 18; ++r)
        if (r != 9) Rv(r, vazio);
    for (std::size_t c = 0; c < kQtd; ++c)
      Rv(kColunasQuebradas[c], i < linhas[c].size() ? linhas[c][i] : vazio);
    if (i + 1 < n) ImprimirLinha();
  }
}

// Prints a line (section 8); its texts were fitted to their columns before.
// The texts go to the line's labels as their captions, the very text their
// "[Rn]" captions show (a blank variable shows nothing), so that the line is
// not expanded from the variables label by label; a text of several lines
// (none is, as the line's texts are broken before) keeps the definition's
// caption, so that the section is laid out as the variables would have it.
void TnRptLedger::ImprimirLinha() {
  for (TRotuloLinha& r : FRotulosLinha) {
    const TnpqParamItem* v = FR[std::size_t(r.Variavel)];
    if (v->IsBlank())
      r.Rotulo->Caption.clear();
    else if (v->Value().find('\n') == std::string::npos)
      r.Rotulo->Caption = v->Value();
    else
      r.Rotulo->Caption = r.Modelo;
  }
  RepPrintSection(8);
}

void TnRptLedger::LimparVariaveisLinha() {
  static const std::string branco = " ";
  for (int r = 1; r <= 18; ++r) Rv(r, branco);
}

// The accounts of the filter are read once per company into a set of the
// synthetic accounts' classifications and, per account, its classifications;
// an account is selected when it is in the filter, or lies under a synthetic
// account of the filter (by levels of the classification, as the ledger
// provider selects), wherever it comes in the rows.
void TnRptLedger::PrepararContasFiltro() {
  FTitulosFiltro.clear();
  FClassifFiltro.clear();
  if (!curPlanoEspecContasFiltro) return;
  TField* c = curPlanoEspecContasFiltro->Fields(ixContaCtb);
  TField* t = curPlanoEspecContasFiltro->Fields(ixTipoConta);
  TField* k = curPlanoEspecContasFiltro->Fields(ixClassifConta);
  for (curPlanoEspecContasFiltro->First(); !curPlanoEspecContasFiltro->Eof(); curPlanoEspecContasFiltro->Next()) {
    const std::string classif = Trim(k->AsString());
    if (t->AsInteger() == 1) FTitulosFiltro.insert(classif);
    FClassifFiltro[c->AsLargeInt()].push_back(classif);
  }
  curPlanoEspecContasFiltro->First();
}

bool TnRptLedger::ContaSelecionada(const std::string& classif, double conta) {
  if (FFiltroContasParc.empty()) return true;
  const std::string c = Trim(classif);
  auto it = FClassifFiltro.find(static_cast<int64_t>(conta));
  if (it != FClassifFiltro.end())
    for (const std::string& k : it->second)
      if (Nctbsfuncoes_u::ClassifSubordinada(c, k)) return true;
  // The synthetic accounts above the classification, from the nearest.
  for (std::size_t p = c.size(); p > 0; --p)
    if ((p == c.size() || c[p] == '.') && FTitulosFiltro.count(c.substr(0, p))) return true;
  return false;
}

std::string TnRptLedger::PegarCodigoEstabFiltro() const {
  const int estab = curEmpresas->Fields(ixCodigoEstab)->AsInteger();
  return estab == 0 ? "1" : IntToStr(estab);
}

std::string TnRptLedger::PegarClassifContaTitulo(const std::string& classif) {
  const std::string aparada = Trim(classif);
  for (std::size_t p = aparada.size(); p >= 1; --p)
    if (p - 1 < classif.size() && classif[p - 1] == '.') return classif.substr(0, p - 1);
  return aparada;
}

TQueryMapper* TnRptLedger::CriarQueryMapper(TnClientDataSet* dataSet) {
  auto m = std::make_unique<TQueryMapper>();
  m->CODIGOEMPRESA = dataSet->FieldByName("CODIGOEMPRESA");
  m->CODIGOESTAB = dataSet->FieldByName("CODIGOESTAB");
  m->DATALCTO = dataSet->FieldByName("DATALCTO");
  m->CONTACTB = dataSet->FieldByName("CONTACTB");
  m->CLASSIFCONTA = dataSet->FieldByName("CLASSIFCONTA");
  m->DESCRCONTA = dataSet->FieldByName("DESCRCONTA");
  m->HISTORICO = dataSet->FieldByName("HISTORICO");
  m->DOCUMENTO = dataSet->FieldByName("DOCUMENTO");
  m->CONTRAPARTIDA = dataSet->FieldByName("CONTRAPARTIDA");
  m->SEQUENCIA = dataSet->FieldByName("SEQUENCIA");
  m->DEBITO = dataSet->FieldByName("DEBITO");
  m->CREDITO = dataSet->FieldByName("CREDITO");
  m->SALDO = dataSet->FieldByName("SALDO");
  return m.release();
}

// The main query becomes the export table (once per run, at the first
// company with rows).
void TnRptLedger::DefinirTabelaExportacao() {
  DataSet->Close();
  TFieldDefs& d = DataSet->FieldDefs();
  d.Clear();
  d.Add("CODIGOEMPRESA", ftInteger);
  d.Add("CODIGOESTAB", ftInteger);
  d.Add("DATALCTO", ftDate);
  d.Add("CONTACTB", ftFloat);
  d.Add("DESCRCONTA", ftString, 50);
  d.Add("CLASSIFCONTA", ftString, 30);
  d.Add("HISTORICO", ftString, 150);
  d.Add("DOCUMENTO", ftString, 20);
  d.Add("CONTRAPARTIDA", ftFloat);
  d.Add("SEQUENCIA", ftFloat);
  d.Add("DEBITO", ftFloat);
  d.Add("CREDITO", ftFloat);
  d.Add("SALDO", ftString, 20);
  DataSet->CreateDataSet();
  DataSet->SetLogChanges(false);
  FQueryFields.reset(CriarQueryMapper(DataSet));
  FExportacaoDefinida = true;
}

// A layout variable into a field: a blank text leaves the field empty; a
// number field takes the text without its thousands points, and a text that
// is not a number (a counterpart or key of letters) leaves it empty too; a
// date field takes a "dd/mm/yyyy" text, empty when it is not a date.
void TnRptLedger::CopiarVariavelParaCampo(TField* campo, const std::string& texto) {
  if (SemTexto(texto)) {
    campo->Clear();
    return;
  }
  if (campo->IsFloatField()) {
    double v = 0;
    if (TryStrToFloat(Trim(StringReplaceAll(texto, ".", "")), v))
      campo->SetAsFloat(v);
    else
      campo->Clear();
    return;
  }
  if (campo->DataType() == ftDate) {
    TDateTime d = 0;
    if (TryStrToDateTime(Trim(texto), d))
      campo->SetAsDateTime(d);
    else
      campo->Clear();
    return;
  }
  campo->SetAsString(texto);
}

TnRptLedger::TValoresLinha TnRptLedger::Variaveis() const {
  if (!Exportando()) return {};
  return {Rv(1), Rv(2), Rv(3), Rv(4), Rv(6), Rv(7), Rv(8)};
}

void TnRptLedger::LigarVariaveisLinha() {
  for (int r = 1; r <= 18; ++r) FR[std::size_t(r)] = Report->GetParams()->Param("R" + std::to_string(r));
  static const char* const kRotulos[] = {"ValorHistorico", "ValorContrapartida", "ValorChave", "ValorDocumento",
                                         "EtqFilial"};
  for (std::size_t c = 0; c < FRotulosQuebrados.size(); ++c) FRotulosQuebrados[c] = Report->LabelByName(kRotulos[c]);
  // The labels of the line whose caption is one of the variables.
  FRotulosLinha.clear();
  for (int i = 0; i < Report->GetObjectCount(); ++i) {
    auto* l = dynamic_cast<TnpqLabel*>(Report->GetObjects(i));
    if (!l || l->Section != 8 || !l->Field.empty() || !l->Lines.empty() || l->Caption.size() < 4 ||
        l->Caption.compare(0, 2, "[R") != 0 || l->Caption.back() != ']')
      continue;
    int r = 0;
    if (TryStrToInt(l->Caption.substr(2, l->Caption.size() - 3), r) && r >= 1 && r <= 18 &&
        l->Caption == "[R" + std::to_string(r) + "]")
      FRotulosLinha.push_back({l, r, l->Caption});
  }
}

void TnRptLedger::DesligarVariaveisLinha() {
  for (TRotuloLinha& r : FRotulosLinha) r.Rotulo->Caption = r.Modelo;
  FRotulosLinha.clear();
}

void TnRptLedger::GravarLinhaExportacao(const std::string& documento, const TValoresLinha& v) {
  if (!Exportando()) return;
  TQueryMapper& q = *FQueryFields;
  DataSet->Append();
  q.CODIGOEMPRESA->SetAsInteger(curEmpresas->Fields(ixCodigoEmpresa)->AsInteger());
  q.CODIGOESTAB->SetAsInteger(curEmpresas->Fields(ixCodigoEstab)->AsInteger());
  q.CONTACTB->SetAsFloat(StrToFloatDef(AContaCtbAnt, 0));
  q.CLASSIFCONTA->SetAsString(AClassifContaAnt);
  q.DESCRCONTA->SetAsString(ADescrContaAnt);
  q.DOCUMENTO->SetAsString(documento);
  CopiarVariavelParaCampo(q.DATALCTO, v[0]);
  CopiarVariavelParaCampo(q.HISTORICO, v[1]);
  CopiarVariavelParaCampo(q.CONTRAPARTIDA, v[2]);
  CopiarVariavelParaCampo(q.SEQUENCIA, v[3]);
  CopiarVariavelParaCampo(q.DEBITO, v[4]);
  CopiarVariavelParaCampo(q.CREDITO, v[5]);
  CopiarVariavelParaCampo(q.SALDO, v[6]);
  DataSet->Post();
  Report->ExportRowPosted();
}

// =====================================================================
// The walk of one company's rows
// =====================================================================

int TnRptLedger::NaturezaConta(const std::string& classif) const {
  const std::string c = Trim(classif);
  // A classification that does not start with a digit counts as group 1; a
  // group outside the natures (group 0) is read as a debit account.
  int grupo = 1;
  if (!c.empty() && c[0] >= '0' && c[0] <= '9') grupo = c[0] - '0';
  if (grupo < 1 || grupo > 9) return 1;
  return FNaturezas[std::size_t(grupo - 1)] == -1 ? -1 : 1;
}

bool TnRptLedger::ContarProgresso() {
  if (FLinhas.ContarProgresso(Report)) E.Cancelado = true;
  return E.Cancelado;
}

std::string TnRptLedger::SaldoParaExibir(const std::string& saldo) {
  if (FLinhas.Eof()) return saldo;
  switch (FListarSaldo) {
    case 1:
      return saldo;
    case 2:
      return !E.DataLembrada.empty() && DataAtual() != E.DataLembrada ? saldo : std::string();
    case 3: {
      if (E.DataLembrada.empty()) return std::string();
      const bool outroMes = MonthOf(StrToDateDef(DataAtual(), 0)) != MonthOf(StrToDateDef(E.DataLembrada, 0));
      return outroMes || ContaAtual() != AContaCtbAnt ? saldo : std::string();
    }
    case 4:
      return !AContaCtbAnt.empty() && ContaAtual() != AContaCtbAnt ? saldo : std::string();
    default:
      return std::string();
  }
}

void TnRptLedger::AtivarNegritoLinha() {
  if (FImprimirGrafico != 1) return;
  for (const char* n : {"DataLcto", "ValorHistorico", "Etiqueta12", "Etiqueta3", "Etiqueta21"})
    if (TnpqLabel* l = Report->LabelByName(n)) l->Font.Style = fsBold;
}

void TnRptLedger::DesativarNegritoLinha() {
  if (FImprimirGrafico != 1) return;
  for (const char* n : {"DataLcto", "ValorHistorico", "Etiqueta12", "Etiqueta3", "Etiqueta21"})
    if (TnpqLabel* l = Report->LabelByName(n)) l->Font.Style = 0;
}

void TnRptLedger::ConferirFigura(double valor, const std::string& figura) {
  ValorNoLimite(valor, [&] {
    return "razão da empresa " + curEmpresas->Fields(ixCodigoEmpresa)->AsString() + ", conta " + AContaCtbAnt + ", " +
           figura;
  });
}

void TnRptLedger::ImprimirLinhaTotal(const std::string& legenda, double debito, double credito, bool zeroEmBranco) {
  ConferirFigura(debito, legenda + " a débito");
  ConferirFigura(credito, legenda + " a crédito");
  // As many asterisks as the date column holds in the text output.
  TnpqLabel* data = Report->LabelByName("DataLcto");
  const int asteriscos = data ? std::max(1, data->Width / 6) : 10;
  Rv(1, Npqutil::RepeatChar("*", asteriscos));
  Rv(2, legenda);
  Rv(6, zeroEmBranco && debito == 0 ? " " : FormatFloat(kMascaraValor, debito));
  Rv(7, zeroEmBranco && credito == 0 ? " " : FormatFloat(kMascaraValor, credito));
  AtivarNegritoLinha();
  // The legend wraps in a history narrowed by wide amounts.
  ImprimirHistoricoQuebrado();
  ImprimirLinha();
  DesativarNegritoLinha();
  LimparVariaveisLinha();
}

bool TnRptLedger::LinhaDeSaldoAnterior() const {
  return (fData->IsNull() || SemTexto(fData->AsString())) && (fChave->IsNull() || SemTexto(fChave->AsString()));
}

void TnRptLedger::AbrirBloco() {
  if (FBlocoImpresso && Report->NativeCanPrintSection(11)) RepPrintSection(11);
  FBlocoImpresso = false;

  const std::string conta = ContaAtual();
  const std::string classif = fClassif->AsString();
  const std::string descr = fDescr->AsString();
  E.Natureza = NaturezaConta(classif);
  Par("pCabContaCtb", "Conta: " + conta);
  Par("pCabClassifConta", classif);
  Par("pCabDescrConta", descr);
  if (FContaTitulo == 1 && curPlano) {
    bool achou = curPlano->FindKey({Variant(classif), Variant(1)});
    if (!achou) achou = curPlano->FindKey({Variant(PegarClassifContaTitulo(classif)), Variant(1)});
    if (achou) {
      Par("pCabTitulo", "Título: " + curPlano->Fields(ixPlanoClassifConta)->AsString());
      // A long title description wraps in its label (section 13 grows by a
      // line for each further line), broken here so that the heading's
      // block below counts its lines.
      std::vector<std::string> titulo{curPlano->Fields(ixPlanoDescrConta)->AsString()};
      if (TnpqLabel* l = Report->LabelByName("EtqDescrTitulo")) livros::QuebrarNaLargura(titulo, l);
      std::string texto;
      for (const std::string& linha : titulo) texto += (texto.empty() ? "" : "\n") + linha;
      Par("pCabContaTitulo", texto);
    }
  }

  // The cash accounts the company consolidates, with their histories.
  E.Caixa = false;
  if (FCaixas.Caixa(fConta->AsLargeInt())) {
    E.Caixa = true;
    E.DescrDeb = FCaixas.DescrDeb();
    E.DescrCred = FCaixas.DescrCred();
  }

  // The balance brought forward, on a previous-balance row. An account
  // whose first row is an entry has none: nothing is made up for it (the
  // entry's running balance starts from what the caller computed).
  const bool saldoAnterior = LinhaDeSaldoAnterior();
  std::string b;
  if (saldoAnterior) {
    Rv(1, DateToStr(FDataInicialParam - 1));
    Rv(2, Zhconsts::nCtbSSaldoAnterior);
    AtivarNegritoLinha();
    const std::string saldoDeb = fSaldoDeb->AsString(), saldoCred = fSaldoCred->AsString();
    if (!saldoDeb.empty()) {
      b = SemSufixo(saldoDeb);
      Rv(6, b);
      Rv(7, " ");
    } else {
      b = SemSufixo(saldoCred);
      Rv(6, " ");
      Rv(7, b);
    }
    Rv(8, FListarSaldo == 1 ? (!saldoDeb.empty() ? saldoDeb : saldoCred) : std::string());
  }
  AContaCtbAnt = conta;
  AClassifContaAnt = classif;
  ADescrContaAnt = descr;
  E.SaldoCaixa = fSaldoAnt->AsFloat();
  const std::string documento = fDocumento->AsString();

  // Past the previous-balance row: it is never an entry. An entry stays
  // current, for the walk to print it under the heading.
  if (saldoAnterior) {
    if (ContarProgresso()) return;
    ProximaLinha();
  }
  const bool temLancamentos = !saldoAnterior || (!FLinhas.Eof() && ContaAtual() == AContaCtbAnt);
  if (!temLancamentos && !(FContasSemMov == 1 && b != "0,00")) return;

  FContinuacao = false;
  // The heading keeps its first line (the balance brought forward) with it,
  // and the room of the recognition at the foot of every page.
  const int cabecalho = FContaTitulo == 1 ? 13 : 10;
  const std::vector<std::string> descricao = QuebrarDescricao(descr);
  Par("pCabDescrConta", descricao.front());
  // Each further line of the title description makes section 13 one line
  // taller: as tall as a line of section 19.
  const std::string titulo = Par("pCabContaTitulo");
  const int titulosMais = cabecalho == 13 ? int(std::count(titulo.begin(), titulo.end(), '\n')) : 0;
  // The balance's legend takes more than a line in a history narrowed by
  // wide amounts; an entry keeps its first line with the heading.
  std::vector<std::string> legenda{saldoAnterior ? RvRef(2) : std::string()};
  if (TnpqLabel* l = FRotulosQuebrados[0]; l && saldoAnterior) livros::QuebrarNaLargura(legenda, l);
  std::vector<int> bloco{cabecalho, 1, 19, int(descricao.size()) - 1 + titulosMais, 8, int(legenda.size())};
  const bool rodapeComReconhecimento = ReconhecimentoNoRodape();
  if (rodapeComReconhecimento) {
    const std::vector<int> rodape = BlocoRodape();
    bloco.insert(bloco.end(), rodape.begin(), rodape.end());
  }
  if (Report->PageCount() > 0 && !Report->CSLIsPageEnd() && !Report->NativeCanPrintSection(bloco)) {
    if (rodapeComReconhecimento)
      EncerrarFolhaComRodape();
    else
      Report->SetCSLIsPageEnd(true);
  }
  RepPrintSection(cabecalho);
  ImprimirLinhasDescricao(descricao);
  if (saldoAnterior) {
    const auto valores = Variaveis();
    ImprimirHistoricoQuebrado();
    ImprimirLinha();
    GravarLinhaExportacao(documento, valores);
    DesativarNegritoLinha();
    LimparVariaveisLinha();
  }
  FBlocoImpresso = true;
  E.LinhaImpressa = true;
}

void TnRptLedger::ImprimirLancamento() {
  const std::string data = DataAtual();
  Rv(1, data);
  Rv(2, fHistorico->AsString());
  Rv(5, fApelido->AsString());
  if (FContraPartida == 1) Rv(3, fContrapartida->AsString());
  if (FChaveLcto == 1) Rv(4, fChave->AsString());
  if (FMostrarDocumento) Rv(10, fDocumento->AsString());
  const double deb = fDeb->AsFloat(), cred = fCred->AsFloat();
  if (deb != 0)
    Rv(6, FormatFloat(kMascaraValor, deb));
  else
    Rv(7, FormatFloat(kMascaraValor, cred));
  const std::string saldoDeb = fSaldoDeb->AsString();
  const std::string saldo = !saldoDeb.empty() ? saldoDeb : fSaldoCred->AsString();
  if (FTotalDebCred >= 1 && FTotalDebCred <= 3) {
    E.ContaDeb += deb;
    E.ContaCred += cred;
    if (FTotalDebCred == 2) E.DiaDeb += deb, E.DiaCred += cred;
    if (FTotalDebCred == 3) E.MesDeb += deb, E.MesCred += cred;
  }
  AContaCtbAnt = ContaAtual();
  E.DataLembrada = data;
  const std::string documento = Exportando() ? fDocumento->AsString() : std::string();
  if (ContarProgresso()) return;
  ProximaLinha();

  Rv(8, SaldoParaExibir(saldo));
  const auto valores = Variaveis();
  ImprimirHistoricoQuebrado();
  ImprimirLinha();
  GravarLinhaExportacao(documento, valores);
  E.LinhaImpressa = true;
  LimparVariaveisLinha();

  // Totals: the next row (already current) tells whether a day, a month or
  // the account ended.
  const bool fimConta = FLinhas.Eof() || ContaAtual() != AContaCtbAnt;
  switch (FTotalDebCred) {
    case 1:
      if (fimConta) {
        ImprimirLinhaTotal("Totais da conta", E.ContaDeb, E.ContaCred, true);
        E.ContaDeb = E.ContaCred = 0;
      }
      break;
    case 2:
      if (fimConta) {
        ImprimirLinhaTotal("Totais do dia", E.DiaDeb, E.DiaCred, false);
        ImprimirLinhaTotal("Totais da conta", E.ContaDeb, E.ContaCred, false);
        E.DiaDeb = E.DiaCred = E.ContaDeb = E.ContaCred = 0;
      } else if (DataAtual() != E.DataLembrada) {
        ImprimirLinhaTotal("Totais do dia", E.DiaDeb, E.DiaCred, true);
        RepPrintSection(9);
        E.DiaDeb = E.DiaCred = 0;
      }
      break;
    case 3:
      if (fimConta) {
        ImprimirLinhaTotal("Totais do mês", E.MesDeb, E.MesCred, false);
        ImprimirLinhaTotal("Totais da conta", E.ContaDeb, E.ContaCred, false);
        E.MesDeb = E.MesCred = E.ContaDeb = E.ContaCred = 0;
      } else {
        const TDateTime proxima = StrToDateDef(DataAtual(), 0), lembrada = StrToDateDef(E.DataLembrada, 0);
        if (MonthOf(proxima) != MonthOf(lembrada) || YearOf(proxima) != YearOf(lembrada)) {
          ImprimirLinhaTotal("Totais do mês", E.MesDeb, E.MesCred, true);
          RepPrintSection(9);
          E.MesDeb = E.MesCred = 0;
        }
      }
      break;
    default:
      break;
  }
  FContinuacao = false;
}

// Entries of a consolidated cash account: one debit and one credit line per
// run of rows of the same account, date and branch.
void TnRptLedger::ImprimirCaixa() {
  double runDeb = 0, runCred = 0;
  std::string data, estab, apelido;
  for (;;) {
    runDeb += fDeb->AsFloat();
    runCred += fCred->AsFloat();
    data = DataAtual();
    estab = fEstab->AsString();
    apelido = fApelido->AsString();
    ProximaLinha();
    if (!FLinhas.Eof() && ContaAtual() == AContaCtbAnt && DataAtual() == data &&
        fEstab->AsString() == estab) {
      if (ContarProgresso()) return;
      continue;
    }
    break;
  }
  E.DataLembrada = data;
  auto linha = [&](bool debito, double valor) {
    ConferirFigura(valor, std::string(debito ? "débitos" : "créditos") + " do dia " + data);
    if (debito)
      E.SaldoCaixa += E.Natureza == -1 ? -valor : valor;
    else
      E.SaldoCaixa += E.Natureza == -1 ? valor : -valor;
    ConferirFigura(E.SaldoCaixa, "saldo do dia " + data);
    Rv(1, data);
    Rv(2, Nutil::MontarHist(debito ? E.DescrDeb : E.DescrCred, ""));
    Rv(5, apelido);
    Rv(6, debito ? FormatFloat(kMascaraCaixa, valor) : " ");
    Rv(7, debito ? " " : FormatFloat(kMascaraCaixa, valor));
    Rv(8, SaldoParaExibir(livros::FormatarSaldoNatureza(E.SaldoCaixa, E.Natureza)));
    if (valor != 0) {
      const auto valores = Variaveis();
      ImprimirHistoricoQuebrado();
      ImprimirLinha();
      GravarLinhaExportacao("", valores);
    }
    LimparVariaveisLinha();
  };
  linha(true, runDeb);
  linha(false, runCred);
  E.CaixaDeb += runDeb;
  E.CaixaCred += runCred;
  const bool fimConta = FLinhas.Eof() || ContaAtual() != AContaCtbAnt;
  if (FTotalDebCred >= 1 && FTotalDebCred <= 3 && fimConta) {
    ImprimirLinhaTotal("Totais da conta", E.CaixaDeb, E.CaixaCred, true);
    E.CaixaDeb = E.CaixaCred = 0;
  }
  E.LinhaImpressa = true;
  FContinuacao = false;
  ContarProgresso();
}

void TnRptLedger::ImprimirContas(int) {
  while (!FLinhas.Eof() && !E.Cancelado) {
    if (FChamador.Ativo() && fConta->IsNull()) {
      if (ContarProgresso()) break;
      ProximaLinha();
      continue;
    }
    if (!FFiltroContasParc.empty() && !ContaSelecionada(fClassif->AsString(), fConta->AsFloat())) {
      AContaCtbAnt = ContaAtual();
      if (ContarProgresso()) break;
      ProximaLinha();
      continue;
    }
    if (ContaAtual() != AContaCtbAnt) {
      AbrirBloco();
      continue;
    }
    FContinuacao = true;
    if (E.Caixa)
      ImprimirCaixa();
    else
      ImprimirLancamento();
  }
}

