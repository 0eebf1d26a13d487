/*
 * Supplies the balance reports with the sign of account groups, title and date texts, provider
 * notices, the copy used by the zero-balance test and the account filter. NaturezasCentros is
 * meant to be read once per company, its array then being passed to NaturezaClassif for each
 * classification. The routines keep no state between calls; what lasts, such as the copied table,
 * belongs to the caller.
 */
#include "reports/common/trial_balances/balance_routines.h"

#include "host/core/exception.h"
#include "host/core/filtrointervalo.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/zhconsts.h"

namespace nrw::balancetes {

std::array<int, 10> NaturezasCentros(int codigoEmpresa) {
  // Indexed directly by group number, 1 to 9; position 0 is only filler. Every group starts as 1,
  // which is what remains when the company has no configuration row.
  std::array<int, 10> n{};
  n.fill(1);
  std::string campos;
  for (int g = 1; g <= 9; ++g) campos += (g > 1 ? ", " : "") + std::string("NATURGRUPO") + std::to_string(g);
  auto cfg = Nutildb::Query("select " + campos + " from CFGCENTROCUSTO where CODIGOEMPRESA = :pCodigoEmpresa",
                            Variant(codigoEmpresa));
  if (!cfg->IsEmpty())
    for (int g = 1; g <= 9; ++g) {
      // Fields are counted from 0 in the order of the select, so group 1 is field 0.
      TField* f = cfg->Fields(g - 1);
      // Only a negative value turns the group to -1; a null, zero or positive one keeps 1.
      if (!f->IsNull() && f->AsInteger() < 0) n[g] = -1;
    }
  return n;
}

int NaturezaClassif(const std::array<int, 10>& naturezas, const std::string& classif) {
  const std::string c = TrimLeft(classif);
  // The group is the first character after leading blanks: " 3.01" belongs to group 3. A blank
  // text, or one starting with 0 or a letter, has no group and counts as 1.
  if (c.empty() || c[0] < '1' || c[0] > '9') return 1;
  return naturezas[std::size_t(c[0] - '0')] == -1 ? -1 : 1;
}

std::string TituloMoeda(const std::string& base, const std::string& codigoMoeda) {
  const std::string codigo = Trim(codigoMoeda);
  // No currency, or code 0, leaves the title without a suffix and skips the query.
  if (codigo.empty() || codigo == "0") return base;
  int numero = 0;
  std::string nome;
  if (TryStrToInt(codigo, numero)) {
    const Variant v = nDMSQLDataSet::PegarValorCampo("MOEDA", "NOMEMOEDA", "CODIGOMOEDA = :pCodigoMoeda",
                                                     VarArrayOf({Variant(static_cast<long long>(numero))}));
    if (!v.IsNull()) nome = v.AsString();
  }
  return base + " em " + nome;
}

std::string DataSaldoTexto(const Variant& data, int tipoCons) {
  if (data.IsNull()) return "";
  TDateTime d = data.AsDateTime();
  if (tipoCons == 2) {
    int a = 0, m = 0, dia = 0;
    DecodeDate(d, a, m, dia);
    // Moves to the last day of the month by way of the next month's first day, which copes with
    // any month length: 15 February 2023 becomes 1 February, then 1 March, then 28 February.
    d = IncMonth(EncodeDate(a, m, 1), 1) - 1;
  }
  return DateToStr(d);
}

TDateTime DataOuZero(TnpqPowerParam* params, const std::string& nome) {
  TDateTime d = 0;
  const std::string texto = Trim(params->GetValues(nome));
  // Zero stands for "no date", so callers must test for it before using the result, as
  // ImprimirInterno does.
  if (texto.empty() || !TryStrToDateTime(texto, d)) return 0;
  return d;
}

void AvisosProvedorSaldo(TnrwReport* report, TnDMPowerParam* provedor, int codigoEmpresa, const std::string& nome) {
  // The code is padded to four digits: company 12 starts its notice with "0012" and the name.
  const std::string prefixo = FormatFloat("0000", codigoEmpresa) + " " + nome;
  if (Trim(provedor->Param("pUsouValorCotacaoInvalida")->GetValue()) == "1")
    report->MsgMensagem(1, prefixo + Zhconsts::nCtbSDPGerSaldoIndCotDesatualizada);
  if (Trim(provedor->Param("pImplSaldoMoedaInvalida")->GetValue()) == "1")
    report->MsgMensagem(1, prefixo + Zhconsts::nCtbSDPGerSaldoIndSemImpSaldo);
}

void CopiarParaTesteZero(std::unique_ptr<TnClientDataSet>& copia, TnClientDataSet* origem) {
  if (!copia) copia = std::make_unique<TnClientDataSet>();
  // The copy is reused between companies, so the filter of the previous one is switched off before
  // the new rows come in; the source's filter and its on/off state are then taken over.
  copia->SetFiltered(false);
  copia->CopyFrom(*origem);
  copia->SetFilter(origem->Filter());
  copia->SetFiltered(origem->Filtered());
}

std::string FiltroContas(const std::string& intervalo, const std::string& nomeParametro) {
  try {
    return Nutilinclusao::FilterIntervalFiltro({"CONTACTB"}, Trim(intervalo), {1}, false);
  } catch (const EConvertError& e) {
    // The conversion error is raised again as a message that also names the parameter, so the user
    // can tell which interval was mistyped.
    throw Exception(Format(Zhconsts::nCtbSDPIntervaloInvalido, {Variant(nomeParametro), Variant(e.GetMessage())}));
  }
}

}  // namespace nrw::balancetes
