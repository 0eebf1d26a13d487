// Trial balance: the value columns of a line by balance type, the horizontal
// layout of the columns, and the printed-lines table.
#include <algorithm>
#include <array>

#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "reports/trial_balances/nRptTrialBalances/balancete.h"

namespace nrw {

namespace {

// Where the columns of a balance type go: type mark at L, description at
// L + 12 with width W (by reduced code and last-movement options), and the
// titles of the value columns "R5" onwards.
struct TLayoutTipo {
  int Tipo;
  std::array<std::array<int, 2>, 4> LW;  // neither, reduced code, last movement, both
  std::vector<const char*> Titulos;
};

const TLayoutTipo kLayouts[] = {
    {1, {{{42, 360}, {96, 306}, {42, 294}, {96, 240}}}, {"Saldo Anterior", "Débito", "Crédito", "Saldo Atual"}},
    {2, {{{30, 306}, {78, 258}, {30, 246}, {78, 198}}}, {"Saldo Anterior", "Débito", "Crédito", "Movimento", "Saldo Atual"}},
    {5, {{{30, 432}, {96, 366}, {30, 366}, {96, 300}}}, {"Saldo Anterior", "Movimento", "Saldo Atual"}},
    {6, {{{30, 306}, {84, 252}, {30, 246}, {84, 192}}}, {"Saldo Anterior", "Débito", "Crédito", "Movimento", "Saldo Atual"}},
    {7, {{{30, 420}, {90, 360}, {30, 360}, {90, 300}}}, {"Saldo Anterior", "Movimento", "Saldo Atual", "%"}},
};

const TLayoutTipo* LayoutDoTipo(int tipo) {
  for (const TLayoutTipo& l : kLayouts)
    if (l.Tipo == tipo) return &l;
  return nullptr;
}

// The widest value column: the largest amount a column stores, negative
// and in bold ("(9.999.999.999.999,99)", 22 characters), and the gap.
constexpr int kLarguraValor = 150;
constexpr int kLarguraData = 48;    // "dd/mm/yy" and its title, 8 characters

}  // namespace

void TnRptTrialBalances::PreencherColunasValor(TnClientDataSet* tabela) {
  auto v = [&](int ix) { return tabela->Fields(ix)->AsFloat(); };
  auto a = [&](int ix) { return balancetes::FormatarValorBalancete(v(ix)); };
  auto f = [&](int ix) { return FormatFloat(balancetes::kMascaraValor, v(ix)); };
  switch (ATipoBalancete) {
    case 1:
      Par("R5", a(ixSaldoAnt));
      Par("R6", f(ixDeb));
      Par("R7", f(ixCred));
      Par("R8", a(ixSaldoAtual));
      break;
    case 2:
    case 6:
      Par("R5", a(ixSaldoAnt));
      Par("R6", f(ixDeb));
      Par("R7", f(ixCred));
      Par("R8", a(ixMov));
      Par("R9", a(ixSaldoAtual));
      break;
    case 5:
      Par("R5", a(ixSaldoAnt));
      Par("R6", a(ixMov));
      Par("R7", a(ixSaldoAtual));
      break;
    case 7:
      Par("R5", a(ixSaldoAnt));
      Par("R6", a(ixMov));
      Par("R7", a(ixSaldoAtual));
      FPercentual = 0;
      Par("R8", "0,000");
      if (BasePercentual != 0) {
        FPercentual = Nutil::RoundValor(v(ixSaldoAtual) * 100 / BasePercentual, 3);
        Par("R8", FormatFloat("##0.000", FPercentual));
      }
      break;
    case 8:
      Par("R5", a(ixSaldoAtual));
      break;
    default:
      break;  // a type outside the table shows no value column
  }
}

void TnRptTrialBalances::AjustarLarguraColunas(int tipo, bool ultMovim, bool codReduz) {
  const int b = FGrafico ? 8 : 0;
  const TLayoutTipo* layout = LayoutDoTipo(tipo);
  auto mover = [&](const char* nome, int left, int width) {
    if (TnpqLabel* l = Report->LabelByName(nome)) {
      l->Left = left;
      if (width > 0) l->Width = width;
    }
  };
  // The columns' own places: the value columns and the last-movement date
  // start where the description ends without the date column.
  const int largura = Report->Definition().Page.Width - Report->Definition().Page.MarginLeft -
                      Report->Definition().Page.MarginRight;
  int inicioValores = 0;
  std::vector<const char*> titulos;
  if (layout) {
    const auto& lw = layout->LW[std::size_t((codReduz ? 1 : 0) + (ultMovim ? 2 : 0))];
    for (const char* n : {"EtqTipoLBL", "EtqTipoDIS"}) mover(n, b + lw[0], 0);  // a one-letter column
    for (const char* n : {"EdtDescrLBL", "EdtDescrDIS"}) mover(n, b + lw[0] + 12, lw[1]);
    for (const char* n : {"EtqContaLBL", "EtqContaDIS"}) mover(n, b, layout->LW[1][0] - 6);
    inicioValores = b + layout->LW[0][0] + 12 + layout->LW[0][1];
    titulos = layout->Titulos;
  } else {
    // Other types keep the definition's places; type 8 shows the current balance.
    if (TnpqLabel* d = Report->LabelByName("EtqDataUltMovDIS")) inicioValores = d->Left + d->Width + 4;
    if (tipo == 8) titulos = {"Saldo Atual"};
  }
  // The value columns take the room they need from the description, which
  // goes on over continuation lines when it is longer.
  const int n = int(titulos.size());
  if (layout && n > 0) {
    const int recuo = inicioValores - std::max(0, largura - 2 - n * kLarguraValor);
    if (recuo > 0) {
      inicioValores -= recuo;
      for (const char* nome : {"EdtDescrLBL", "EdtDescrDIS"})
        if (TnpqLabel* l = Report->LabelByName(nome)) l->Width = std::max(6, l->Width - recuo);
    }
  }
  // The date sits in the room the description gives up for it (60 units at
  // least), one character clear of the description.
  if (layout)
    for (const char* n : {"EtqDataUltMovLBL", "EtqDataUltMovDIS"})
      mover(n, inicioValores - kLarguraData - 6, kLarguraData);
  // A gap of at least one character of the text output between columns.
  const int coluna = n > 0 ? std::min(kLarguraValor, (largura - inicioValores - 2) / n) : 0;
  for (int i = 0; i < 5; ++i) {
    const std::string tit = "TitR" + std::to_string(i + 5), val = "EtqR" + std::to_string(i + 5);
    const bool usada = i < n;
    const int left = largura - (n - i) * coluna;
    for (const std::string& nome : {tit, val})
      if (TnpqLabel* l = Report->LabelByName(nome)) {
        l->Visible = usada;
        if (usada) {
          l->Left = left;
          l->Width = coluna - 8;
        }
      }
    if (usada)
      if (TnpqLabel* l = Report->LabelByName(tit)) l->Caption = titulos[std::size_t(i)];
  }
}

void TnRptTrialBalances::CriarCdsDados() {
  cdsDados = std::make_unique<TnClientDataSet>();
  TFieldDefs& d = cdsDados->FieldDefs();
  d.Add("CODIGOEMPRESA", ftInteger);
  d.Add("CONTACTB", ftInteger);
  d.Add("CLASSIFCONTA", ftString, 30);
  d.Add("DESCRCONTA", ftString, 100);  // the chart's width: no description is cut
  if (FUltMovim) d.Add("ULTIMOMOVIMENTO", ftString, 10);
  if (TemSaldoAnterior()) d.Add("SALDOANTERIOR", ftFloat);
  if (TemDebitoCredito()) {
    d.Add("DEBITO", ftFloat);
    d.Add("CREDITO", ftFloat);
  }
  if (TemMovimento()) d.Add("MOVIMENTO", ftFloat);
  d.Add("SALDOATUAL", ftFloat);
  if (TemPercentual()) d.Add("PERCENTUAL", ftFloat);
  cdsDados->CreateDataSet();
  cdsDados->SetnLogChanges(false);
}

// The row of the line just built: the account and amounts of the row the
// line shows (the balance row, or the pending row of a total below).
void TnRptTrialBalances::IncluirLinhaCdsDados(const TnClientDataSet* tabela) {
  TnClientDataSet* d = cdsDados.get();
  auto copiar = [&](const char* campo, int ix) { d->FieldByName(campo)->SetValue(tabela->Fields(ix)->Value()); };
  d->Append();
  d->FieldByName("CODIGOEMPRESA")->SetAsInteger(DataSet->Fields(ixCodigoEmpresa)->AsInteger());
  d->FieldByName("CONTACTB")->SetAsInteger(tabela->Fields(ixConta)->AsLargeInt());
  copiar("DESCRCONTA", ixDescr);
  copiar("CLASSIFCONTA", ixClassif);
  if (FUltMovim) d->FieldByName("ULTIMOMOVIMENTO")->SetAsString(Par("R4"));
  if (TemSaldoAnterior()) copiar("SALDOANTERIOR", ixSaldoAnt);
  if (TemDebitoCredito()) {
    copiar("DEBITO", ixDeb);
    copiar("CREDITO", ixCred);
  }
  if (TemMovimento()) copiar("MOVIMENTO", ixMov);
  copiar("SALDOATUAL", ixSaldoAtual);
  if (TemPercentual()) d->FieldByName("PERCENTUAL")->SetAsFloat(FPercentual);
  d->Post();
}

}  // namespace nrw
