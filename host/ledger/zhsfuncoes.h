// Accounting routines of nKitLedger5, unit Zhsfuncoes_u: classification
// levels and the search for days whose debits and credits differ.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "host/core/dataset.h"
#include "host/core/variant.h"

namespace nrw {

class TnrwReport;

namespace Zhsfuncoes_u {

// Number of "."-separated levels of a classification ("1.1.01" -> 3).
int QtdNiveis(const std::string& classif);
// The classification without its last level ("1.1.01" -> "1.1"); the empty
// text after the first level ("1" -> "").
std::string RetirarUltimoNivelClassificacao(const std::string& classif);

// Months of a period counted inclusively by calendar month: 01/01/2024 to
// 31/12/2024 gives 12, 15/03/2024 to 02/04/2024 gives 2, two days of one
// month give 1. An end in a month before the start's gives 0 or less.
int MonthsBetween(TDateTime dataInicial, TDateTime dataFinal);

// The sub-periods of a period as a table of DataInicial and DataFinal (date
// fields), in order. Kind 3 gives its months: the first runs from the
// period's first day, the last ends on its last day, the others are whole
// months. Kind 1 gives its days. An end before the start gives an empty
// table; another kind raises EConvertError. Owned by the caller.
std::unique_ptr<TnClientDataSet> GerarDataPeriodo(TDateTime dataInicial, TDateTime dataFinal, int tipo);

// A federal registration formatted by its kind (1 CPF, 2 CNPJ, 3 CEI): the
// digits of `numero` (other characters dropped). A number whose digit count
// belongs to another kind (11 CPF, 14 CNPJ, 12 CEI) changes `tipo` to it.
// The company and the flag of the callers are accepted; the format does not
// depend on them. Text that is not a registration comes back trimmed.
std::string FormatarInscrFederal(int& tipo, const std::string& numero, int codigoEmpresa = 0, bool = false);
// A state registration as stored, trimmed; "ISENTO" when blank.
std::string FormatarInscricaoEstadual(const std::string& numero);
// The menu path of an application action, for messages that send the user
// there ("Contabilidade > Configurações > Opção pelo IFRS"); the action's name
// itself when it is not one the reports name.
std::string GetMenuAction(const std::string& acao);

// A day (and branch) whose debits and credits differ.
struct TnDiferencaLcto {
  int CodigoEstab = 0;       // 0 unless the search is per branch
  TDateTime DataSaldo = 0;
  double ValorDeb = 0;       // entries with a debit account + opening debits of the day
  double ValorCred = 0;      // entries with a credit account + opening credits of the day
  double Diferenca = 0;      // ValorDeb - ValorCred
};

// The days (per branch when asked) of the company, within [dataInicial,
// dataFinal] (0 = open on that side), whose debits and credits differ, in
// date (and branch) order. An entry with both accounts counts on both sides,
// so only the days with one-sided entries (found through the account
// indexes) or with opening balances (SALDOIMPLANTADO) can
// differ; the whole day is then summed. A few bound queries, no scan of the
// company's entries.
std::vector<TnDiferencaLcto> BuscarDiferencasLcto(int codigoEmpresa, TDateTime dataInicial, TDateTime dataFinal,
                                                  bool porFilial);

// Reports the company's entry differences (all dates) on the report's
// message list: one notice (kind 1) naming the days, nothing when the books
// agree. Nothing is returned.
void VerificarDiferencasLcto(int codigoEmpresa, TnrwReport* report);

// One notice (kind 1) on the report's message list for each company of the
// interval text `empresas` (blank: every company) that has no branch, for a
// report that reads the entries by branch: it prints nothing of such a
// company, and the notice says why. One query.
void AvisarEmpresasSemFilial(const std::string& empresas, TnrwReport* report);

// An entry's side (or a zeroing entry's, or an opening balance) on an
// account the company's chart of accounts does not hold: refused as a value
// read from the database is, naming the value, the table, the row's key and
// the column ("Valor 77777 em LCTOCTB, chave (1, 17), coluna CONTACTBDEB não
// é uma conta do plano de contas da empresa: …"). A report that printed
// the rest would leave that side out of its lines and totals in silence.
// `objeto` names what the row is, for what to correct ("o orçamento").
[[noreturn]] void RecusarContaForaDoPlano(int64_t conta, const std::string& tabela, const std::string& chave,
                                          const std::string& coluna, const std::string& objeto = "o lançamento");
// The same refusal for an account of the company that a report read (in its
// sums, or as an entry's account) and its chart does not hold: the row that
// brought it is looked for and named: the entry (or zeroing entry) of key
// `chave` when one is given and holds it, else the earliest entry with it on
// either side, a zeroing entry, an opening balance, a stored sum. A few
// bound queries through the account indexes, run only on the way to the
// refusal.
[[noreturn]] void RecusarContaForaDoPlano(int codigoEmpresa, int64_t conta, int64_t chave = 0);

}  // namespace Zhsfuncoes_u
}  // namespace nrw
