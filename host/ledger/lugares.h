// The rows of the ledger a print cannot place: an entry, a management part,
// an opening balance or a budget line on an account, branch or cost centre
// the company does not have (or a synthetic one, which takes none), a
// nature other than debit or credit, a null where a figure must be; a row
// of the chart of accounts or of the cost centres without classification
// or of an unknown kind. The schema's checks do not see them (they would
// need the other tables), and a report that joins such a row to the chart
// or the branches leaves it out of its lines and totals in silence.
//
// The check is the run's, not a report's: it watches the statements of the
// print (TnConnection::Watch) and, before the first one that reads one of
// the tables below for the first time, checks every row of that table of
// the companies the print is asked for. The first row it cannot place
// fails that statement, every later one and the run, naming the value, the
// table, the row's key and the column, the same text on both engines. A
// table a print never reads is never checked.
//
// What each table read asks for (the stored sums count as the rows they sum):
//   PLANOESPEC                  the chart: a classification and a kind (1 or 2) in every row
//   CENTROCUSTO                 the cost centres: the same
//   LCTOCTB, SALDOCTB,          the entries: an analytic account on each side that has one
//   SALDOCTBMENSAL,             (and a side at least), a branch of the company, a date and an
//   SALDOCTBTOTAL               amount
//   LCTOGER, SALDOGERMENSAL     the management parts: an analytic account and cost centre, a
//                               nature 1 or -1, a date and an amount
//   SALDOIMPLANTADO(GER)        the opening balances: an analytic account (and centre), a branch,
//                               a nature 1 or -1, an amount
//   ORCAMENTOCTB, ORCAMENTOGER  the budgets: an analytic account (and centre), a branch
//   BANCOCONTA, CONCBANCLCTO,   the bank accounts and the lines of the bank and card
//   OPENFINANCECONCCARTAOLCTO   statements: a branch, an analytic account; a nature 1 or -1
//                               and an amount in each line
// Each reads the chart (and the cost centres) first, so a row of those is
// named before the rows that depend on it.
//
// The cost does not grow with the entries: the values each column holds are
// walked through an index that begins with the company and the column, one
// look-up per run of consecutive valid codes (for the accounts, about one
// per group of the chart), and the rows that lack a value are found through
// partial indexes that hold only them (IndicesDosLugares, created with the
// schema). An SQLite file made before them gets them at its first print by
// a user who may write it (CriarIndicesQueFaltam); one that cannot be
// written gets the same answer, reading the rows instead.
#pragma once
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace nrw {

class TnConnection;

namespace Nlugares_u {

// The statements (the same text on both engines) that create the indexes
// the check reads through: one of the company and a column for each column
// whose values are checked and no other index begins with, and the partial
// indexes of the rows of the entries and of the management parts that lack
// a value (or hold one that is no whole number where a code must be).
const std::vector<std::string>& IndicesDosLugares();

// Adds to the SQLite file `arquivo`, made before them, the indexes of
// IndicesDosLugares it lacks (on the tables it has), in one transaction of a
// connection of its own. Which are missing is read through `conn`, the
// print's connection to that file (a read of the schema it has parsed
// already); nothing more is done when none is, nor when the file or its
// folder cannot be written. A failure to write them (another program's
// lock, a full disk) leaves the file as it was: the check then reads the
// rows.
void CriarIndicesQueFaltam(TnConnection& conn, const std::string& arquivo);

// The check of one print on `conn`, from its construction to its
// destruction. `empresas` is the interval text of the companies the print
// is asked for ("1", "1-4", "1;3"); blank for every company.
class TLugaresDaImpressao {
public:
  TLugaresDaImpressao(TnConnection* conn, const std::string& empresas);
  ~TLugaresDaImpressao();
  TLugaresDaImpressao(const TLugaresDaImpressao&) = delete;
  TLugaresDaImpressao& operator=(const TLugaresDaImpressao&) = delete;

private:
  struct TEstado;
  TnConnection* FConn;
  std::shared_ptr<TEstado> F;
};

}  // namespace Nlugares_u
}  // namespace nrw
