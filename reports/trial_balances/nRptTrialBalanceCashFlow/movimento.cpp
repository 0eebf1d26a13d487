// Debit-and-credit trial balance: the period's debits and credits of the
// group of accounts and of its counterparts, summed by the database from the
// entries (and the functional currency's zeroing entries), the chart rows
// they are merged into, and the re-totalling of the title rows.
//
// An entry counts when both its sides are filled and at least one side lies
// in the group: its debit account gets the debit, its credit account the
// credit. So a group account carries what it received and gave, an account
// outside the group what it gave to or took from the group, an entry inside
// the group counts on both sides and one outside it nowhere.
#include <cmath>
#include <map>
#include <set>

#include "host/books/opcoes.h"
#include "host/core/centavos.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhsfuncoes.h"
#include "reports/trial_balances/nRptTrialBalanceCashFlow/debcred.h"

namespace nrw {

namespace {

// The values of a statement's markers in the order of their first
// appearance.
Variant ValoresMarcadores(const std::string& sql, const std::map<std::string, Variant>& valores) {
  std::vector<Variant> v;
  for (const std::string& n : ParseMarkers(sql, false).Names) v.push_back(valores.at(UpperCase(n)));
  return VarArrayOf(v);
}

// The classification prefix as a LIKE pattern: the user's text taken
// literally ("%" and "_" escaped), followed by "%".
std::string PadraoPrefixo(const std::string& prefixo) {
  std::string r;
  for (char c : prefixo) {
    if (c == '%' || c == '_' || c == '\\') r += '\\';
    r += c;
  }
  return r + "%";
}

const char* const kNoGrupo = " like :pClassif escape '\\' ";

}  // namespace

void TnRptTrialBalanceCashFlow::VerificarMoedaFuncional(int empresa) {
  FGerarSaldoMoedaFuncional = false;
  if (FCodigoMoeda != 0)
    FGerarSaldoMoedaFuncional = Nutilopcaomoedafuncional_u::ControleOpcaoMoedaFuncional().TemFilialComOpcaoValida(
        empresa, FCodigoMoeda, FCodigoEstab, FDataInicial, FDataFinal);
  FCotacao.reset();
  if (FCodigoMoeda > 0 && !FGerarSaldoMoedaFuncional)
    FCotacao = Nutilmoeda_u::ControleMoeda().DadosMoeda(FCodigoMoeda).GetCotacao(FDataFinal);
}

// The zeroing entries of the functional currency count with its decision
// and an origin filter that is empty or lists "ZZ" (their pseudo-origin).
bool TnRptTrialBalanceCashFlow::IncluirZeramento() const {
  if (!FGerarSaldoMoedaFuncional) return false;
  if (FFiltroOrigemLcto.empty()) return true;
  for (const std::string& o : Nutil::StrToStrArray(FFiltroOrigemLcto, ";"))
    if (Trim(o) == "ZZ") return true;
  return false;
}

namespace {

// An amount column in whole cents, as PostgreSQL would have stored it: the
// movement is summed in cents, which SQLite adds exactly (a sum of reals
// of many figures may miss the cent past 10^12), and turned back to the
// amount once, at the end.
std::string Centavos(const std::string& coluna) { return "round(" + Nutildb::ValorSql(coluna) + " * 100)"; }

}  // namespace

std::string TnRptTrialBalanceCashFlow::MontarSQLMovimento() const {
  const std::string valor = FGerarSaldoMoedaFuncional ? "VALORLCTOMOEDA" : "VALORLCTOCTB";
  const std::string estab = FRelacionarFiliais != 0 ? ", ESTAB" : "";
  // Origin and branch filters through the strict interval routine: codes
  // checked and quoted, never the user's text.
  const std::string origem = Nutilinclusao::FilterInterval({"L.CODIGOORIGLCTOCTB"}, FFiltroOrigemLcto, {2}, true);
  const std::string filialL = Nutilinclusao::FilterInterval({"L.CODIGOESTAB"}, FCodigoEstab, {1}, true);
  std::string sql =
      "with M as ("
      " select L.CONTACTBDEB DEB, L.CONTACTBCRED CRED, L.CODIGOESTAB ESTAB, sum(" + Centavos("L." + valor) + ") VALOR"
      " from LCTOCTB L"
      " where L.CODIGOEMPRESA = :pCodigoEmpresa and L.DATALCTOCTB >= :pDataInicial"
      " and L.DATALCTOCTB < :pDiaSeguinte"
      " and L.CONTACTBDEB is not null and L.CONTACTBCRED is not null" + origem + filialL +
      " group by L.CONTACTBDEB, L.CONTACTBCRED, L.CODIGOESTAB";
  if (IncluirZeramento())
    sql += " union all"
           " select Z.CONTACTBDEB, Z.CONTACTBCRED, Z.CODIGOESTAB, sum(" + Centavos("Z.VALORZERAMENTO") + ")"
           " from ZERAMENTOCTBMOEDA Z"
           " where Z.CODIGOEMPRESA = :pCodigoEmpresa and Z.DATAZERAMENTO >= :pDataInicial and Z.DATAZERAMENTO < "
           ":pDiaSeguinte"
           " and Z.CONTACTBDEB is not null and Z.CONTACTBCRED is not null" +
           Nutilinclusao::FilterInterval({"Z.CODIGOESTAB"}, FCodigoEstab, {1}, true) +
           " group by Z.CONTACTBDEB, Z.CONTACTBCRED, Z.CODIGOESTAB";
  sql += "), C as ("
         " select M.DEB, M.CRED, M.ESTAB, M.VALOR,"
         " case when PD.CLASSIFCONTA" + std::string(kNoGrupo) + "then 1 else 0 end GD,"
         " case when PC.CLASSIFCONTA" + kNoGrupo + "then 1 else 0 end GC"
         " from M"
         " left join PLANOESPEC PD on PD.CODIGOEMPRESA = :pCodigoEmpresa and PD.CONTACTB = M.DEB"
         " left join PLANOESPEC PC on PC.CODIGOEMPRESA = :pCodigoEmpresa and PC.CONTACTB = M.CRED"
         ")"
         " select CONTA" + (FRelacionarFiliais != 0 ? std::string(", ESTAB CODIGOESTAB") : std::string()) +
         ", sum(VALORDEB) / 100.0 DEBITO, sum(VALORCRED) / 100.0 CREDITO from ("
         // the group's debits, the group's credits, the credit and the debit counterparts
         " select DEB CONTA, ESTAB, VALOR VALORDEB, cast(0 as numeric(14,2)) VALORCRED from C where GD = 1"
         " union all select CRED, ESTAB, cast(0 as numeric(14,2)), VALOR from C where GC = 1"
         " union all select CRED, ESTAB, cast(0 as numeric(14,2)), VALOR from C where GD = 1 and GC = 0"
         " union all select DEB, ESTAB, VALOR, cast(0 as numeric(14,2)) from C where GC = 1 and GD = 0"
         ") T group by CONTA" + estab + " order by 1" + (estab.empty() ? "" : ", 2");
  return sql;
}

std::string TnRptTrialBalanceCashFlow::MontarSQLPlanoContas() const {
  const std::string descr =
      Trim(Par("pCodigoIdioma")).empty()
          ? std::string("P.DESCRCONTA")
          : std::string("coalesce((select I.DESCRCONTA from PLANOESPECIDIOMA I where I.CODIGOEMPRESA = P.CODIGOEMPRESA"
                        " and I.CONTACTB = P.CONTACTB and I.CODIGOIDIOMA = :pCodigoIdioma), P.DESCRCONTA)");
  auto linha = [&](const std::string& tipo, const std::string& estab) {
    return "select P.CODIGOEMPRESA, P.CONTACTB, " + descr + " DESCRCONTA, " + tipo + " TIPOCONTA, P.CLASSIFCONTA, " +
           estab +
           " CODESTAB, cast(1 as integer) SEMSALDOMOV, cast(0 as integer) SINTFILIAL,"
           " cast(0 as double precision) SALDOANTERIOR, cast(0 as double precision) MOVIMENTO,"
           " cast(0 as double precision) SALDOATUAL, cast(0 as double precision) DEBITO,"
           " cast(0 as double precision) CREDITO ";
  };
  // Mode 0: every account once.
  if (FRelacionarFiliais == 0)
    return linha("P.TIPOCONTA", "cast(0 as integer)") +
           "from PLANOESPEC P where P.CODIGOEMPRESA = :pCodigoEmpresa and P.TIPOCONTA in (1, 2)";
  // The title accounts once ...
  std::string sql = linha("P.TIPOCONTA", "cast(0 as integer)") +
                    "from PLANOESPEC P where P.CODIGOEMPRESA = :pCodigoEmpresa and P.TIPOCONTA = 1";
  // ... in modes 2 and 3 a title row for each analytic account of the group
  // moved in any branch (2) or in more than one (3) ...
  if (FRelacionarFiliais == 2 || FRelacionarFiliais == 3) {
    const std::string valor = FGerarSaldoMoedaFuncional ? "VALORLCTOMOEDA" : "VALORLCTOCTB";
    const std::string filialL = Nutilinclusao::FilterInterval({"L.CODIGOESTAB"}, FCodigoEstab, {1}, true);
    const std::string periodoL =
        " from LCTOCTB L where L.CODIGOEMPRESA = :pCodigoEmpresa and L.DATALCTOCTB >= :pDataInicial and"
        " L.DATALCTOCTB < :pDiaSeguinte and L." + valor + " > 0" + filialL;
    std::string estabs = "select L.CONTACTBDEB CONTACTB, L.CODIGOESTAB" + periodoL +
                         " union select L.CONTACTBCRED, L.CODIGOESTAB" + periodoL;
    if (FGerarSaldoMoedaFuncional) {
      const std::string periodoZ =
          " from ZERAMENTOCTBMOEDA Z where Z.CODIGOEMPRESA = :pCodigoEmpresa and Z.DATAZERAMENTO >="
          " :pDataInicial and Z.DATAZERAMENTO < :pDiaSeguinte" + Nutilinclusao::FilterInterval({"Z.CODIGOESTAB"}, FCodigoEstab, {1}, true);
      estabs += " union select Z.CONTACTBDEB, Z.CODIGOESTAB" + periodoZ + " union select Z.CONTACTBCRED, Z.CODIGOESTAB" +
                periodoZ;
    }
    sql += " union all " + linha("cast(1 as integer)", "cast(0 as integer)") +
           "from PLANOESPEC P join (select U.CONTACTB, count(U.CODIGOESTAB) QTDESTAB from (" + estabs +
           ") U group by U.CONTACTB having count(U.CODIGOESTAB) > " + (FRelacionarFiliais == 2 ? "0" : "1") +
           ") C on C.CONTACTB = P.CONTACTB"
           " where P.CODIGOEMPRESA = :pCodigoEmpresa and P.TIPOCONTA = 2 and P.CLASSIFCONTA" + kNoGrupo;
  }
  // ... and every analytic account once per branch of the company.
  sql += " union all " + linha("P.TIPOCONTA", "E.CODIGOESTAB") +
         "from PLANOESPEC P join ESTAB E on E.CODIGOEMPRESA = P.CODIGOEMPRESA"
         " where P.CODIGOEMPRESA = :pCodigoEmpresa and P.TIPOCONTA = 2" +
         Nutilinclusao::FilterInterval({"E.CODIGOESTAB"}, FCodigoEstab, {1}, true);
  return sql;
}

namespace {

// Runs a statement into `ds`: again with the new values when `ds` was opened
// with the same text, otherwise anew. A run again may rebuild the table's
// fields (a result whose columns come out of other kinds), so the caller
// looks its fields up after every call.
void Abrir(TnClientDataSet*& ds, std::string& sqlAberto, const std::string& sql, const Variant& valores) {
  if (ds && sqlAberto == sql) {
    Nutildb::RefreshSQL(ds, valores, true);
    return;
  }
  Nutildb::DestruirSQL(ds);
  ds = Nutildb::ExecutarSQL(sql, valores, true, false, -1, "", nullptr, true);
  sqlAberto = sql;
}

}  // namespace

std::map<std::string, Variant> TnRptTrialBalanceCashFlow::ValoresSQL(int empresa) const {
  return {{"PCODIGOEMPRESA", Variant(static_cast<long long>(empresa))},
          {"PDATAINICIAL", Variant::Date(FDataInicial)},
          {"PDATAFINAL", Variant::Date(FDataFinal)},
          {"PDIASEGUINTE", Variant::Date(DiaSeguinte(FDataFinal))},
          {"PCLASSIF", Variant(PadraoPrefixo(FClassifIncluir))},
          {"PCODIGOIDIOMA", Variant(static_cast<long long>(StrToIntDef(Trim(Par("pCodigoIdioma")), 0)))}};
}

void TnRptTrialBalanceCashFlow::CarregarMovimento(int empresa) {
  Report->CSLShowProgressText("Carregando movimento, aguarde...");
  // The statement is composed for each company, since the value column and
  // the zeroing part follow the company's functional-currency decision; the
  // set runs again in place when the text is the same.
  const std::string sql = MontarSQLMovimento();
  Abrir(cdsBalancete, FSqlBalancete, sql, ValoresMarcadores(sql, ValoresSQL(empresa)));
  FMapBalancete.Conta = cdsBalancete->FieldByName("CONTA");
  FMapBalancete.CodigoEstab = FRelacionarFiliais != 0 ? cdsBalancete->FieldByName("CODIGOESTAB") : nullptr;
  FMapBalancete.Debito = cdsBalancete->FieldByName("DEBITO");
  FMapBalancete.Credito = cdsBalancete->FieldByName("CREDITO");
}

void TnRptTrialBalanceCashFlow::CarregarPlanoContas(int empresa) {
  Report->CSLShowProgressText("Carregando Plano de Conta, aguarde...");
  const std::string sql = MontarSQLPlanoContas();
  Abrir(cdsPlanoConta, FSqlPlanoConta, sql, ValoresMarcadores(sql, ValoresSQL(empresa)));
  FMapPlano.ContaCtb = cdsPlanoConta->FieldByName("CONTACTB");
  FMapPlano.DescrConta = cdsPlanoConta->FieldByName("DESCRCONTA");
  FMapPlano.TipoConta = cdsPlanoConta->FieldByName("TIPOCONTA");
  FMapPlano.ClassifConta = cdsPlanoConta->FieldByName("CLASSIFCONTA");
  FMapPlano.CodEstab = cdsPlanoConta->FieldByName("CODESTAB");
  FMapPlano.SemSaldoMov = cdsPlanoConta->FieldByName("SEMSALDOMOV");
  FMapPlano.Debito = cdsPlanoConta->FieldByName("DEBITO");
  FMapPlano.Credito = cdsPlanoConta->FieldByName("CREDITO");
  cdsPlanoConta->SetIndexFieldNames(FRelacionarFiliais == 0 ? "CONTACTB" : "CONTACTB;CODESTAB");
}

// One keyed lookup per movement row. A movement of an account the chart
// does not hold (a counterpart outside the group, too: its side is listed)
// is refused naming the entry; one of a branch the chart's rows do not list
// is dropped. Then the title rows are re-totalled and the walk order set.
void TnRptTrialBalanceCashFlow::AtualizarDados(int empresa) {
  Report->CSLShowProgressText("Atualizando Dados, aguarde...");
  const TMapBalancete& m = FMapBalancete;
  std::set<int64_t> plano;
  for (cdsPlanoConta->First(); !cdsPlanoConta->Eof(); cdsPlanoConta->Next())
    plano.insert(FMapPlano.ContaCtb->AsLargeInt());
  for (cdsBalancete->First(); !cdsBalancete->Eof(); cdsBalancete->Next()) {
    if (!m.Conta->IsNull() && !plano.count(m.Conta->AsLargeInt()))
      Zhsfuncoes_u::RecusarContaForaDoPlano(empresa, m.Conta->AsLargeInt());
    const bool achou = FRelacionarFiliais != 0 ? cdsPlanoConta->FindKey({m.Conta->Value(), m.CodigoEstab->Value()})
                                               : cdsPlanoConta->FindKey({m.Conta->Value()});
    if (!achou) continue;
    // The account's sums of the period's entries, refused beyond what an
    // amount column holds, naming the account.
    auto onde = [&](const char* lado) {
      return std::string("(LCTOCTB, VALORLCTOCTB) da conta ") + m.Conta->AsString() +
             (m.CodigoEstab ? ", filial " + m.CodigoEstab->AsString() : std::string()) + " a " + lado;
    };
    const double debito = ValorNoLimite(m.Debito->AsFloat(), [&] { return onde("débito"); });
    const double credito = ValorNoLimite(m.Credito->AsFloat(), [&] { return onde("crédito"); });
    cdsPlanoConta->Edit();
    FMapPlano.Debito->SetAsFloat(debito);
    FMapPlano.Credito->SetAsFloat(credito);
    FMapPlano.CodEstab->SetAsInteger(FRelacionarFiliais != 0 ? m.CodigoEstab->AsInteger() : 0);
    FMapPlano.SemSaldoMov->SetAsInteger(debito + credito == 0 ? 1 : 0);
    cdsPlanoConta->Post();
  }
  Nctbsfuncoes_u::TotalizacaoContasTitulo(cdsPlanoConta, true, "", 0, 1, true);
  cdsPlanoConta->SetIndexFieldNames("CLASSIFCONTA;TIPOCONTA;CONTACTB;CODESTAB");
}

}  // namespace nrw
