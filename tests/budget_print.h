// What the budget-against-actual reports' tests read back from a print log:
// the body of a print as one text per section, and the amounts as printed.
#pragma once
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace nrwtest {

// The sections of a budget report's print log.
struct TSecoesOrcamento {
  int Linha, Branco, Tipo;
  int Marcador;  // the bracket label of the budget column: "EtqP" + Marcador
};

// The body of a print, one text per section: "-" a blank line, "T <type>
// [continuation]" a type heading, "R1|R2|R3|R4|R5|R6" a line (each amount
// with its bracket); page headers and column titles left out; only the page
// of index `pagina` when it is not negative.
inline std::vector<std::string> CorpoOrcamento(const nrw::TPrintLog& log, const TSecoesOrcamento& m, int pagina = -1) {
  std::vector<std::string> out;
  for (const PrintedSection& s : PrintedSections(log)) {
    if (pagina >= 0 && s.Page != pagina) continue;
    if (s.Number == m.Branco) {
      out.push_back("-");
    } else if (s.Number == m.Tipo) {
      const std::string c = s["pContinua"];
      out.push_back("T " + s["EtqTipo"] + (c.empty() ? "" : " " + c));
    } else if (s.Number == m.Linha) {
      std::string t = s["EtqSintetica"] + "|" + s["EtqDescricao"];
      const char* v[] = {"EtqOrcado", "EtqRealizado", "EtqDiferenca", "EtqPercentual"};
      for (int i = 0; i < 4; ++i) t += "|" + s[v[i]] + s["EtqP" + std::to_string(m.Marcador + i)];
      out.push_back(t);
    }
  }
  return out;
}

// An amount as printed ("1.234,56", "(20,00)" negative, "" zero).
inline double ValorOrcamento(const std::string& t) {
  std::string s;
  for (char c : t)
    if (c != '.' && c != '(' && c != ')') s += c == ',' ? '.' : c;
  const double v = s.empty() ? 0 : std::stod(s);
  return t.find('(') != std::string::npos ? -v : v;
}

// The budget and the actual of an account with the accounts under it, by
// plain SQL over the budget rows and the entries (management: the entries'
// cost-centre parts), of one budget type, in the account's own nature: a
// budget row is typed in its account's nature, so it is turned to the
// line's; the entries' debit less credit is taken by the line's nature (a
// debit-nature deduction under a credit-nature group lowers the group). The
// year-end closing entries (origin "EN") are left out.
struct TOrcadoRealizado {
  double Orcado = 0, Realizado = 0;
};
inline TOrcadoRealizado OrcadoRealizadoSql(nrw::TnConnection& c, int empresa, bool gerencial, int tipo,
                                           const std::string& classif, nrw::TDateTime orcIni, nrw::TDateTime orcFim,
                                           nrw::TDateTime realIni, nrw::TDateTime realFim) {
  using nrw::Variant;
  const Variant conta = nrw::VarArrayOf({Variant(empresa), Variant(classif)});
  const double natureza =
      c.Query("select NATURSALDO from PLANOESPEC where CODIGOEMPRESA = :e and CLASSIFCONTA = :c", conta)
          ->Fields(0)
          ->AsFloat();
  const std::string arvore = " and (P.CLASSIFCONTA = :c or P.CLASSIFCONTA like :p)";
  auto orc = c.Query(std::string("select coalesce(sum(O.VALORORCADO * P.NATURSALDO), 0) from ") +
                         (gerencial ? "ORCAMENTOGER" : "ORCAMENTOCTB") +
                         " O join PLANOESPEC P on P.CODIGOEMPRESA = O.CODIGOEMPRESA and P.CONTACTB = O.CONTACTB"
                         " where O.CODIGOEMPRESA = :e and O.CODIGOTIPOORCAM = :t and O.COMPETENCIA >= :a"
                         " and O.COMPETENCIA <= :b" + arvore,
                     nrw::VarArrayOf({Variant(empresa), Variant(tipo), Variant::Date(orcIni), Variant::Date(orcFim),
                                      Variant(classif), Variant(classif + ".%")}));
  const std::string sql =
      gerencial ? "select coalesce(sum(G.VALORLCTOGER * G.NATURLCTOCTB), 0) from LCTOGER G join LCTOCTB L on"
                  " L.CODIGOEMPRESA = G.CODIGOEMPRESA and L.CHAVELCTOCTB = G.CHAVELCTOCTB join PLANOESPEC P on"
                  " P.CODIGOEMPRESA = G.CODIGOEMPRESA and P.CONTACTB = G.CONTACTB where G.CODIGOEMPRESA = :e"
                  " and G.DATALCTOCTB >= :a and G.DATALCTOCTB <= :b"
                  " and coalesce(L.CODIGOORIGLCTOCTB, '') <> 'EN'" + arvore
                : "select coalesce(sum(case when P.CONTACTB = L.CONTACTBDEB then L.VALORLCTOCTB else 0 end)"
                  " - sum(case when P.CONTACTB = L.CONTACTBCRED then L.VALORLCTOCTB else 0 end), 0)"
                  " from LCTOCTB L join PLANOESPEC P on P.CODIGOEMPRESA = L.CODIGOEMPRESA"
                  " and P.CONTACTB in (L.CONTACTBDEB, L.CONTACTBCRED) where L.CODIGOEMPRESA = :e"
                  " and L.DATALCTOCTB >= :a and L.DATALCTOCTB <= :b"
                  " and coalesce(L.CODIGOORIGLCTOCTB, '') <> 'EN'" + arvore;
  auto mov = c.Query(sql, nrw::VarArrayOf({Variant(empresa), Variant::Date(realIni), Variant::Date(realFim),
                                           Variant(classif), Variant(classif + ".%")}));
  return {orc->Fields(0)->AsFloat() * natureza, mov->Fields(0)->AsFloat() * natureza};
}

}  // namespace nrwtest
