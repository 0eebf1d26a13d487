/*
 * Builds a table of debits, credits and balance per account and activity. Executar loads the
 * activities as columns and the result-group accounts as sorted rows, links each account to its
 * parent, and adds one grouped query over the entries into that matrix. It then rolls the sums up
 * to the synthetic accounts and writes the rows. Parent links and lookup maps hold positions in
 * the account and activity vectors, so neither may be reordered once they are built. Amounts stay
 * in whole cents until the rows are written.
 */
#include "host/providers/gerarsaldoctbatividade.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

#include "host/books/moeda.h"
#include "host/core/centavos.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/providers/calculosaldoctb.h"
#include "host/providers/parametrosdp.h"
#include "host/report/report.h"

namespace nrw {

NRW_REGISTER_DM(TnCtbDPGerarSaldoCtbAtividade)

namespace {

using namespace Ncalculosaldoctb_u;
namespace P = Nparametrosdp_u;

// One list serves both the constructor, which declares the parameters, and Inicializar, which
// restores them, so the names and defaults cannot drift apart.
const std::vector<std::pair<const char*, const char*>>& Padroes() {
  static const std::vector<std::pair<const char*, const char*>> p = {
      {"pCodigoEmpresa", ""},          {"pCodigoEstab", ""},       {"pDataInicial", "01/01/0001"},
      {"pDataFinal", ""},              {"pListarContasMovimentoZero", "0"},
      {"pFiltroOrigemLcto", ""},       {"pConsiderarFiltroLctoCtb", "1"},
      {"pCodigoIdioma", ""},           {"pCodigoMoeda", "0"},      {"pReferReport", ""},
  };
  return p;
}

// Sums in integer cents, so that adding many entries and rolling them up brings no floating-point
// drift.
struct TSoma {
  int64_t Deb = 0, Cred = 0;
};

struct TConta {
  int64_t Codigo = 0;
  std::string Classif, Descr;
  int Tipo = 2;
  int Natureza = 1;
  int Pai = -1;             // nearest synthetic account above (index), -1 none
  bool Listada = false;
  std::vector<TSoma> Ativ;  // one per activity column
};

struct TAtividade {
  int64_t Codigo = 0;
  std::string Descr;
};

int64_t Centavos(double v) {
  return ValorEmCentavos(v, [] { return std::string("saldos por atividade (LCTOCTB, VALORLCTOCTB)"); });
}

// Keeps the digits alone: "3.1.02" gives "3102".
std::string Digitos(const std::string& s) {
  std::string d;
  for (char c : s)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

}  // namespace

TnCtbDPGerarSaldoCtbAtividade::TnCtbDPGerarSaldoCtbAtividade() {
  DeclararParametros(Padroes());
  DefinirCampos();
}

TnCtbDPGerarSaldoCtbAtividade::~TnCtbDPGerarSaldoCtbAtividade() = default;

void TnCtbDPGerarSaldoCtbAtividade::Inicializar() {
  RestaurarPadroes(Padroes());
}

// Runs once, from the constructor; Executar only empties the rows, so the structure stays in place
// between runs.
void TnCtbDPGerarSaldoCtbAtividade::DefinirCampos() {
  TnClientDataSet* r = Result();
  r->FieldDefs().Clear();
  r->FieldDefs().Add("ClassifContaNumeric", ftString, 30);
  r->FieldDefs().Add("ClassifConta", ftString, 30);
  r->FieldDefs().Add("TipoConta", ftInteger);
  r->FieldDefs().Add("ContaCtb", ftInteger);
  r->FieldDefs().Add("DescrConta", ftString, 100);
  r->FieldDefs().Add("CodigoAtividade", ftFloat);
  r->FieldDefs().Add("DescrAtividade", ftString, 60);
  r->FieldDefs().Add("ValorDebito", ftFloat);
  r->FieldDefs().Add("ValorCredito", ftFloat);
  r->FieldDefs().Add("Saldo", ftFloat);
  r->CreateDataSet();
  r->SetLogChanges(false);
}

// The result is emptied first and filled last, so a cancel at step 1 or 2 leaves it without rows.
void TnCtbDPGerarSaldoCtbAtividade::Executar() {
  Interrompido = false;
  FConsultas = 0;
  TnClientDataSet* res = Result();
  res->EmptyDataSet();

  const TnpqPowerParam& p = FParams;
  const TnConfigSaldo cfg = LerConfigSaldo(p);
  const bool listarZero = P::Flag(p, "pListarContasMovimentoZero", false);
  const int idioma = P::Inteiro(p, "pCodigoIdioma", 0);
  TnrwReport* relatorio = P::Relatorio(p);
  auto cancelou = [&](int passo) { return Cancelou(relatorio, passo, 3); };
  // Open ends become the widest dates because the activity query uses both markers in every case;
  // the entry query leaves out the missing bound instead.
  const TDateTime inicio = cfg.TemDataInicial ? cfg.DataInicial : EncodeDate(1, 1, 1);
  const TDateTime fim = cfg.TemDataFinal ? cfg.DataFinal : EncodeDate(9999, 12, 31);

  // ---- the activities of the period, in description order
  std::vector<TAtividade> ativs;
  {
    auto ds = Nutildb::Query(
        "select A.CODIGOATIVDIF, A.DESCRATIVDIF from ATIVDIFERENC A where A.CODIGOEMPRESA = :pCodigoEmpresa and "
        "(A.DATAFINAL is null or A.DATAFINAL >= :pDataInicial) and (A.DATAINICIAL is null or A.DATAINICIAL <= :pDataFinal) "
        "order by A.DESCRATIVDIF, A.CODIGOATIVDIF",
        VarArrayOf({cfg.CodigoEmpresa, Variant::Date(inicio), Variant::Date(fim)}));
    ++FConsultas;
    for (ds->First(); !ds->Eof(); ds->Next()) ativs.push_back({ds->Fields(0)->AsLargeInt(), ds->Fields(1)->AsString()});
  }
  // Maps an activity code to its column, the index used in TConta::Ativ.
  std::unordered_map<int64_t, std::size_t> posAtiv;
  for (std::size_t i = 0; i < ativs.size(); ++i) posAtiv[ativs[i].Codigo] = i;

  // ---- the chart, in classification order, with the group natures
  auto plano = ConsultarPlano(cfg.CodigoEmpresa, idioma);
  ++FConsultas;
  const std::array<int, 10> naturezas = Nctbsfuncoes_u::NaturezasGrupos(cfg.CodigoEmpresa);
  ++FConsultas;
  // Only the result groups (CFGPLANOESPEC.TIPOGRUPOn 3; groups 3 to 9 without
  // a configuration row): the statement is the period's result by activity.
  bool resultado[10] = {false};
  {
    std::string campos;
    // Group g is read back below from field g - 1, so the columns must stay in this order.
    for (int g = 1; g <= 9; ++g) campos += (g > 1 ? ", TIPOGRUPO" : "TIPOGRUPO") + std::to_string(g);
    auto tipos = Nutildb::Query("select " + campos + " from CFGPLANOESPEC where CODIGOEMPRESA = :pCodigoEmpresa",
                                Variant(cfg.CodigoEmpresa));
    ++FConsultas;
    // With a configuration row, a null type means the group is not a result group. Position 0
    // stays false, so an account that falls in group 0 is left out.
    for (int g = 1; g <= 9; ++g)
      resultado[g] = tipos->IsEmpty() ? g >= 3 : !tipos->Fields(g - 1)->IsNull() && tipos->Fields(g - 1)->AsInteger() == 3;
  }
  std::vector<TConta> contas;
  contas.reserve(std::size_t(plano->RecordCount()));
  for (plano->First(); !plano->Eof(); plano->Next()) {
    const std::string classif = Trim(plano->Fields(1)->AsString());
    // A skipped account gets no entry in posConta, so the side of an entry that points at it is
    // dropped later while the other side still counts.
    if (!resultado[Nctbsfuncoes_u::GrupoClassificacao(classif)]) continue;
    TConta c;
    c.Codigo = plano->Fields(0)->AsLargeInt();
    c.Classif = classif;
    c.Descr = plano->Fields(2)->AsString();
    c.Tipo = plano->Fields(3)->AsInteger() == 1 ? 1 : 2;
    c.Natureza = naturezas[std::size_t(Nctbsfuncoes_u::GrupoClassificacao(c.Classif))];
    c.Ativ.assign(ativs.size(), TSoma{});
    contas.push_back(std::move(c));
  }
  plano.reset();
  // Byte order puts a parent before its subtree, and the type puts a synthetic account before an
  // analytic one of equal classification. The parent search and the roll-up both rely on this.
  std::sort(contas.begin(), contas.end(), [](const TConta& a, const TConta& b) {
    return std::tie(a.Classif, a.Tipo, a.Codigo) < std::tie(b.Classif, b.Tipo, b.Codigo);
  });
  std::unordered_map<int64_t, std::size_t> posConta;
  {
    // The stack holds the chain of synthetic accounts still open. With synthetic "3" and "3.1",
    // analytic "3.1.01" and then "3.2", the last one pops "3.1" and takes "3" as its parent.
    std::vector<std::size_t> pilha;
    for (std::size_t i = 0; i < contas.size(); ++i) {
      TConta& c = contas[i];
      // Taken after the sort, since an earlier position would point at another account.
      posConta[c.Codigo] = i;
      while (!pilha.empty() && !Nctbsfuncoes_u::ClassifSubordinada(c.Classif, contas[pilha.back()].Classif)) pilha.pop_back();
      c.Pai = pilha.empty() ? -1 : int(pilha.back());
      if (c.Tipo == 1) pilha.push_back(i);
    }
  }
  if (cancelou(1)) return;

  // ---- the period's movement per account pair and activity, each entry read once
  int moedaTaxas = 0;
  // Without activities there is no movement to read, so the currency mode is not worked out
  // either.
  const TnModoValor modo = ativs.empty() ? TnModoValor::Reais : DecidirModo(cfg, &moedaTaxas);
  Nutilmoeda_u::TnTabelaCotacao taxas;
  if (modo == TnModoValor::Conversao) {
    // Database errors pass through unchanged and must be caught first; other exceptions get the
    // parameter's name in front.
    try {
      taxas.Carregar(moedaTaxas);
    } catch (const EDatabaseError&) {
      throw;
    } catch (const Exception& e) {
      throw Exception(std::string("Parâmetro \"pCodigoMoeda\": ") + e.what());
    }
  }
  // Rates are daily, so a conversion needs the date in the grouping: each day's sum is converted
  // at that day's rate.
  const bool porDia = modo == TnModoValor::Conversao;
  const std::string valor = modo == TnModoValor::Funcional ? "coalesce(" + Nutildb::ValorSql("L.VALORLCTOMOEDA") + ", 0)"
                                                            : Nutildb::ValorSql("L.VALORLCTOCTB");
  // The same text serves the select list and the group by, and it fixes the column positions read
  // below: the sum is field 3, or field 4 when the day is present.
  const std::string grupo = std::string("L.CONTACTBDEB, L.CONTACTBCRED, L.CODIGOATIVDIF") + (porDia ? ", L.DATALCTOCTB" : "");
  // Values are pushed in the order their markers appear in the SQL: company, first day, last day.
  std::vector<Variant> marcas = {Variant(cfg.CodigoEmpresa)};
  std::string datas;
  if (cfg.TemDataInicial) {
    datas += " and L.DATALCTOCTB >= :pDataInicial";
    marcas.push_back(Variant::Date(cfg.DataInicial));
  }
  if (cfg.TemDataFinal) {
    datas += " and L.DATALCTOCTB <= :pDataFinal";
    marcas.push_back(Variant::Date(cfg.DataFinal));
  }
  const std::string sql = "select " + grupo + ", sum(" + valor +
                          ") as VALOR from LCTOCTB L where L.CODIGOEMPRESA = :pCodigoEmpresa and L.CODIGOATIVDIF is not null" +
                          datas +
                          CondicaoLancamentos(cfg, {"L.DATALCTOCTB", "L.CODIGOESTAB", "L.CODIGOHISTCTB", "L.CODIGOORIGLCTOCTB"},
                                              false) +
                          " group by " + grupo;
  if (!ativs.empty()) {
    auto ds = Nutildb::Query(sql, VarArrayOf(marcas));
    ++FConsultas;
    TField *fDeb = ds->Fields(0), *fCred = ds->Fields(1), *fAtiv = ds->Fields(2), *fDia = porDia ? ds->Fields(3) : nullptr,
           *fValor = ds->Fields(porDia ? 4 : 3);
    for (ds->First(); !ds->Eof(); ds->Next()) {
      auto a = posAtiv.find(fAtiv->AsLargeInt());
      // An entry may point at an activity whose own period misses the asked one; it has no column
      // and is skipped.
      if (a == posAtiv.end()) continue;
      const double v = fValor->IsNull() ? 0.0 : fValor->AsFloat();
      const int64_t cent = porDia ? Centavos(taxas.Converter(v, DateOf(fDia->AsDateTime()))) : Centavos(v);
      // The two sides are posted independently. A group of 150.00 adds 15000 to the debit of one
      // account and 15000 to the credit of the other, each only if that account is in the list.
      if (!fDeb->IsNull())
        if (auto c = posConta.find(fDeb->AsLargeInt()); c != posConta.end()) contas[c->second].Ativ[a->second].Deb += cent;
      if (!fCred->IsNull())
        if (auto c = posConta.find(fCred->AsLargeInt()); c != posConta.end()) contas[c->second].Ativ[a->second].Cred += cent;
    }
  }
  if (cancelou(2)) return;

  // ---- synthetic totals, bottom up (children come after their parent)
  for (std::size_t i = contas.size(); i-- > 0;) {
    TConta& c = contas[i];
    bool mov = false;
    // Debits and credits are tested apart, so an account with 100.00 on each side is listed
    // although its balance is zero.
    for (const TSoma& s : c.Ativ)
      if (s.Deb != 0 || s.Cred != 0) mov = true;
    c.Listada = c.Listada || listarZero || mov;
    if (c.Pai < 0) continue;
    TConta& pai = contas[std::size_t(c.Pai)];
    for (std::size_t k = 0; k < ativs.size(); ++k) {
      pai.Ativ[k].Deb += c.Ativ[k].Deb;
      pai.Ativ[k].Cred += c.Ativ[k].Cred;
    }
    // The flag is passed up as well as the sums: children with debits of 5.00 and -5.00 leave the
    // parent at zero, yet it must appear above them.
    if (c.Listada) pai.Listada = true;
  }

  // ---- the rows
  TField* fNum = res->FieldByName("ClassifContaNumeric");
  TField* fClassif = res->FieldByName("ClassifConta");
  TField* fTipo = res->FieldByName("TipoConta");
  TField* fConta = res->FieldByName("ContaCtb");
  TField* fDescr = res->FieldByName("DescrConta");
  TField* fCodAtiv = res->FieldByName("CodigoAtividade");
  TField* fDescrAtiv = res->FieldByName("DescrAtividade");
  TField* fVD = res->FieldByName("ValorDebito");
  TField* fVC = res->FieldByName("ValorCredito");
  TField* fSaldo = res->FieldByName("Saldo");
  for (const TConta& c : contas) {
    if (!c.Listada) continue;
    const std::string num = Digitos(c.Classif);
    // With no activities this loop writes nothing, even when accounts without movement are asked
    // for.
    for (std::size_t k = 0; k < ativs.size(); ++k) {
      const TSoma& s = c.Ativ[k];
      res->Append();
      fNum->SetValue(Variant(num));
      fClassif->SetValue(Variant(c.Classif));
      fTipo->SetValue(Variant(c.Tipo));
      fConta->SetValue(Variant(static_cast<long long>(c.Codigo)));
      fDescr->SetValue(Variant(c.Descr));
      fCodAtiv->SetValue(Variant(double(ativs[k].Codigo)));
      fDescrAtiv->SetValue(Variant(ativs[k].Descr));
      fVD->SetValue(Variant(double(s.Deb) / 100.0));
      fVC->SetValue(Variant(double(s.Cred) / 100.0));
      // Debits of 100.00 and credits of 250.00 under a nature of -1 give (10000 - 25000) * -1 /
      // 100 = 150.00.
      fSaldo->SetValue(Variant(double((s.Deb - s.Cred) * c.Natureza) / 100.0));
      res->Post();
    }
  }
  res->First();
  // Reports the last step; the answer is ignored because the rows are already complete.
  cancelou(3);
}

}  // namespace nrw
