// A database whose figures are as wide as the reports' amount columns must
// hold: a copy of a demo database with every amount of the ledger (entries,
// their cost-centre parts, opening balances and the stored sums the
// triggers do not keep) multiplied by one factor. The entries' triggers keep
// the stored sums of the entries in step, so every provider reads the same
// multiplied ledger.
#pragma once
#include <string>

#include "host/data/connection.h"

namespace nrwtest {

// The factor that takes the guard's demo ledger (3,000 entries) to monthly
// amounts of tens of millions, yearly totals of hundreds of millions and
// group totals of billions: "(9.999.999.999,99)" is the widest text.
inline constexpr int kFatorValoresAmplos = 1000;

inline void AmpliarValores(const std::string& path, int fator = kFatorValoresAmplos) {
  auto conn = nrw::OpenConnection(path);
  const std::string f = std::to_string(fator);
  conn->ExecuteScript(
      "update LCTOCTB set VALORLCTOCTB = VALORLCTOCTB * " + f + ";\n"
      "update LCTOGER set VALORLCTOGER = VALORLCTOGER * " + f + ", VALORLCTOGERMOEDA = VALORLCTOGERMOEDA * " + f +
      ";\n"
      "update SALDOIMPLANTADO set VALORSALDO = VALORSALDO * " + f + ";\n"
      "update SALDOIMPLANTADOGER set VALORSALDOGER = VALORSALDOGER * " + f + ";\n"
      "update SALDOCTB set VALORDEB = VALORDEB * " + f + ", VALORCRED = VALORCRED * " + f +
      " where TIPOLANCAMENTO <> 'LN';\n");
}

// The largest amount an amount column holds, as the database stores it and
// as a report prints it (its negative prints with the module's sign).
inline constexpr const char* kValorMaximoSql = "9999999999999.99";
inline constexpr const char* kValorMaximoTexto = "9.999.999.999.999,99";

// A copy of a demo database whose figures are the largest a column holds:
// every amount of the ledger is zero but for one entry of each company in
// March 2024 (the first whose debit is a bank account, or else its first
// with both sides) and its cost-centre parts, all of 9.999.999.999.999,99,
// and one bank statement line of the same amount. So the debited account
// carries the largest balance and the credited one its negative, while no
// account, group or total goes beyond what a column holds.
inline void MaximizarValores(const std::string& path) {
  auto conn = nrw::OpenConnection(path);
  const std::string m = kValorMaximoSql;
  const std::string escolhidos =
      "(select CODIGOEMPRESA, (select L.CHAVELCTOCTB from LCTOCTB L where L.CODIGOEMPRESA = E.CODIGOEMPRESA and "
      "L.DATALCTOCTB between '2024-03-01' and '2024-03-31' and L.CONTACTBDEB is not null and L.CONTACTBCRED is not "
      "null order by case when L.CONTACTBDEB in (select B.CONTACTB from BANCOCONTA B where B.CODIGOEMPRESA = "
      "L.CODIGOEMPRESA) then 0 else 1 end, L.CHAVELCTOCTB limit 1) from EMPRESA E)";
  conn->ExecuteScript(
      "update LCTOCTB set VALORLCTOCTB = 0, VALORLCTOMOEDA = 0;\n"
      "update LCTOGER set VALORLCTOGER = 0, VALORLCTOGERMOEDA = 0;\n"
      "update SALDOIMPLANTADO set VALORSALDO = 0;\n"
      "update SALDOIMPLANTADOGER set VALORSALDOGER = 0;\n"
      "update SALDOCTB set VALORDEB = 0, VALORCRED = 0 where TIPOLANCAMENTO <> 'LN';\n"
      "update ZERAMENTOCTBMOEDA set VALORZERAMENTO = 0;\n"
      "update ORCAMENTOCTB set VALORORCADO = 0;\n"
      "update ORCAMENTOGER set VALORORCADO = 0;\n"
      "update BANCOCONTASALDO set VALOR = 0;\n"
      "update CONCBANCLCTO set VALORLCTO = 0;\n"
      "update OPENFINANCECONCCARTAOLCTO set VALORLCTO = 0;\n"
      "update LCTOFISENT set VALORCONTABIL = 0;\n"
      "update LCTOFISSAI set VALORCONTABIL = 0;\n"
      "update LCTOCTB set VALORLCTOCTB = " + m + ", VALORLCTOMOEDA = " + m +
      " where (CODIGOEMPRESA, CHAVELCTOCTB) in " + escolhidos + ";\n"
      // One part of each side of the chosen entries.
      "update LCTOGER set VALORLCTOGER = " + m + ", VALORLCTOGERMOEDA = " + m +
      " where (CODIGOEMPRESA, CHAVELCTOCTB, SEQLCTOGER) in (select G.CODIGOEMPRESA, G.CHAVELCTOCTB, min(G.SEQLCTOGER) "
      "from LCTOGER G where (G.CODIGOEMPRESA, G.CHAVELCTOCTB) in " + escolhidos +
      " group by G.CODIGOEMPRESA, G.CHAVELCTOCTB, G.NATURLCTOCTB);\n"
      "update CONCBANCLCTO set VALORLCTO = " + m +
      " where (CODIGOEMPRESA, CODIGOESTAB, CONTACTB, SEQLCTOBANC) in (select CODIGOEMPRESA, CODIGOESTAB, CONTACTB, "
      "SEQLCTOBANC from CONCBANCLCTO where DATALCTOBANC between '2024-03-01' and '2024-03-31' order by "
      "DATALCTOBANC, SEQLCTOBANC limit 1);\n");
}

// The largest-amount copy with the largest amount where the ledger's other
// reports read it too: in each company that has one, the first entry of
// March 2024 that debits an account under its operating expenses account
// (DEFPLANOESPEC type 6) and credits another is also of
// 9.999.999.999.999,99, with one cost-centre part of each side (the expense
// books print it); the first partner of company 1 holds a capital of that
// amount at a nominal value of 1 (the declaration lists it); and the first
// credit card statement line, the first opening balance (of the ledger and
// of the cost centres) and the first management budget of the first
// quarter of 2024 are of that amount.
inline void MaximizarOutrosValores(const std::string& path) {
  MaximizarValores(path);
  auto conn = nrw::OpenConnection(path);
  const std::string m = kValorMaximoSql;
  const std::string escolhidos =
      "(select E.CODIGOEMPRESA, (select L.CHAVELCTOCTB from LCTOCTB L inner join PLANOESPEC P on P.CODIGOEMPRESA = "
      "L.CODIGOEMPRESA and P.CONTACTB = L.CONTACTBDEB where L.CODIGOEMPRESA = E.CODIGOEMPRESA and L.DATALCTOCTB "
      "between '2024-03-01' and '2024-03-31' and L.CONTACTBCRED is not null and P.CLASSIFCONTA like (select "
      "P2.CLASSIFCONTA from DEFPLANOESPEC D inner join PLANOESPEC P2 on P2.CODIGOEMPRESA = D.CODIGOEMPRESA and "
      "P2.CONTACTB = D.CONTACTB where D.CODIGOEMPRESA = E.CODIGOEMPRESA and D.TIPOCONTA = 6) || '.%' order by "
      "L.CHAVELCTOCTB limit 1) from EMPRESA E)";
  conn->ExecuteScript(
      "update LCTOCTB set VALORLCTOCTB = " + m + ", VALORLCTOMOEDA = " + m +
      " where (CODIGOEMPRESA, CHAVELCTOCTB) in " + escolhidos + ";\n"
      "update LCTOGER set VALORLCTOGER = " + m + ", VALORLCTOGERMOEDA = " + m +
      " where (CODIGOEMPRESA, CHAVELCTOCTB, SEQLCTOGER) in (select G.CODIGOEMPRESA, G.CHAVELCTOCTB, min(G.SEQLCTOGER) "
      "from LCTOGER G where (G.CODIGOEMPRESA, G.CHAVELCTOCTB) in " + escolhidos +
      " group by G.CODIGOEMPRESA, G.CHAVELCTOCTB, G.NATURLCTOCTB);\n"
      "update SOCIO set QUANTCOTAS = " + m + " where CODIGOEMPRESA = 1 and CODIGOSOCIO = (select min(CODIGOSOCIO) from "
      "SOCIO where CODIGOEMPRESA = 1);\n"
      "update ESTAB set VALORNOMINALCOTAS = 1 where CODIGOEMPRESA = 1 and CODIGOESTAB = 1;\n"
      "update OPENFINANCECONCCARTAOLCTO set VALORLCTO = " + m +
      " where (CODIGOEMPRESA, CODIGOESTAB, CONTACTB, SEQLCTOCARTAO) in (select CODIGOEMPRESA, CODIGOESTAB, CONTACTB, "
      "SEQLCTOCARTAO from OPENFINANCECONCCARTAOLCTO order by DATALCTO, SEQLCTOCARTAO limit 1);\n"
      "update SALDOIMPLANTADO set VALORSALDO = " + m +
      " where (CODIGOEMPRESA, CODIGOESTAB, CODIGOMOEDA, CONTACTB, DATASALDO) in (select CODIGOEMPRESA, CODIGOESTAB, "
      "CODIGOMOEDA, CONTACTB, DATASALDO from SALDOIMPLANTADO order by CODIGOEMPRESA, CODIGOESTAB, CODIGOMOEDA, "
      "CONTACTB, DATASALDO limit 1);\n"
      "update SALDOIMPLANTADOGER set VALORSALDOGER = " + m +
      " where (CODIGOEMPRESA, CODIGOESTAB, CODIGOMOEDA, CONTACTB, CODIGOCENTROCUSTO, DATASALDO) in (select "
      "CODIGOEMPRESA, CODIGOESTAB, CODIGOMOEDA, CONTACTB, CODIGOCENTROCUSTO, DATASALDO from SALDOIMPLANTADOGER order "
      "by CODIGOEMPRESA, CODIGOESTAB, CODIGOMOEDA, CONTACTB, CODIGOCENTROCUSTO, DATASALDO limit 1);\n"
      "update ORCAMENTOGER set VALORORCADO = " + m +
      " where (CODIGOEMPRESA, CODIGOTIPOORCAM, CODIGOESTAB, CODIGOCENTROCUSTO, CONTACTB, COMPETENCIA) in (select "
      "CODIGOEMPRESA, CODIGOTIPOORCAM, CODIGOESTAB, CODIGOCENTROCUSTO, CONTACTB, COMPETENCIA from ORCAMENTOGER where "
      "COMPETENCIA between '2024-01-01' and '2024-03-31' order by CODIGOEMPRESA, CODIGOTIPOORCAM, CODIGOESTAB, "
      "CODIGOCENTROCUSTO, CONTACTB, COMPETENCIA limit 1);\n");
}

}  // namespace nrwtest
