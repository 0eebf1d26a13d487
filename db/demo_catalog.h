// Fixed catalogues of the demo ledger: the chart of accounts, histories,
// entry templates, cost centres, places and people. Internal to the demo
// generator (db/demo_*.cpp).
#pragma once
#include <cstdint>

namespace nrw::demo {

// Company kinds, as bits so that a template can serve several.
enum : unsigned { kCom = 1, kInd = 2, kRur = 4, kCon = 8, kAll = 15 };

struct TAccountDef {
  const char* Classif;
  const char* Descr;
  const char* DescrEn;   // English description (PLANOESPECIDIOMA, language 2)
  unsigned Charts;       // 1 general chart, 2 rural chart, 3 both
  int Nature;            // 0: the group's nature; 1 debit; -1 credit
};
extern const TAccountDef kAccounts[];
extern const int kAccountCount;

struct THistoryDef {
  int Code;
  int Group;
  const char* Descr;
};
extern const THistoryDef kHistories[];
extern const int kHistoryCount;
struct TGroupDef {
  int Code;
  const char* Descr;
};
extern const TGroupDef kHistoryGroups[];
extern const int kHistoryGroupCount;

// Account slots of a template: a classification, or one of these tokens.
//   "@BANCO"   one of the company's bank accounts
//   "@CAIXA"   the general cash account (nine times in ten) or the petty cash
//   "@CLI"     a customer's own account
//   "@FOR"     a supplier's own account
//
// No random entry turns a balance-sheet account against its nature: a side
// that lowers an account's balance (a receipt from a customer, a payment from
// a bank, a cost taken out of stock) is limited to what the account holds,
// and a token on such a side picks an account that holds something.
//
// Amounts: between MinCents and MaxCents (log-uniform), or, with MinFrac set,
// that fraction of what the lowered side holds (settlements), or of the
// balance of the accounts under Base (depreciation, investment income).
// A sale (the revenue accounts 3.1.01.*) brings its taxes and its cost of
// sales, buying stock first when there is not enough; a payroll brings its
// social charges.
struct TTemplateDef {
  const char* Debit;
  const char* Credit;
  int History;
  const char* Origin;
  int64_t MinCents, MaxCents;
  int Weight;
  unsigned Kinds;
  int Fiscal;       // 0 none, 1 fiscal entry (LCTOFISENT), 2 fiscal exit (LCTOFISSAI)
  int BatchKind;    // 1 general, 2 payroll, 3 fiscal, 4 financial
  const char* Bank; // bank statement text when a side is a bank account
  double MinFrac = 0, MaxFrac = 0;
  const char* Base = nullptr;
};
extern const TTemplateDef kTemplates[];
extern const int kTemplateCount;

struct TCostCentreDef {
  const char* Classif;
  const char* Descr;
};
extern const TCostCentreDef kCostCentres[];
extern const int kCostCentreCount;

struct TCityDef {
  const char* State;
  int Code;        // IBGE municipality code
  const char* Name;
};
extern const TCityDef kCities[];
extern const int kCityCount;

struct TStreetTypeDef {
  int Code;
  const char* Descr;
};
extern const TStreetTypeDef kStreetTypes[];
extern const int kStreetTypeCount;

struct TPersonDef {
  const char* Name;
  int Kind;        // 1 person (CPF), 2 company (CNPJ)
  int Role;        // 1 customer, 2 supplier
  bool Rural;      // member of the rural person group
};
extern const TPersonDef kPersons[];
extern const int kPersonCount;

struct TAbbrevDef {
  const char* Abbrev;
  const char* Descr;
};
extern const TAbbrevDef kAbbreviations[];
extern const int kAbbreviationCount;

}  // namespace nrw::demo
