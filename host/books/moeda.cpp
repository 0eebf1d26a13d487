/*
 * Converts amounts between reais and another currency with the rates in COTACAO, and reads a
 * company's functional currency settings. TnTabelaCotacao loads one currency's rates into two
 * parallel arrays and searches them in memory, so Carregar must run before its conversions.
 * BuscarCotacao applies the same choice of rate through queries, for a lookup without a loaded
 * table. The last two functions check a currency given as a report parameter against MOEDA.
 */
#include "host/books/moeda.h"

#include <algorithm>
#include <cmath>

#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/report/paramread.h"

namespace nrw {
namespace Nutilmoeda_u {

// Code 0 is treated like the national currency: neither needs converting.
bool PrecisaConverter(int codigoMoeda) { return codigoMoeda != 0 && codigoMoeda != kMoedaNacional; }

void TnTabelaCotacao::Carregar(int codigoMoeda) {
  // Set back to true only at the end, so a load that raises leaves the table marked as not loaded,
  // with the previous currency's rates already gone.
  FCarregada = false;
  FCodigoMoeda = codigoMoeda;
  FDatas.clear();
  FValores.clear();
  auto moeda = Nutildb::Query("select NOMEMOEDA, TIPOCOTACAO from MOEDA where CODIGOMOEDA = :pCodigoMoeda",
                              Variant(codigoMoeda));
  if (moeda->IsEmpty()) throw Exception("Moeda " + std::to_string(codigoMoeda) + " não cadastrada.");
  FNome = moeda->FieldByName("NOMEMOEDA")->AsString();
  FTipo = moeda->FieldByName("TIPOCOTACAO")->AsInteger() == 2 ? TnTipoCotacao::Mensal : TnTipoCotacao::Diaria;
  // Cotacao's binary search depends on this date order, and Converter divides by the value, so
  // rates of zero must stay out.
  auto rates = Nutildb::Query(
      "select DATACOTACAO, VALORCOTACAO from COTACAO where CODIGOMOEDA = :pCodigoMoeda "
      "and VALORCOTACAO > 0 order by DATACOTACAO",
      Variant(codigoMoeda));
  TField* fData = rates->FieldByName("DATACOTACAO");
  TField* fValor = rates->FieldByName("VALORCOTACAO");
  for (rates->First(); !rates->Eof(); rates->Next()) {
    // Skipping the whole row keeps both arrays the same length; index i must mean the same rate in
    // each.
    if (fData->IsNull() || fValor->IsNull()) continue;
    FDatas.push_back(DateOf(fData->AsDateTime()));
    FValores.push_back(fValor->AsFloat());
  }
  FCarregada = true;
}

// Finds the first date after the day and steps back one. With rates on the 10th and 15th, the 12th
// finds the 15th and takes the 10th, while the 15th itself takes the 15th.
TnCotacao TnTabelaCotacao::Cotacao(TDateTime data) const {
  TnCotacao c;
  if (FDatas.empty()) return c;
  data = DateOf(data);
  // The latest rate on or before the day.
  auto it = std::upper_bound(FDatas.begin(), FDatas.end(), data);
  if (it == FDatas.begin()) {
    // Nothing so early: the first later rate, flagged.
    c.Encontrada = true;
    c.Data = FDatas.front();
    c.Valor = FValores.front();
    c.Desatualizada = true;
    return c;
  }
  // Cannot go below zero, because the case of no earlier rate has returned above.
  std::size_t i = std::size_t(it - FDatas.begin()) - 1;
  c.Encontrada = true;
  c.Data = FDatas[i];
  c.Valor = FValores[i];
  // A monthly rate is current only within its own calendar month: one of 31/01 is outdated on
  // 01/02. A daily rate is judged by its age in days, and one exactly at the tolerance still
  // counts as current.
  if (FTipo == TnTipoCotacao::Mensal)
    c.Desatualizada = !(YearOf(c.Data) == YearOf(data) && MonthOf(c.Data) == MonthOf(data));
  else
    c.Desatualizada = data - c.Data > double(kDiasToleranciaCotacao) + 1e-9;
  return c;
}

// Divides, without rounding: 100 reais at a rate of 5 give 20. The flag is only ever raised, so
// one variable can collect over many calls, but the caller must start it at false. It may be null.
double TnTabelaCotacao::Converter(double valorReais, TDateTime data, bool* desatualizada) const {
  TnCotacao c = Cotacao(data);
  if (!c.Encontrada)
    throw Exception("A moeda " + std::to_string(FCodigoMoeda) + (FNome.empty() ? "" : " (" + FNome + ")") +
                    " não possui cotação cadastrada.");
  if (c.Desatualizada && desatualizada) *desatualizada = true;
  return valorReais / c.Valor;
}

// The inverse of Converter: 20 at a rate of 5 give 100 reais. The flag behaves the same way.
double TnTabelaCotacao::ConverterParaReais(double valorMoeda, TDateTime data, bool* desatualizada) const {
  TnCotacao c = Cotacao(data);
  if (!c.Encontrada)
    throw Exception("A moeda " + std::to_string(FCodigoMoeda) + (FNome.empty() ? "" : " (" + FNome + ")") +
                    " não possui cotação cadastrada.");
  if (c.Desatualizada && desatualizada) *desatualizada = true;
  return valorMoeda * c.Valor;
}

// Unlike Carregar, an unknown currency raises nothing here; the caller must test Encontrada.
TnCotacao BuscarCotacao(int codigoMoeda, TDateTime data) {
  // The kind of the currency, then the latest rate on or before the day, or
  // the first one after it.
  TnCotacao c;
  auto moeda = Nutildb::Query("select TIPOCOTACAO from MOEDA where CODIGOMOEDA = :pCodigoMoeda", Variant(codigoMoeda));
  if (moeda->IsEmpty()) return c;
  const bool mensal = moeda->FieldByName("TIPOCOTACAO")->AsInteger() == 2;
  data = DateOf(data);
  // Two values serve all the markers, since pCodigoMoeda is repeated by name.
  auto antes = Nutildb::Query(
      "select DATACOTACAO, VALORCOTACAO from COTACAO where CODIGOMOEDA = :pCodigoMoeda and VALORCOTACAO > 0 "
      "and DATACOTACAO = (select max(DATACOTACAO) from COTACAO where CODIGOMOEDA = :pCodigoMoeda "
      "and VALORCOTACAO > 0 and DATACOTACAO <= :pData)",
      VarArrayOf({codigoMoeda, Variant::Date(data)}));
  if (!antes->IsEmpty()) {
    c.Encontrada = true;
    c.Data = DateOf(antes->FieldByName("DATACOTACAO")->AsDateTime());
    c.Valor = antes->FieldByName("VALORCOTACAO")->AsFloat();
    // The same rule as in TnTabelaCotacao::Cotacao; change both together, or the two lookups will
    // disagree.
    c.Desatualizada = mensal ? !(YearOf(c.Data) == YearOf(data) && MonthOf(c.Data) == MonthOf(data))
                             : data - c.Data > double(kDiasToleranciaCotacao) + 1e-9;
    return c;
  }
  // Reached only when no rate exists up to the day, so whatever it finds is flagged as outdated.
  auto depois = Nutildb::Query(
      "select DATACOTACAO, VALORCOTACAO from COTACAO where CODIGOMOEDA = :pCodigoMoeda and VALORCOTACAO > 0 "
      "and DATACOTACAO = (select min(DATACOTACAO) from COTACAO where CODIGOMOEDA = :pCodigoMoeda "
      "and VALORCOTACAO > 0 and DATACOTACAO > :pData)",
      VarArrayOf({codigoMoeda, Variant::Date(data)}));
  if (!depois->IsEmpty()) {
    c.Encontrada = true;
    c.Data = DateOf(depois->FieldByName("DATACOTACAO")->AsDateTime());
    c.Valor = depois->FieldByName("VALORCOTACAO")->AsFloat();
    c.Desatualizada = true;
  }
  return c;
}

TnOpcaoMoedaFuncional LerOpcaoMoedaFuncional(int codigoEmpresa) {
  TnOpcaoMoedaFuncional o;
  auto cfg = Nutildb::Query(
      "select ADOTAIFRS, DATAADOCAOIFRS, USAMOEDAFUNCIONAL, CODIGOMOEDAFUNCIONAL, DATAINICIOMOEDAFUNC "
      "from CFGIFRSCTB where CODIGOEMPRESA = :pCodigoEmpresa",
      Variant(codigoEmpresa));
  // A company without a row gets the option's defaults.
  if (cfg->IsEmpty()) return o;
  o.AdotaIFRS = cfg->FieldByName("ADOTAIFRS")->AsInteger() == 1;
  if (!cfg->FieldByName("DATAADOCAOIFRS")->IsNull()) o.DataAdocaoIFRS = DateOf(cfg->FieldByName("DATAADOCAOIFRS")->AsDateTime());
  o.UsaMoedaFuncional = cfg->FieldByName("USAMOEDAFUNCIONAL")->AsInteger() == 1;
  o.CodigoMoeda = cfg->FieldByName("CODIGOMOEDAFUNCIONAL")->AsInteger();
  if (!cfg->FieldByName("DATAINICIOMOEDAFUNC")->IsNull())
    o.DataInicio = DateOf(cfg->FieldByName("DATAINICIOMOEDAFUNC")->AsDateTime());
  // Turning the option off when no currency is set means that UsaMoedaFuncional, once true, comes
  // with a nonzero code.
  if (o.CodigoMoeda == 0) o.UsaMoedaFuncional = false;
  return o;
}

bool MoedaFuncionalValida(const TnOpcaoMoedaFuncional& opcao, int codigoMoeda, TDateTime dataInicial) {
  if (!opcao.UsaMoedaFuncional || codigoMoeda == 0 || opcao.CodigoMoeda != codigoMoeda) return false;
  // The start day itself is accepted: with a start of 01/01/2024, a period from that day passes
  // and one from 31/12/2023 does not. A start of 0 sets no limit.
  return opcao.DataInicio == 0 || DateOf(dataInicial) >= opcao.DataInicio;
}

}  // namespace Nutilmoeda_u

void VerificarMoeda(const TnpqPowerParam* params, const std::string& nome, int codigo) {
  if (codigo == 0) return;
  // Reads back the key column itself, so a null answer means that the currency has no row.
  if (nDMSQLDataSet::PegarValorCampo("MOEDA", "CODIGOMOEDA", "CODIGOMOEDA = :pCodigoMoeda",
                                     VarArrayOf({Variant(static_cast<long long>(codigo))}))
          .IsNull())
    RecusarParametro(params, nome, params->GetValues(nome), "Moeda " + IntToStr(codigo) + " não cadastrada.");
}

// The 0 passed to InteiroEstrito is a code that VerificarMoeda lets through without a query, so
// callers must be ready to receive 0.
int MoedaEstrita(const TnpqPowerParam* params, const std::string& nome) {
  const int codigo = InteiroEstrito(params, nome, 0);
  VerificarMoeda(params, nome, codigo);
  return codigo;
}

}  // namespace nrw
