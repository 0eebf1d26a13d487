/*
 * Supports the management trial balances from provider set-up to the stored copy of each printed
 * line. A run first fills the provider's parameters, then takes the balance table's fields again
 * for each company, narrows the rows by group and sizes the amount columns. Each printed row then
 * goes from the layout variables into a text table. ColunasValor alone decides that table's amount
 * columns, so creating and writing must use the same layout. Apart from the tables and parameters
 * passed in, no state is kept between calls.
 */
#include "reports/common/trial_balances/mgmt.h"

#include <algorithm>

#include "host/core/rtl.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhconsts.h"
#include "host/output/fontmetrics.h"
#include "host/report/larguras.h"

namespace nrw::balancetes {

// Holds pointers into `t`, so they follow its current row; call it again whenever the provider
// hands over another table.
void TCamposSaldoGer::Pegar(TnClientDataSet* t) {
  Centro = t->FieldByName("CODIGOCENTROCUSTO");
  Conta = t->FieldByName("CONTACTB");
  Tipo = t->FieldByName("TIPOCONTA");
  Classif = t->FieldByName("CLASSIFCONTA");
  Descr = t->FieldByName("DESCRCONTA");
  SaldoAnt = t->FieldByName("SALDOANTERIOR");
  Deb = t->FieldByName("DEBITO");
  Cred = t->FieldByName("CREDITO");
  Mov = t->FieldByName("MOVIMENTO");
  SaldoAtual = t->FieldByName("SALDOATUAL");
}

void ParametrosProvedorGer(TnDMPowerParam* provedor, TnpqPowerParam* params, const std::string& contas,
                           const std::string& mescla, TDateTime dataInicial, TDateTime dataFinal) {
  auto item = [&](const char* n, const std::string& v) { provedor->Param(n)->SetValue(v); };
  const std::string filtro = Trim(params->GetValues("pFiltroOrigemLcto"));
  item("pCodigoEstab", params->GetValues("pCodigoEstab"));
  item("pCodigoCentroCusto", params->GetValues("pCodigoCentroCusto"));
  item("pClassifCentroCusto", "");
  item("pContaCtb", contas);
  item("pClassifContaCtb", "");
  item("pDataInicial", DateToStr(dataInicial));
  item("pDataFinal", DateToStr(dataFinal));
  item("pCodigoMoeda", params->GetValues("pCodigoMoeda"));
  item("pCodigoIdioma", params->GetValues("pCodigoIdioma"));
  item("pRelacionarEstab", "0");
  item("pTipoAgruparData", "0");
  item("pTipoMesclarPlano", mescla);
  item("pConsiderarFiltroLctoCtb", "1");
  item("pFiltroOrigemLcto", filtro);
  // Sent only in this case; otherwise the parameter keeps whatever the provider already holds.
  if (SomenteZeramentoGer(filtro)) item("pConsiderarZeramentoGer", "0");
}

bool SomenteZeramentoGer(const std::string& filtroOrigem) {
  const std::string f = UpperCase(Trim(filtroOrigem));
  return f == "ZZ" || f == "'ZZ'";
}

void AvisarFiltrosAtivos(TnrwReport* report, const std::string& filtroOrigem, TDateTime dataFinal) {
  if (!Trim(filtroOrigem).empty() || Nctbsfuncoes_u::FiltroLctoCtbAtivo(dataFinal))
    report->MsgMensagem(1, Zhconsts::nCtbSRelatorioFiltrosAtivos);
}

std::string PercentualGer(double valor, double base, const char* mascara) {
  // The sign of the base counts: -50 on a base of -200 gives 25, while 50 on the same base gives
  // -25.
  return FormatFloat(mascara, base != 0 ? valor * 100 / base : 0.0);
}

void AcrescentarFiltroGrupo(TnClientDataSet* tabela, const std::string& condicao) {
  if (condicao.empty()) return;
  tabela->SetFiltered(false);
  const std::string atual = tabela->Filter();
  // The condition is joined without brackets of its own, so it must already read as one term. Two
  // calls with A and then B give "(A) and B".
  tabela->SetFilter(atual.empty() ? condicao : "(" + atual + ") and " + condicao);
  tabela->SetFiltered(true);
}

int LarguraColunasValorGer(double maior, const std::string& abertura, TnpqFont fonte, int minima, int maxima) {
  // The font is a by-value copy, so the label it came from does not turn bold.
  fonte.Style |= fsBold;
  const std::string texto = abertura + FormatFloat("##,###,##0.00", maior);
  // The minimum is applied last and wins over a smaller maximum. With limits 100 and 140, a need
  // of 90 gives 100, 120 stays and 170 gives 140.
  return std::max(minima, std::min(maxima, LarguraEmColunas(texto, fonte, true)));
}

int LarguraAteValorGer(int left, const TnpqLabel* valor, const std::string& texto, int folga) {
  const int direita = valor->Left + valor->Width;
  const int pagina = direita - TnrwReport::TextWidth(texto, valor->Font) - folga - left;
  // The text output: the figure ends at the column the box's right edge
  // starts; a text of n characters takes n columns from left / 6 and a box
  // holds width / 6 of them.
  const int coluna = direita / kTextColumnUnits - int(Utf8Length(texto));
  // With left 37, right edge 447 and a 10-character figure, at 6 units a column, the figure starts
  // at column 64 and the text at 6. That leaves 57 columns after the blank one, or 347 units, the
  // widest box that still counts as 57.
  const int colunas = (coluna - 1 - left / kTextColumnUnits) * kTextColumnUnits + kTextColumnUnits - 1;
  return std::min(pagina, colunas);
}

// ---- printed lines of the crossed reports ----------------------------------

namespace {

// N is the number in the layout variables "R" + N and "p" + N, not the column's position in the
// table.
struct TColunaValor {
  const char* Nome;
  int N;
  bool Percentual = false;
};

std::vector<TColunaValor> ColunasValor(const TLayoutDadosGer& l) {
  if (!l.QuatroValores)
    return {{"MOVIMENTO", 2}, {"PERCENTUALMOVIMENTO", 3, true}, {"SALDOATUAL", 4}, {"PERCENTUALSALDO", 5, true}};
  std::vector<TColunaValor> c{{"SALDOANTERIOR", 2}, {"DEBITO", 3}, {"CREDITO", 4}};
  // Variable 7 sits before 5 because the table follows the reading order of the amounts, not their
  // numbering.
  if (l.ComMovimento) c.push_back({"MOVIMENTO", 7});
  c.push_back({"SALDOATUAL", 5});
  return c;
}

}  // namespace

std::unique_ptr<TnClientDataSet> CriarTabelaDadosGer(const TLayoutDadosGer& layout) {
  auto t = std::make_unique<TnClientDataSet>();
  t->FieldDefs().Add("CODIGOEMPRESA", ftInteger);
  t->FieldDefs().Add("CENTROCUSTO", ftInteger);
  if (layout.ComConta) t->FieldDefs().Add("CONTACONTABIL", ftFloat);
  t->FieldDefs().Add("CLASSIFCENTRO", ftString, 30);
  t->FieldDefs().Add("DESCRCENTRO", ftString, 50);
  for (const TColunaValor& c : ColunasValor(layout)) t->FieldDefs().Add(c.Nome, ftString, 30);
  t->CreateDataSet();
  t->SetnLogChanges(false);
  return t;
}

void GravarLinhaDadosGer(TnClientDataSet* dados, TnpqPowerParam* params, int empresa, const TLayoutDadosGer& layout) {
  if (!dados) return;
  auto num = [](const std::string& texto) {
    const std::string t = Trim(texto);
    double v = 0;
    // Text that does not parse as a number is stored as null, just like a blank.
    return t.empty() || !TryStrToFloat(t, v) ? Variant() : Variant(v);
  };
  dados->Append();
  // The fields in the order CriarTabelaDadosGer gives them.
  int campo = 0;
  dados->Fields(campo++)->SetAsInteger(empresa);
  const Variant centro = num(params->GetValues("R0"));
  dados->Fields(campo++)->SetValue(centro.IsNull() ? centro : Variant(static_cast<long long>(centro.AsFloat())));
  // Takes the account's position now, since fields are filled by a running index; its value is set
  // further down.
  TField* conta = layout.ComConta ? dados->Fields(campo++) : nullptr;
  const std::string r1 = params->GetValues("R1");
  // "1.01   CAIXA" splits into "1.01" and "CAIXA"; without a separator the whole text goes to the
  // classification.
  const std::size_t sep = r1.find("   ");
  dados->Fields(campo++)->SetAsString(sep == std::string::npos ? r1 : r1.substr(0, sep));
  dados->Fields(campo++)->SetAsString(sep == std::string::npos ? std::string() : r1.substr(sep + 3));
  if (conta) conta->SetValue(num(params->GetValues("R6")));
  for (const TColunaValor& c : ColunasValor(layout)) {
    const std::string n = std::to_string(c.N);
    std::string texto = params->GetValues("R" + n);
    const std::string parenteses = params->GetValues("p" + n);
    if (!parenteses.empty())
      texto.append(parenteses);
    else if (layout.BrancoSemParenteses && !c.Percentual)
      texto.push_back(' ');
    dados->Fields(campo++)->SetAsString(texto);
  }
  dados->Post();
}

}  // namespace nrw::balancetes
