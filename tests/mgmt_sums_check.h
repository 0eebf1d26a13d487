// Helpers of the stored sums' tests: the stored management sums checked
// against the parts by plain SQL, and the texts and amounts of a print.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/data/connection.h"
#include "host/report/printlog.h"

namespace nrwtest {

inline int64_t ValorInteiro(nrw::TnConnection& c, const std::string& sql) {
  auto ds = c.Query(sql, nrw::Variant());
  return ds->IsEmpty() || ds->Fields(0)->IsNull() ? 0 : ds->Fields(0)->AsLargeInt();
}

// The month of a date column as the test computes it: from its ISO text.
inline std::string MesSQL(const std::string& d) {
  return "cast(substr(cast(" + d + " as varchar(10)), 1, 4) as integer) * 100 + cast(substr(cast(" + d +
         " as varchar(10)), 6, 2) as integer)";
}

// Rows of SALDOGERMENSAL that differ from the parts summed here (missing,
// extra, off by a cent or by a part): the branch is the entry's, 0 without
// one, -1 without an entry.
inline int64_t DiferencasSomasGer(nrw::TnConnection& c) {
  const std::string partes =
      "select G.CODIGOEMPRESA as E, " + MesSQL("G.DATALCTOCTB") + " as M, G.CONTACTB as C, G.CODIGOCENTROCUSTO as CC, "
      "case when L.CHAVELCTOCTB is null then -1 else coalesce(L.CODIGOESTAB, 0) end as B, "
      "case when G.NATURLCTOCTB = 1 then coalesce(G.VALORLCTOGER, 0) else 0 end as VD, "
      "case when G.NATURLCTOCTB = 1 then 0 else coalesce(G.VALORLCTOGER, 0) end as VC from LCTOGER G "
      "left join LCTOCTB L on L.CODIGOEMPRESA = G.CODIGOEMPRESA and L.CHAVELCTOCTB = G.CHAVELCTOCTB "
      "where G.CONTACTB is not null and G.CODIGOCENTROCUSTO is not null and G.DATALCTOCTB is not null";
  return ValorInteiro(c, "select count(*) from (select E, M, C, CC, B, sum(VD) as VD, sum(VC) as VC, count(*) as N from (" +
                        partes + ") X group by E, M, C, CC, B) A full join SALDOGERMENSAL S on S.CODIGOEMPRESA = A.E "
                        "and S.MESSALDO = A.M and S.CONTACTB = A.C and S.CODIGOCENTROCUSTO = A.CC and S.CODIGOESTAB = A.B "
                        "where A.E is null or S.CODIGOEMPRESA is null or abs(S.VALORDEB - A.VD) > 0.004 or "
                        "abs(S.VALORCRED - A.VC) > 0.004 or S.QTDELCTOGER <> A.N");
}

// Every printed text of a run, page by page, for comparing two runs.
inline std::vector<std::string> Textos(const nrw::TPrintLog& log) {
  std::vector<std::string> out;
  for (const nrw::TPrintPage& p : log.Pages)
    for (const nrw::TPrintSection& s : p.Sections)
      for (const nrw::TPrintObject& o : s.Objects)
        if (o.Visible && !o.Text.empty()) out.push_back(std::to_string(s.Number) + ":" + o.Name + "=" + o.Text);
  return out;
}

// "1.234,56" -> 123456 cents; blank -> 0; negative with a "C" suffix (a
// balance on the credit side), a leading "-" or parentheses (a balance
// against the nature).
inline int64_t CentavosTexto(const std::string& s) {
  int64_t v = 0;
  for (char ch : s)
    if (ch >= '0' && ch <= '9') v = v * 10 + (ch - '0');
  const bool negativo = !s.empty() && (s.back() == 'C' || s.front() == '-' || s.find('(') != std::string::npos);
  return negativo ? -v : v;
}

}  // namespace nrwtest
