/*
 * Helpers for accounting reports, in three groups that build on one another. The entry filter
 * lives as text in three nDMDBXDataModel values; each reader parses it again through
 * LerFiltroLctoCtb, so a change shows at the next call, and CondicaoFiltroLctoCtb turns it into
 * SQL. Dotted classifications ("1.1.02") are compared as text, and their first digit picks the
 * group whose debit or credit sign is read from the company's settings or chart. Title rows and
 * account selections then use those classifications to reach the analytic accounts below a
 * synthetic one.
 */
#include "host/ledger/nctbsfuncoes.h"

#include <algorithm>
#include <map>
#include <set>

#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/intervalo.h"

namespace nrw {
namespace Nctbsfuncoes_u {

// ---- the application's entry filter ------------------------------------------

namespace {
// Codes come out trimmed, in upper case and without quotes, in order of first appearance, with
// blanks and repeats dropped: " ai;'AI', cx" gives AI and CX.
std::vector<std::string> SepararOrigens(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  auto flush = [&] {
    std::string code = AnsiUpperCase(Trim(cur));
    // Codes may come quoted ('AI').
    if (code.size() >= 2 && code.front() == '\'' && code.back() == '\'') code = Trim(code.substr(1, code.size() - 2));
    cur.clear();
    if (!code.empty() && std::find(out.begin(), out.end(), code) == out.end()) out.push_back(code);
  };
  for (char c : text) {
    if (c == ';' || c == ',') flush();
    else cur.push_back(c);
  }
  // The last code has no separator after it, so it is still waiting in `cur` when the loop ends.
  flush();
  return out;
}
}  // namespace

// All or nothing: unless both dates parse and at least one origin remains, the result goes back
// without origins and without Configurado being set here.
TnFiltroLctoCtb LerFiltroLctoCtb() {
  TnFiltroLctoCtb f;
  TDateTime ini = 0, fim = 0;
  const bool datas = TryStrToDateTime(Trim(nDMDBXDataModel::GetValue(kFiltroDataInicial)), ini) &&
                     TryStrToDateTime(Trim(nDMDBXDataModel::GetValue(kFiltroDataFinal)), fim);
  f.Origens = SepararOrigens(nDMDBXDataModel::GetValue(kFiltroOrigens));
  if (!datas || f.Origens.empty()) {
    f.Origens.clear();
    return f;
  }
  // Only whole days count, and dates stored in reverse order are swapped, so DataInicial <=
  // DataFinal holds in any configured filter.
  ini = DateOf(ini);
  fim = DateOf(fim);
  if (fim < ini) std::swap(ini, fim);
  f.Configurado = true;
  f.DataInicial = ini;
  f.DataFinal = fim;
  return f;
}

// A list without a single code clears the filter instead of storing dates alone. The origins are
// stored as given and normalised on reading; the dates pass through DateToStr, whose format
// TryStrToDateTime must be able to read back.
void DefinirFiltroLctoCtb(TDateTime dataInicial, TDateTime dataFinal, const std::string& origens) {
  if (SepararOrigens(origens).empty()) {
    LimparFiltroLctoCtb();
    return;
  }
  nDMDBXDataModel::SetValue(kFiltroDataInicial, DateToStr(dataInicial));
  nDMDBXDataModel::SetValue(kFiltroDataFinal, DateToStr(dataFinal));
  nDMDBXDataModel::SetValue(kFiltroOrigens, origens);
}

void LimparFiltroLctoCtb() {
  nDMDBXDataModel::SetValue(kFiltroDataInicial, "");
  nDMDBXDataModel::SetValue(kFiltroDataFinal, "");
  nDMDBXDataModel::SetValue(kFiltroOrigens, "");
}

// True from the filter's first day onwards: DataFinal is not looked at, so a date after the
// interval also counts.
bool FiltroLctoCtbAtivo(TDateTime data) {
  TnFiltroLctoCtb f = LerFiltroLctoCtb();
  return f.Configurado && f.DataInicial <= DateOf(data);
}

// Without a configured filter `origens` comes back empty and both dates keep what the caller had
// in them, so `origens` is what tells the two cases apart.
void CarregarFiltroLctoCtbAtivo(TDateTime& dataInicial, TDateTime& dataFinal, std::string& origens) {
  TnFiltroLctoCtb f = LerFiltroLctoCtb();
  origens.clear();
  if (!f.Configurado) return;
  for (const std::string& o : f.Origens) origens += (origens.empty() ? "" : ";") + o;
  dataInicial = f.DataInicial;
  dataFinal = f.DataFinal;
}

// The result starts with " and ", so it must follow an existing condition; without a filter it is
// empty and can be appended all the same. The column's upper() matches the upper-case codes of
// SepararOrigens. Without the coalesce a null origin would make the whole "not (...)" null for a
// date inside the interval, and the entry would be lost.
std::string CondicaoFiltroLctoCtb(const TnFiltroLctoCtb& filtro, const std::string& colunaData,
                                  const std::string& colunaOrigem) {
  if (!filtro.Configurado || filtro.Origens.empty()) return "";
  std::string lista;
  for (const std::string& o : filtro.Origens) lista += (lista.empty() ? "" : ", ") + Nutil::ValorParaSQL(Variant(o), ftString);
  // An entry without origin is never one of the filtered origins.
  return " and not (" + colunaData + " between " + Nutil::ValorParaSQL(Variant::Date(filtro.DataInicial), ftDate) +
         " and " + Nutil::ValorParaSQL(Variant::Date(filtro.DataFinal), ftDate) + " and upper(coalesce(" + colunaOrigem +
         ", '')) in (" + lista + "))";
}

// ---- classifications -----------------------------------------------------------

int CountLevels(const std::string& classif) {
  std::string c = Trim(classif);
  if (c.empty()) return 0;
  return int(std::count(c.begin(), c.end(), '.')) + 1;
}

// The result is 1 to 9 for any input, which lets callers use it as an index: "3.1.02" gives 3,
// while a blank text, a letter or a leading 0 gives 1.
int GrupoClassificacao(const std::string& classif) {
  std::string c = TrimLeft(classif);
  if (c.empty() || c[0] < '1' || c[0] > '9') return 1;
  return c[0] - '0';
}

// The character after the root must be a dot, so "1.1" covers itself and "1.1.02" but not "1.10".
// An empty root covers everything. Neither text is trimmed here.
bool ClassifSubordinada(const std::string& classif, const std::string& raiz) {
  if (raiz.empty()) return true;
  if (classif.size() < raiz.size() || classif.compare(0, raiz.size(), raiz) != 0) return false;
  return classif.size() == raiz.size() || classif[raiz.size()] == '.';
}

// Pads each level made only of digits to 12 places, so that comparing text gives numeric order:
// "1.2" comes before "1.10", which plain text would reverse. A level with other characters, or
// longer than 12, goes in unchanged.
std::string ChaveOrdemClassif(const std::string& classif) {
  constexpr std::size_t kDigitos = 12;
  std::string chave;
  std::size_t inicio = 0;
  for (;;) {
    const std::size_t ponto = classif.find('.', inicio);
    std::string nivel = classif.substr(inicio, ponto == std::string::npos ? std::string::npos : ponto - inicio);
    const bool numero = !nivel.empty() && nivel.size() <= kDigitos &&
                        nivel.find_first_not_of("0123456789") == std::string::npos;
    if (inicio > 0) chave += '.';
    chave += numero ? std::string(kDigitos - nivel.size(), '0') + nivel : nivel;
    if (ponto == std::string::npos) break;
    inicio = ponto + 1;
  }
  return chave;
}

// "1.1" and "1.01" produce the same key, so neither comes before the other; a sorted container
// using this order would treat them as equal.
bool ClassifAntes(const std::string& a, const std::string& b) { return ChaveOrdemClassif(a) < ChaveOrdemClassif(b); }

// ---- group natures --------------------------------------------------------------

std::array<int, 10> NaturezasGrupos(int codigoEmpresa) {
  // Each group takes its sign from the first source that has one: CFGPLANOESPEC, then the group's
  // root account in the chart, then 1. Groups 1 to 9 therefore end as 1 or -1, and position 0,
  // which is no group, stays 0.
  std::array<int, 10> n{};
  n.fill(0);
  std::string campos;
  for (int g = 1; g <= 9; ++g) campos += (g > 1 ? ", " : "") + std::string("NATURGRUPO") + std::to_string(g);
  auto cfg = Nutildb::Query("select " + campos + " from CFGPLANOESPEC where CODIGOEMPRESA = :pCodigoEmpresa",
                            Variant(codigoEmpresa));
  if (!cfg->IsEmpty())
    for (int g = 1; g <= 9; ++g) {
      TField* f = cfg->Fields(g - 1);
      if (!f->IsNull()) n[g] = f->AsInteger() < 0 ? -1 : (f->AsInteger() > 0 ? 1 : 0);
    }
  bool faltam = false;
  for (int g = 1; g <= 9; ++g) faltam = faltam || n[g] == 0;
  if (faltam) {
    auto raizes = Nutildb::Query(
        "select CLASSIFCONTA, NATURSALDO from PLANOESPEC where CODIGOEMPRESA = :pCodigoEmpresa "
        "and CLASSIFCONTA in ('1', '2', '3', '4', '5', '6', '7', '8', '9')",
        Variant(codigoEmpresa));
    for (raizes->First(); !raizes->Eof(); raizes->Next()) {
      int g = GrupoClassificacao(raizes->Fields(0)->AsString());
      int v = raizes->Fields(1)->AsInteger();
      // Only groups still at 0 are filled, so a sign from the settings wins over the root
      // account's.
      if (n[g] == 0 && v != 0) n[g] = v < 0 ? -1 : 1;
    }
  }
  for (int g = 1; g <= 9; ++g)
    if (n[g] == 0) n[g] = 1;
  return n;
}

// Lists only accounts with a nature of their own, reduced to its sign; one with a null or zero
// NATURSALDO is absent.
std::vector<TNaturezaPropria> NaturezasProprias(int codigoEmpresa) {
  std::vector<TNaturezaPropria> r;
  auto ds = Nutildb::Query(
      "select CONTACTB, CLASSIFCONTA, NATURSALDO from PLANOESPEC where CODIGOEMPRESA = :pCodigoEmpresa "
      "and NATURSALDO is not null and NATURSALDO <> 0",
      Variant(codigoEmpresa));
  for (ds->First(); !ds->Eof(); ds->Next())
    r.push_back({ds->Fields(0)->AsLargeInt(), Trim(ds->Fields(1)->AsString()), ds->Fields(2)->AsInteger() < 0 ? -1 : 1});
  return r;
}

// The array starts at group 1, so group g is element g - 1, unlike in NaturezasGrupos.
Variant CriarNaturezaGrupos(int codigoEmpresa) {
  std::array<int, 10> n = NaturezasGrupos(codigoEmpresa);
  VariantArray a;
  for (int g = 1; g <= 9; ++g) a.push_back(Variant(n[g]));
  return Variant(std::move(a));
}

int BuscarNaturezaGrupoCtb(TnClientDataSet*& cache, int codigoEmpresa, double contaCtb, const std::string& classif,
                           bool) {
  // Cache rows: (CODIGOEMPRESA, CHAVE, NATUREZA). CHAVE -g holds group g's
  // nature; CHAVE = account code holds the nature of the account's group.
  // Row CHAVE 0 marks a loaded company.
  if (!cache) {
    // Created at the first call and handed back through the reference; the caller keeps it between
    // calls, and nothing here frees it. Companies are added as they are asked for, and one already
    // loaded is not read again, so later changes to its chart do not show.
    cache = new TnClientDataSet();
    cache->FieldDefs().Add("CODIGOEMPRESA", ftInteger);
    cache->FieldDefs().Add("CHAVE", ftLargeint);
    cache->FieldDefs().Add("NATUREZA", ftInteger);
    cache->CreateDataSet();
    cache->SetIndexFieldNames("CODIGOEMPRESA;CHAVE");
  }
  // FindKey searches by the current index, so the order is restored in case the dataset was sorted
  // otherwise since the last call.
  if (cache->GetIndexFieldNames() != "CODIGOEMPRESA;CHAVE") cache->SetIndexFieldNames("CODIGOEMPRESA;CHAVE");
  if (!cache->FindKey({Variant(codigoEmpresa), Variant(0)})) {
    std::array<int, 10> n = NaturezasGrupos(codigoEmpresa);
    auto contas = Nutildb::Query("select CONTACTB, CLASSIFCONTA from PLANOESPEC where CODIGOEMPRESA = :pCodigoEmpresa",
                                 Variant(codigoEmpresa));
    cache->BeginBulkLoad();
    cache->BulkAppend({Variant(codigoEmpresa), Variant(0), Variant(0)});
    for (int g = 1; g <= 9; ++g) cache->BulkAppend({Variant(codigoEmpresa), Variant(-g), Variant(n[g])});
    for (contas->First(); !contas->Eof(); contas->Next())
      cache->BulkAppend({Variant(codigoEmpresa), Variant(contas->Fields(0)->AsLargeInt()),
                         Variant(n[GrupoClassificacao(contas->Fields(1)->AsString())])});
    cache->EndBulkLoad();
  }
  // A classification given decides; otherwise the account's own is used.
  const std::string c = Trim(classif);
  // With "3.1.02" the key is -3, whatever `contaCtb` says. The group rows exist for any loaded
  // company, so the account's row is reached only when the classification is blank.
  if (!c.empty() && cache->FindKey({Variant(codigoEmpresa), Variant(-GrupoClassificacao(c))}))
    return cache->FieldByName("NATUREZA")->AsInteger();
  if (cache->FindKey({Variant(codigoEmpresa), Variant(static_cast<long long>(contaCtb))}))
    return cache->FieldByName("NATUREZA")->AsInteger();
  // An account not in the chart gives 0, neither debit nor credit.
  return 0;
}

// ---- title rows ------------------------------------------------------------------

void TotalizacaoContasTitulo(TnClientDataSet* ds, bool, const std::string& campoFilial, int nivelMinimo, int tipoTitulo,
                             bool atualizarSemSaldoMov) {
  // Works in two passes: the rows are first copied out, then each title is overwritten with the
  // sum of the analytic rows under it for the same date and branch. Titles do not feed other
  // titles, so their old values and their order do not matter. A title with nothing beneath it
  // gets zeros.
  if (!ds || !ds->Active()) return;
  TField* fClassif = ds->FieldByName("CLASSIFCONTA");
  TField* fTipo = ds->FieldByName("TIPOCONTA");
  TField* fConta = ds->FindField("CONTACTB");
  TField* fData = ds->FindField("DATASALDO");
  // With no field named, CODIGOESTAB and then CODESTAB are tried; if neither exists, every row
  // counts as branch 0.
  TField* fFilial = campoFilial.empty() ? ds->FindField("CODIGOESTAB") : ds->FieldByName(campoFilial);
  if (!fFilial && campoFilial.empty()) fFilial = ds->FindField("CODESTAB");
  TField* fSemMov = atualizarSemSaldoMov ? ds->FindField("SEMSALDOMOV") : nullptr;
  std::vector<TField*> valores;
  for (const char* n : {"SALDOANTERIOR", "DEBITO", "CREDITO", "MOVIMENTO", "SALDOATUAL"})
    if (TField* f = ds->FindField(n)) valores.push_back(f);
  const std::size_t nv = valores.size();

  struct TLinha {
    TnClientDataSet::TBookmark Marca;
    std::string Classif;
    std::string Conta;  // account code text, or the classification
    Variant Data;
    int64_t Filial;
    std::vector<double> Valores;
  };
  std::vector<TLinha> titulos, analiticas;
  ds->SetSavePoint();
  for (ds->First(); !ds->Eof(); ds->Next()) {
    TLinha l;
    l.Marca = ds->GetBookmark();
    l.Classif = Trim(fClassif->AsString());
    l.Conta = fConta && !fConta->IsNull() ? fConta->AsString() : l.Classif;
    l.Data = fData ? fData->Value() : Variant();
    l.Filial = fFilial && !fFilial->IsNull() ? fFilial->AsLargeInt() : 0;
    if (fTipo->AsInteger() == tipoTitulo) {
      // Titles above the minimum level keep the values they had: with nivelMinimo 2, "1" is left
      // alone and "1.1" is totalled.
      if (nivelMinimo > 0 && CountLevels(l.Classif) < nivelMinimo) continue;
      titulos.push_back(std::move(l));
    } else {
      for (TField* f : valores) l.Valores.push_back(f->AsFloat());
      analiticas.push_back(std::move(l));
    }
  }

  // Contributions per (date, branch): branch 0 gathers, per account, its
  // branch-0 row when it has one, else its branch rows.
  std::set<std::pair<std::string, std::string>> temConsolidada;  // (date text, account)
  for (const TLinha& a : analiticas)
    if (a.Filial == 0) temConsolidada.insert({a.Data.AsString(), a.Conta});
  using TChave = std::pair<std::string, int64_t>;
  // Holds pointers into `analiticas`, which must not grow or be reordered from here on.
  std::map<TChave, std::vector<const TLinha*>> grupos;
  for (const TLinha& a : analiticas) {
    const std::string d = a.Data.AsString();
    if (a.Filial == 0) {
      grupos[{d, 0}].push_back(&a);
    } else {
      grupos[{d, a.Filial}].push_back(&a);
      // Avoids counting twice: an account with 30 in branch 1, 50 in branch 2 and a branch-0 row
      // of 80 adds 80 to the branch-0 title, not 160.
      if (!temConsolidada.count({d, a.Conta})) grupos[{d, 0}].push_back(&a);
    }
  }
  // The binary searches below need this plain text order; the numeric order of ClassifAntes would
  // break them.
  for (auto& [k, v] : grupos)
    std::stable_sort(v.begin(), v.end(), [](const TLinha* a, const TLinha* b) { return a->Classif < b->Classif; });

  for (const TLinha& t : titulos) {
    std::vector<double> soma(nv, 0.0);
    bool algum = false;
    auto it = grupos.find({t.Data.AsString(), t.Filial});
    if (it != grupos.end()) {
      const auto& v = it->second;
      auto somar = [&](std::vector<const TLinha*>::const_iterator b, std::vector<const TLinha*>::const_iterator e) {
        for (; b != e; ++b)
          for (std::size_t i = 0; i < nv; ++i) {
            soma[i] += (*b)->Valores[i];
            // Looks at single values, not at the sum: 50 and -50 add up to 0 but still count as
            // movement, so SEMSALDOMOV becomes 0.
            if ((*b)->Valores[i] != 0) algum = true;
          }
      };
      auto menor = [](const TLinha* a, const std::string& c) { return a->Classif < c; };
      auto maior = [](const std::string& c, const TLinha* a) { return c < a->Classif; };
      // The title's own classification, then the range of "classif." prefixes.
      auto b = std::lower_bound(v.begin(), v.end(), t.Classif, menor);
      somar(b, std::upper_bound(b, v.end(), t.Classif, maior));
      // '/' is the character right after '.', so the range from "1.1." up to "1.1/" holds exactly
      // the texts that begin with "1.1." and leaves out "1.10". It is searched apart from the
      // title's own classification because a text such as "1.1-A" sorts between the two.
      const std::string de = t.Classif + ".", ate = t.Classif + "/";
      auto b2 = std::lower_bound(v.begin(), v.end(), de, menor);
      somar(b2, std::lower_bound(b2, v.end(), ate, menor));
    }
    ds->GotoBookmark(t.Marca);
    ds->Edit();
    // Rounding removes the residue of binary sums: 0.1 + 0.2 is written as 0.3.
    for (std::size_t i = 0; i < nv; ++i) valores[i]->SetAsFloat(Nutil::RoundValor(soma[i], 6));
    if (fSemMov) fSemMov->SetAsInteger(algum ? 0 : 1);
    ds->Post();
  }
  ds->RestoreSavePoint();
}

// Returns positions in `plano`, in its order and each at most once. An account is taken when its
// own code is in the ranges or when it lies under a selected synthetic account (Tipo 1): if
// account 5 is the synthetic "1.1", asking for "5" brings in "1.1.02". A blank request selects
// nothing, not everything.
std::vector<std::size_t> SelecionarContasAnaliticas(const std::vector<TnContaPlano>& plano, const std::string& contas) {
  std::vector<std::size_t> out;
  std::vector<TnFaixa> faixas = LerIntervaloNumerico(contas);
  if (faixas.empty()) return out;
  std::vector<std::string> raizes;  // classifications of the selected synthetic accounts
  for (const TnContaPlano& c : plano)
    if (c.Tipo == 1 && FaixaContem(faixas, c.Conta)) raizes.push_back(c.Classif);
  for (std::size_t k = 0; k < plano.size(); ++k) {
    const TnContaPlano& c = plano[k];
    if (c.Tipo == 1) continue;
    bool sel = FaixaContem(faixas, c.Conta);
    for (std::size_t i = 0; !sel && i < raizes.size(); ++i) sel = ClassifSubordinada(c.Classif, raizes[i]);
    if (sel) out.push_back(k);
  }
  return out;
}

std::string PegarContasAnaliticas(int codigoEmpresa, const std::string& contas) {
  if (LerIntervaloNumerico(contas).empty()) return "";
  // This order decides that of the result, so the codes come out by classification text and not by
  // number.
  auto plano = Nutildb::Query(
      "select CONTACTB, CLASSIFCONTA, TIPOCONTA from PLANOESPEC where CODIGOEMPRESA = :pCodigoEmpresa order by CLASSIFCONTA",
      Variant(codigoEmpresa));
  std::vector<TnContaPlano> linhas;
  // The classification is trimmed because ClassifSubordinada compares it exactly; trailing blanks
  // on a synthetic account would hide the accounts below it.
  for (plano->First(); !plano->Eof(); plano->Next())
    linhas.push_back({plano->Fields(0)->AsLargeInt(), Trim(plano->Fields(1)->AsString()), plano->Fields(2)->AsInteger()});
  std::string out;
  for (std::size_t k : SelecionarContasAnaliticas(linhas, contas))
    out += (out.empty() ? "" : ";") + std::to_string(linhas[k].Conta);
  // An empty text can mean either a blank request or one that matched no analytic account.
  return out;
}

}  // namespace Nctbsfuncoes_u
}  // namespace nrw
