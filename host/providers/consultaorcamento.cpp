/*
 * Lays out a budget comparison by month: Executar turns the parameters into a calculation
 * configuration, gathers the computed lines per account and writes one row per account with four
 * figures for each month. A second table, CdsPeriodos, describes those monthly columns. The two
 * are tied by the name that Ordem builds, which is a field name in the result and a value in
 * CdsPeriodos. The accounting and managerial variants share this code and differ by FGerencial.
 */
#include "host/providers/consultaorcamento.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/providers/calculoorcamento.h"
#include "host/providers/parametrosdp.h"
#include "host/report/nrwutilapp.h"

namespace nrw {

NRW_REGISTER_DM(TnCtbDPConsultaOrcamentoContabil)
NRW_REGISTER_DM(TnCtbDPConsultaOrcamentoGerencial)

namespace {

namespace P = Nparametrosdp_u;

// Both variants declare the same parameters, but pGrupoCentroCusto and pCodigoIdioma are read only
// in the managerial one.
const std::vector<std::pair<const char*, const char*>>& Padroes() {
  static const std::vector<std::pair<const char*, const char*>> p = {
      {"pCodigoEmpresa", ""},        {"pCodigoEstab", ""},          {"pDataInicialOrcado", ""},
      {"pDataFinalOrcado", ""},      {"pDataInicialRealizado", ""}, {"pDataFinalRealizado", ""},
      {"pTipoOrcamento", "0"},       {"pImprimirTipoConta", "0"},   {"pListarValorAcumulado", "0"},
      {"pImprimirContaZerada", "0"}, {"pListarClassifConta", "0"},  {"pGrupoContaContabil", ""},
      {"pCodigoMoeda", "0"},         {"pGrupoCentroCusto", ""},     {"pCodigoIdioma", "0"},
      {"pReferReport", ""},
  };
  return p;
}

// Same order as the array filled from each calculated line; a change must be made in both places.
const char* const kColunas[4] = {"Orçado", "Realizado", "Saldo", "% Realizado"};

// The month is counted from 0 and the column from 1: the first month's budget is "C1_1", the third
// month's percentage "C3_4".
std::string Ordem(std::size_t mes, int coluna) {
  return "C" + std::to_string(mes + 1) + "_" + std::to_string(coluna);
}

}  // namespace

TnCtbDPConsultaOrcamentoBase::TnCtbDPConsultaOrcamentoBase(bool gerencial) : FGerencial(gerencial) {
  DeclararParametros(Padroes());
  AddComponent("CdsPeriodos", std::make_unique<TnClientDataSet>());
}

void TnCtbDPConsultaOrcamentoBase::Inicializar() { RestaurarPadroes(Padroes()); }

// The structure of CdsPeriodos is fixed, so it is created here once and later runs merely empty
// it.
void TnCtbDPConsultaOrcamentoBase::Preparar() {
  TnClientDataSet* periodos = CdsPeriodos();
  periodos->FieldDefs().Clear();
  periodos->FieldDefs().Add("MES", ftString, 7);
  periodos->FieldDefs().Add("DESCRICAOCAMPO", ftString, 20);
  periodos->FieldDefs().Add("ORDEM", ftString, 12);
  periodos->CreateDataSet();
  periodos->SetLogChanges(false);
  FPreparado = true;
}

Variant TnCtbDPConsultaOrcamentoBase::GetPropertyValue(const std::string& name) {
  if (SameText(name, "CdsPeriodos")) return Variant(static_cast<long long>(CdsPeriodos()->Handle()));
  return TnDMPowerParam::GetPropertyValue(name);
}

void TnCtbDPConsultaOrcamentoBase::Executar() {
  if (!FPreparado) Preparar();
  Interrompido = false;
  TnClientDataSet* periodos = CdsPeriodos();
  // Both tables are emptied before the parameters are checked, so a rejected or cancelled run does
  // not show the previous rows.
  periodos->EmptyDataSet();
  TnClientDataSet* res = Result();
  if (res->Active()) res->EmptyDataSet();

  const TnpqPowerParam& p = FParams;
  Ncalculoorcamento_u::TnConfigOrcamento cfg;
  cfg.Gerencial = FGerencial;
  cfg.PorMes = true;
  cfg.CodigoEmpresa = P::Inteiro(p, "pCodigoEmpresa", 0);
  if (cfg.CodigoEmpresa <= 0) throw Exception("Parâmetro \"pCodigoEmpresa\" não informado.");
  cfg.CodigoEstab = P::Intervalo(p, "pCodigoEstab");
  cfg.CodigoMoeda = P::Inteiro(p, "pCodigoMoeda", 0);
  cfg.OrcadoInicial = StartOfTheMonth(P::DataObrigatoria(p, "pDataInicialOrcado"));
  // Both limits become the first day of their month. A final month before the initial one is
  // raised to it: May to March is treated as May alone.
  cfg.OrcadoFinal = std::max(cfg.OrcadoInicial, StartOfTheMonth(P::DataObrigatoria(p, "pDataFinalOrcado")));
  cfg.RealizadoInicial = std::floor(P::DataObrigatoria(p, "pDataInicialRealizado"));
  cfg.RealizadoFinal = std::floor(P::DataObrigatoria(p, "pDataFinalRealizado"));
  int tipo = P::Inteiro(p, "pTipoOrcamento", 0);
  const int tipoConta = P::Inteiro(p, "pImprimirTipoConta", 0);
  cfg.Acumulado = P::Flag(p, "pListarValorAcumulado", false);
  const bool zeradas = P::Flag(p, "pImprimirContaZerada", false);
  const bool comClassif = P::Flag(p, "pListarClassifConta", false);
  cfg.GruposConta = Nrwutilapp::GruposClassif(P::Texto(p, "pGrupoContaContabil"));
  if (FGerencial) {
    cfg.GruposCentro = Nrwutilapp::GruposClassif(P::Texto(p, "pGrupoCentroCusto"));
    cfg.Idioma = P::Inteiro(p, "pCodigoIdioma", 0);
  }
  TnrwReport* relatorio = P::Relatorio(p);
  if (Cancelou(relatorio, 1, 3)) return;
  // Type 0 asks for the company's lowest budget type. The aggregate returns a null when there is
  // none; tipo then stays 0, the calculation is skipped and the result is built without monthly
  // fields.
  if (tipo == 0) {
    auto q = Nutildb::Query("select min(CODIGOTIPOORCAM) from TIPOORCAMENTO where CODIGOEMPRESA = :pCodigoEmpresa",
                            Variant(cfg.CodigoEmpresa));
    tipo = q->IsEmpty() || q->Fields(0)->IsNull() ? 0 : q->Fields(0)->AsInteger();
  }

  // The accounts in chart order, with each month's four figures.
  struct TConta {
    std::string Classif, Descr;
    int Tipo = 2;
    std::vector<std::array<double, 4>> Valores;
  };
  // Rows come out by ascending Id, so the order of the accounts rests on the Ids the calculation
  // assigns.
  std::map<int, TConta> contas;
  std::size_t meses = 0;
  if (tipo != 0) {
    cfg.Tipos = IntToStr(tipo);
    const Ncalculoorcamento_u::TnResultadoOrcamento r = Ncalculoorcamento_u::CalcularOrcamento(cfg);
    meses = std::size_t(r.Meses);
    for (const auto& l : r.Linhas) {
      // Only the lines with Filial 0 are used; others would overwrite the same account and month.
      if (l.Filial != 0) continue;
      TConta& c = contas[l.Id];
      c.Classif = l.Classif;
      c.Descr = l.Descr;
      c.Tipo = l.TipoConta;
      // Resizing keeps the months already filled and leaves zeros in those without a line. It must
      // precede the indexing by l.Mes.
      c.Valores.resize(meses, {0, 0, 0, 0});
      c.Valores[std::size_t(l.Mes)] = {l.Orcado, l.Realizado, l.Saldo, l.Percentual};
    }
  }
  if (Cancelou(relatorio, 2, 3)) return;

  // The lines, their fields rebuilt for the number of months (the same table).
  res->FieldDefs().Clear();
  // Four fixed fields and four per month, so three months give 16. The row built below must follow
  // this order.
  res->FieldDefs().Add("CLASSIFCONTA", ftString, 30);
  res->FieldDefs().Add("ClassifDescricao", ftString, 140);
  res->FieldDefs().Add("TIPOCONTA", ftInteger);
  res->FieldDefs().Add("DESCRICAOQUEBRA", ftString, 140);
  for (std::size_t i = 0; i < meses; ++i)
    for (int k = 1; k <= 4; ++k) res->FieldDefs().Add(Ordem(i, k), ftFloat);
  res->CreateDataSet();
  res->SetLogChanges(false);

  res->BeginBulkLoad();
  for (const auto& [id, c] : contas) {
    // 1 keeps only accounts of type 1 and 2 only those of type 2; another value lets both through.
    if ((tipoConta == 1 && c.Tipo != 1) || (tipoConta == 2 && c.Tipo != 2)) continue;
    // Synthetic accounts above the groups asked carry only their part.
    if (!Nrwutilapp::NosGruposClassif(cfg.GruposConta, c.Classif)) continue;
    // One non-zero figure in one month is enough to keep the account.
    bool zerada = true;
    for (const auto& v : c.Valores)
      for (double x : v) zerada = zerada && x == 0;
    if (zerada && !zeradas) continue;
    const std::string texto = comClassif ? c.Classif + "   " + c.Descr : c.Descr;
    // The same text fills ClassifDescricao and DESCRICAOQUEBRA.
    std::vector<Variant> linha{Variant(c.Classif), Variant(texto), Variant(c.Tipo), Variant(texto)};
    for (const auto& v : c.Valores)
      for (double x : v) linha.push_back(Variant(x));
    res->BulkAppend(std::move(linha));
  }
  res->EndBulkLoad();
  // CdsPeriodos stays empty when no account was listed, so columns are described only for a result
  // with rows.
  if (Cancelou(relatorio, 3, 3) || res->IsEmpty()) return;
  // Months are labelled from the budget's first month, even if the actual period differs. A start
  // in January 2024 gives "01/2024" with C1_1 to C1_4, then "02/2024" with C2_1 onwards.
  for (std::size_t i = 0; i < meses; ++i)
    for (int k = 1; k <= 4; ++k)
      periodos->AppendRecord({Variant(FormatDateTime("mm/yyyy", IncMonth(cfg.OrcadoInicial, int(i)))),
                              Variant(std::string(kColunas[k - 1])), Variant(Ordem(i, k))});
}

}  // namespace nrw
