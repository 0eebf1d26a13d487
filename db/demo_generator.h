// The accounting database's schema and a deterministic demo ledger.
//
// GenerateDemoDatabase builds a complete, balanced Brazilian ledger for a few
// companies over the fiscal years kDemoFirstYear and kDemoFirstYear + 1, from
// a seed alone (its own random generator: same seed, same data). Everything is
// written in one transaction with prepared statements; a SQLite target is
// built beside the target and renamed over it only when complete, and on
// PostgreSQL the tables are dropped and recreated inside the transaction, so
// a failed run never leaves a half-written database.
//
// Companies (as many as TDemoOptions::Companies asks, first ones first):
//   1  Comercial Aurora Ltda        trading company, CNPJ, head office in SP,
//                                  branches in RJ and MG (the MG branch closed
//                                  on 30/09 of the second year), cost centres,
//                                  budgets, bank and card statements,
//                                  front-and-back books, cash consolidation;
//                                  registered at the Junta Comercial (as 2).
//   2  Metalúrgica Atlântico S.A.   industry, CNPJ, head office in Maceió (AL)
//                                  with the address header, branch in PE;
//                                  IFRS adoption ("AI" entries), functional
//                                  currency US dollar (VALORLCTOMOEDA and
//                                  zeroing entries), first fiscal year restated
//                                  ("AA" entries, STATUSEXERCSOCIALCTB 4) and
//                                  the deliberate one-sided entries below.
//   3  José Batista Ferreira        rural producer registered by CPF, rural
//                                  chart, implanted opening balances
//                                  (SALDOIMPLANTADO, management ones too),
//                                  rural property of each entry (LCTOCTBQ100)
//                                  but the first three cash entries (1.1.01.001
//                                  and .002) of the second year, and a standard
//                                  history on every entry but its fourth cash
//                                  entry;
//                                  no registry: its head office, the farm
//                                  "Fazenda Boa Esperança", names the rural
//                                  cash book's terms.
//   4  Construtora Horizonte Ltda   building company whose site branch is
//                                  registered by CEI; no profit/loss accounts
//                                  configured in DEFPLANOESPEC; registered at
//                                  a Cartório, folio word "PÁGINAS"; under
//                                  Simples Nacional (company 1 under Lucro
//                                  Real, the others without a tax regime).
//   5+ Empresa Demonstração N Ltda  plain trading companies.
//
// Entries are business events: a sale brings its taxes (ICMS, PIS, COFINS or
// ISS) and its cost of sales (buying stock first when short), a payroll its
// social charges; receipts, payments, compensations and stock movements never
// exceed what the account holds, so no customer, supplier, cash, bank, stock
// or liability account ends against its nature. Expenses scale with the size
// of each business, which keeps every company profitable. The first year is
// closed (origin "EN") into 5.1.01.001 and then retained earnings or
// accumulated losses, per branch; in the functional currency by zeroing
// entries. Stored balances (SALDOCTB 'LN'), management entries, budgets and
// bank and card statements are derived from the entries as they are written.
// TDemoOptions::Entries is the exact number of LCTOCTB rows (plus the
// balance-control entries below when company 4 is made), unless it is
// smaller than the fixed entries (openings, the faults below, IFRS and
// restatement adjustments, year-end closing), which are always written.
//
// Ratio definitions (every chart): besides the liquidity, indebtedness and
// margin ratios on current balances and movements, "Giro do Ativo" (revenue
// movement over the average of total assets, balance kind 6) and "Variação do
// Patrimônio Líquido" (current minus previous equity over previous equity,
// balance kind 1), fixed rows added after the others.
//
// Audit rules (company and standard charts): 1 sets Disponível against its
// parts, 2 and 3 have equal sides, 4 is switched off (ORIGEMDADO 0), 5 has a
// line that subtracts (operation 2) and equal sides, 6 has sides that differ
// (debits against credits of Disponível).
//
// Balance control (PLANOESPEC.CTRLSALDO): company kBalanceControlCompany has,
// in the second year, its bank 1.1.01.003.01 (daily control) overdrawn by
// kBalanceControlOverdraftCents on 07/09 and by that plus
// kBalanceControlSecondDayCents on 08/09 (a weekend; back on 09/09), and its
// supplier 2.1.01.001.01 (monthly control) with a debit balance of
// kBalanceControlAdvanceCents at the end of June (an advance on 30/06, back on
// 01/07): the only balances against their group's nature. These
// kBalanceControlEntries entries come on top of TDemoOptions::Entries and
// draw nothing from the random streams.
//
// Deliberate faults, which the entry-difference checks must find and nothing
// else: company kOneSidedCompany has, on kOneSidedDate, exactly
// kOneSidedDebitOnly entries with a debit account and no credit account and
// kOneSidedCreditOnly entries with a credit account and no debit account;
// their debits and credits differ on that day. Every other entry has both
// accounts, both analytic, and balances by construction.
//
// Deliberate apportionment faults, which the check of entries against their
// management entries must find: every side on an account under cost-centre
// control is apportioned in full (its LCTOGER parts add up to the entry),
// except on company kApportionFaultCompany, from kApportionFault's day on,
// for three entries in key order: the first with a controlled debit side
// (of more than R$ 10,00) whose debit parts fall kApportionShortCents short,
// the next with a controlled credit side whose credit parts exceed it by
// kApportionOverCents, and the next with a controlled side that has no
// management entry on that side (the debit side when both are controlled).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace nrw {

class TnConnection;

struct TDemoOptions {
  int Companies = 4;        // 1..9
  int64_t Entries = 20000;  // accounting entries (LCTOCTB rows) over all companies
  uint32_t Seed = 1;
};

inline constexpr int kDemoFirstYear = 2023;   // fiscal years 2023 and 2024
// The second company's second business activity ends on this day (inside
// the second year): its entries after it carry the first activity.
inline constexpr int kAtividadeEncerradaEmpresa = 2;
inline constexpr int kAtividadeEncerradaAno = 2024, kAtividadeEncerradaMes = 10, kAtividadeEncerradaDia = 31;
// Budgets (ORCAMENTOCTB type 1 over both years, type 2 over the second,
// ORCAMENTOGER type 1) are drawn from each month's actual movement per
// branch (and centre), so every account that moves is budgeted where it
// moves. Company 1 holds these fixed cases:
//   kDemoContaSemOrcamento       an expense account booked every year with no
//                                budget at all (an actual-only account);
//   kDemoContaOrcadaSemMovimento budgeted (type 1, branch 1 only, the fixed
//                                amount kDemoOrcamentoSemMovimento in cents) in
//                                every month of the second year in which it
//                                moves in no branch: a budget without movement,
//                                and an account found in one branch alone
//                                (branch mode 3) by construction.
inline constexpr const char* kDemoContaSemOrcamento = "4.3.01.002";
inline constexpr const char* kDemoContaOrcadaSemMovimento = "4.2.02.008";
inline constexpr int64_t kDemoOrcamentoSemMovimento = 150000;
inline constexpr int kOneSidedCompany = 2;
inline constexpr int kOneSidedYear = 2023, kOneSidedMonth = 3, kOneSidedDay = 15;
inline constexpr int kOneSidedDebitOnly = 2;
inline constexpr int kOneSidedCreditOnly = 1;
inline constexpr int kBalanceControlCompany = 4;
inline constexpr int kBalanceControlEntries = 5;
inline constexpr long long kBalanceControlOverdraftCents = 5000;   // 50,00
inline constexpr long long kBalanceControlSecondDayCents = 2500;   // 25,00 more on the second day
inline constexpr long long kBalanceControlAdvanceCents = 5000;     // 50,00
inline constexpr int kApportionFaultCompany = 1;
inline constexpr int kApportionFaultYear = 2024, kApportionFaultMonth = 6, kApportionFaultDay = 3;
inline constexpr int64_t kApportionShortCents = 1000;  // R$ 10,00 short on a debit side
inline constexpr int64_t kApportionOverCents = 500;    // R$ 5,00 over on a credit side

// The SQLite application id a demo database carries ("nrwd"), so that
// `nrw demo-db` tells a file it may replace from the user's own data.
inline constexpr uint32_t kIdBancoDemo = 0x6E727764;

// Creates (or replaces) the demo database at `target`: a SQLite file path or
// a "postgresql://" URI. Raises on failure, leaving the target as it was. A
// file is built in a file of its own beside the target
// (ArquivoTemporarioAoLado, host/app/outputfile.h) and renamed over it.
void GenerateDemoDatabase(const std::string& target, const TDemoOptions& options = TDemoOptions());
// The steps of a file, for a caller that checks the destination again
// before it replaces it: the whole demo built in `arquivo` (an empty or
// absent file, left as the failure left it for the caller to tell why), in
// WAL mode and marked kIdBancoDemo; then renamed over `target` (the
// target's journals removed first). RemoveDemoFile removes such a file and
// its journals.
void GenerateDemoFile(const std::string& arquivo, const TDemoOptions& options);
void ReplaceWithDemoFile(const std::string& arquivo, const std::string& target);
void RemoveDemoFile(const std::string& arquivo) noexcept;
// Same on an open connection (empty schema expected on SQLite; on PostgreSQL
// the demo tables are dropped first). One transaction; rolled back on failure.
void GenerateDemoData(TnConnection& conn, const TDemoOptions& options = TDemoOptions());

// A stable checksum over every row of every table of the schema, each table
// read in primary-key order; numbers, dates and texts are hashed in one
// canonical form, so the same data gives the same checksum on either engine.
std::string DemoChecksum(TnConnection& conn);

// ---- the schema -----------------------------------------------------------

// The schema script (db/schema.sql, built into the library) for an engine:
// "sqlite" as written; "postgresql" with BLOB written BYTEA and without
// SQLite's WITHOUT ROWID. `part` selects
// the tables and the view (0), the indexes (1) or all of it (2).
std::string SchemaScript(const std::string& engine, int part = 2);
// Creates every table, the view, the indexes and the triggers that keep the
// stored sums (db/stored_sums.h) on an empty database.
void CreateSchema(TnConnection& conn);
// Runs one part of the schema script (0 tables and view, 1 indexes).
void RunSchemaPart(TnConnection& conn, int part);
// Table names of the schema in the order they are created.
std::vector<std::string> SchemaTables();
// Primary-key columns of a schema table (empty for an unknown table).
std::vector<std::string> SchemaPrimaryKey(const std::string& table);

// ---- helpers the generator uses, public for the tests ---------------------

// Check digits of Brazilian registrations, on digits only.
bool ValidCNPJ(const std::string& digits);
bool ValidCPF(const std::string& digits);
bool ValidCEI(const std::string& digits);
// Appends the check digits to 12 (CNPJ), 9 (CPF) or 10 (CEI) base digits.
std::string CompleteCNPJ(const std::string& base12);
std::string CompleteCPF(const std::string& base9);
std::string CompleteCEI(const std::string& base10);

}  // namespace nrw
