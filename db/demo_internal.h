// The demo generator's own types, shared by its units (db/demo_*.cpp):
// random streams, dates, the prepared inserts, the chart, the companies and
// the generator class whose steps those units define. Private to db/.
#pragma once
#include "db/demo_generator.h"


#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <unordered_map>

#include "db/demo_catalog.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"

namespace nrw::demogen {

using namespace demo;

// ---- random numbers ----------------------------------------------------------

class TRandom {
public:
  explicit TRandom(uint64_t seed) : FState(seed) {}
  uint64_t Next() {
    uint64_t z = (FState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 <= result < n (n > 0); the modulo bias is irrelevant at these sizes.
  int64_t Below(int64_t n) { return n > 0 ? int64_t(Next() % uint64_t(n)) : 0; }
  int Range(int lo, int hi) { return lo + int(Below(int64_t(hi) - lo + 1)); }
  double Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
  bool Chance(double p) { return Unit() < p; }
  std::string Digits(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += char('0' + Below(10));
    return s;
  }

private:
  uint64_t FState;
};

inline uint64_t MixSeed(uint32_t seed, uint64_t stream) {
  TRandom r((uint64_t(seed) << 20) ^ (stream * 0x2545F4914F6CDD1Dull));
  r.Next();
  return r.Next();
}

// ---- dates -------------------------------------------------------------------

// Day numbers here count from 1970-01-01 (TDateTime 25569).
constexpr int64_t kUnixEpoch = 25569;

struct TDate {
  int Y = 0, M = 0, D = 0;
  int64_t Days() const { return int64_t(EncodeDate(Y, M, D)) - kUnixEpoch; }
  TDateTime Value() const { return double(Days() + kUnixEpoch); }  // day 0 = 1899-12-30
  int DayOfWeek() const { return int(((Days() % 7) + 11) % 7); }  // 0 Sunday .. 6 Saturday
  bool operator<(const TDate& o) const { return std::tie(Y, M, D) < std::tie(o.Y, o.M, o.D); }
  bool operator==(const TDate& o) const { return Y == o.Y && M == o.M && D == o.D; }
  bool operator<=(const TDate& o) const { return !(o < *this); }
};

const TDate kFimAtividade{kAtividadeEncerradaAno, kAtividadeEncerradaMes, kAtividadeEncerradaDia};

inline TDate FromDays(int64_t z) {
  TDate t;
  DecodeDate(double(z + kUnixEpoch), t.Y, t.M, t.D);
  return t;
}

inline int DaysInMonthOf(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : days[m - 1];
}

inline bool IsHoliday(const TDate& d) {
  static const int fixed[][2] = {{1, 1}, {4, 21}, {5, 1}, {9, 7}, {10, 12}, {11, 2}, {11, 15}, {12, 25}};
  for (const auto& h : fixed)
    if (d.M == h[0] && d.D == h[1]) return true;
  return false;
}

inline bool IsBusinessDay(const TDate& d) {
  int w = d.DayOfWeek();
  return w != 0 && w != 6 && !IsHoliday(d);
}

inline std::vector<TDate> BusinessDays(int year) {
  std::vector<TDate> out;
  for (int64_t z = TDate{year, 1, 1}.Days(); z <= TDate{year, 12, 31}.Days(); ++z) {
    TDate d = FromDays(z);
    if (IsBusinessDay(d)) out.push_back(d);
  }
  return out;
}

inline TDate LastBusinessDay(int y, int m) {
  TDate d{y, m, DaysInMonthOf(y, m)};
  while (!IsBusinessDay(d)) d = FromDays(d.Days() - 1);
  return d;
}

inline Variant VDate(const TDate& d) { return Variant::Date(d.Value()); }
inline Variant VDate(int y, int m, int d) { return VDate(TDate{y, m, d}); }
inline Variant VMoney(int64_t cents) { return Variant(double(cents) / 100.0); }
inline Variant VInt(int64_t v) { return Variant(static_cast<long long>(v)); }
inline Variant VText(const std::string& s) { return s.empty() ? Variant() : Variant(s); }
inline Variant VOptInt(int v) { return v ? VInt(v) : Variant(); }

inline std::string Pad(int64_t v, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(v));
  return buf;
}

inline std::string MonthRef(const TDate& d) { return Pad(d.M, 2) + "/" + std::to_string(d.Y); }

// ---- small encoders: an RTF body and a PNG logo (demo_notes.cpp) ----------------

std::string Rtf(const std::string& text);
std::string PracticesNote();
std::string LogoPng(unsigned char r, unsigned char g, unsigned char b);
std::string Utf16Le(const std::string& ascii);

// ---- inserts -------------------------------------------------------------------

// A prepared insert. On PostgreSQL rows are sent in multi-row statements
// (one round trip per batch instead of per row); call Flush before relying
// on the rows being in the table.
class TInsert {
public:
  TInsert(TnConnection& conn, const std::string& table, const std::string& columns) : FConn(conn), FTable(table), FColumnList(columns) {
    std::size_t start = 0;
    while (start < columns.size()) {
      std::size_t end = columns.find(',', start);
      if (end == std::string::npos) end = columns.size();
      std::string col = columns.substr(start, end - start);
      col.erase(0, col.find_first_not_of(' '));
      col.erase(col.find_last_not_of(' ') + 1);
      FColumns.push_back(col);
      start = end + 1;
    }
    const int columnsCount = int(FColumns.size());
    FBatch = conn.Engine() == "postgresql" ? std::max(1, std::min(200, 20000 / columnsCount)) : 1;
  }
  void operator()(const std::vector<Variant>& values) {
    if (values.size() != FColumns.size()) throw Exception("Demo: número de valores incorreto para " + FTable + ".");
    if (FBatch == 1) {
      Statement(1).Run(values);
      return;
    }
    FPending.insert(FPending.end(), values.begin(), values.end());
    if (++FRows == FBatch) Flush();
  }
  void Flush() {
    if (!FRows) return;
    Statement(FRows).Run(FPending);
    FPending.clear();
    FRows = 0;
  }

private:
  TnConnection::Statement& Statement(int rows) {
    auto& slot = FStatements[rows];
    if (!slot) {
      std::string sql = "insert into " + FTable + " (" + FColumnList + ") values ";
      int marker = 0;
      for (int r = 0; r < rows; ++r) {
        sql += r ? ", (" : "(";
        for (std::size_t c = 0; c < FColumns.size(); ++c) sql += (c ? ", :" : ":") + FColumns[c] + "_" + std::to_string(marker++);
        sql += ")";
      }
      slot = FConn.Prepare(sql);
    }
    return *slot;
  }

  TnConnection& FConn;
  std::string FTable, FColumnList;
  std::vector<std::string> FColumns;
  int FBatch = 1, FRows = 0;
  std::vector<Variant> FPending;
  std::map<int, std::unique_ptr<TnConnection::Statement>> FStatements;
};

// ---- the chart -------------------------------------------------------------------

struct TAccount {
  std::string Classif, Descr, DescrEn;
  int Code = 0;
  int Tipo = 2;      // 1 synthetic, 2 analytic
  int Natur = 1;
  int Ctrl = 2;      // 1 daily, 2 monthly, 3 none
  int Emitir = 1;    // enters the balance sheet
  unsigned Charts = 3;
  int Level = 1;
  int Group = 1;     // first digit
};

inline int LevelOf(const std::string& classif) { return int(std::count(classif.begin(), classif.end(), '.')) + 1; }

inline bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// Under a classification: the account itself or any below it.
inline bool Under(const std::string& classif, const std::string& parent) {
  return classif == parent || StartsWith(classif, parent + ".");
}

// The chart of every company, from the catalogue (demo_companies.cpp).
std::vector<TAccount> BuildChart();

// ---- companies -------------------------------------------------------------------

struct TBranch {
  int Code = 1;
  std::string Name, Nick;
  int City = 0;          // index into kCities
  int StreetType = 1;
  std::string Street, Number, District, Zip;
  int TipoInscr = 2;     // 1 CPF, 2 CNPJ, 3 CEI
  std::string Inscr, InscrEstad;
  TDate Start;
  TDate End;             // Y == 0: still active
  int Weight = 1;
};

struct TCompanyDef {
  int Code = 0;
  std::string Name;
  unsigned Kind = kCom;
  int Chart = 1;
  int64_t CapitalCents = 0;
  std::vector<TBranch> Branches;
  bool FunctionalCurrency = false;
  bool Restated = false;
  bool OneSided = false;
  bool ProfitLossRoles = true;
  bool BankStatements = false;
  bool Implanted = false;
  int NumeroDcto = 0;
  int HeaderKind = 1;
  int EntryWeight = 1;
  int Scale = 1;         // size of the business: multiplies the amounts of everything but sales
  unsigned char Colour[3] = {0, 0, 0};
  bool Logo = false;
};


// The companies asked for (demo_companies.cpp).
std::vector<TCompanyDef> CompanyDefs(int count, TRandom& rnd);

// The rural producer's opening balances (demo_companies.cpp).
const std::vector<std::pair<const char*, int64_t>>& ImplantedBalances();

// ---- the generator ---------------------------------------------------------------

// One accounting entry on its way to the database.
struct TEntry {
  TDate Date;
  int Estab = 1;
  int Deb = 0, Cred = 0;      // 0: no account on that side
  int64_t Cents = 0;
  int Hist = 0;
  std::string Compl, Doc, Origin = "LM";
  int Batch = 0;
  int User = 1;
  int Person = -1;            // index into kPersons
  int Fiscal = 0;             // 1 fiscal entry, 2 fiscal exit
  const char* BankText = nullptr;
  bool Closing = false;       // year-end closing: no management split, no budget actuals
  // Balance-control entries (BalanceControlEntries): with PastZero >= 0 the
  // amount is what the account the entry lowers holds when it is posted, plus
  // PastZero; Tag adds the amount to a tally, Undoes takes a tally's sum.
  // None of them draws from the random streams.
  int64_t PastZero = -1;
  int Tag = 0, Undoes = 0;
};

struct TMgmtPart {
  int Centre;
  int Natur;
  int64_t Cents;
};

class TGenerator {
public:
  TGenerator(TnConnection& conn, const TDemoOptions& options)
      : C(conn), O(options), R(MixSeed(options.Seed, 0)), Chart(BuildChart()) {
    for (std::size_t i = 0; i < Chart.size(); ++i) {
      ByClassif[Chart[i].Classif] = int(i);
      ByCode[Chart[i].Code] = int(i);
    }
    for (int p = 0; p < kPersonCount; ++p) {
      const char* parent = kPersons[p].Role == 1 ? "1.1.02.001" : "2.1.01.001";
      PersonAccount.push_back(Chart[ByName(std::string(parent) + "." + Pad(SeqOfPerson(p), 2))].Code);
    }
  }

  void Run();

private:
  void RuralCashWithoutProperty();

  TnConnection& C;
  TDemoOptions O;
  TRandom R;
  std::vector<TAccount> Chart;
  std::unordered_map<std::string, int> ByClassif;
  std::unordered_map<int, int> ByCode;
  std::vector<int> PersonAccount;   // account code of each person
  std::vector<int64_t> Bal;         // current company's balance per chart index, debit positive
  std::vector<TCompanyDef> Companies;
  std::map<int64_t, double> UsdRate;  // day number -> rate (weekends carry the last one)
  std::unordered_map<std::string, std::unique_ptr<TInsert>> Inserts;

  // per company state
  struct TCentre {
    int Code;
    std::string Classif;
    int Tipo;
  };
  const TCompanyDef* Co = nullptr;
  TRandom CR{0};
  int64_t LastKey = 0, LastZeroing = 0, LastFiscalIn = 0, LastFiscalOut = 0, LastBankSeq = 0, LastCardSeq = 0;
  int64_t NextDoc = 0;
  std::vector<TCentre> Centres;
  std::set<int> CostControlled;
  std::map<int, std::vector<std::pair<int, int>>> Apportionment;  // account -> (centre, percent x 100)
  std::set<int> Inactive;                                         // deactivated accounts of the company
  std::map<std::pair<int, int>, int64_t> YearNet, YearNetMoeda;           // first-year result accounts, debit positive
  std::map<std::tuple<int, int, int>, int64_t> YearNetCentre;             // (account, branch, centre)
  std::map<std::tuple<int, int, int>, int64_t> Actual;                    // (branch, account, month) for budgets
  std::map<std::tuple<int, int, int, int>, int64_t> ActualCentre;         // (branch, centre, account, month)
  std::map<int, int64_t> Tallies;                                         // balance-control entries by tag

  int ByName(const std::string& classif) const {
    auto it = ByClassif.find(classif);
    if (it == ByClassif.end()) throw Exception("Demo: conta " + classif + " não existe no plano.");
    return it->second;
  }
  int Code(const std::string& classif) const { return Chart[ByName(classif)].Code; }
  const TAccount& Account(int code) const { return Chart[ByCode.at(code)]; }
  static int SeqOfPerson(int p) {
    int seq = 0;
    for (int i = 0; i <= p; ++i)
      if (kPersons[i].Role == kPersons[p].Role) ++seq;
    return seq;
  }
  TInsert& Ins(const std::string& table, const std::string& columns) {
    auto& slot = Inserts[table];
    if (!slot) slot = std::make_unique<TInsert>(C, table, columns);
    return *slot;
  }
  bool InChart(const TAccount& a, const TCompanyDef& co) const { return (a.Charts & unsigned(co.Chart)) != 0; }
  bool Usable(int code) const { return !Inactive.count(code); }

  void GlobalTables();
  void Rates();
  void StandardCharts();
  void Statements();
  void Definitions(const std::string& keyColumn, int key, const std::string& prefix, bool company);
  void CompanyTables(const TCompanyDef& co);
  void CostCentres(const TCompanyDef& co);
  void Notes(const TCompanyDef& co);
  void Entries(const TCompanyDef& co, int64_t budget);
  void Budgets(const TCompanyDef& co);
  void Implanted(const TCompanyDef& co);
  void BalanceControlEntries(const TCompanyDef& co, std::vector<TEntry>& second);

  void EmitYear(int year, int64_t randomCount, std::vector<TEntry>& specials);
  void RandomEvent(const TDate& day, int64_t room, const std::vector<int>& templates, const std::vector<int64_t>& cumulative,
                   std::vector<TEntry>& out);
  bool TryTemplate(const TDate& day, const TTemplateDef& tp, std::vector<TEntry>& out);
  void Companions(TEntry main, std::vector<TEntry>& out);
  int ResolveSlot(const char* slot, bool debitSide, int& person);
  TEntry Describe(TEntry e, const TTemplateDef& tp);
  int PickBranch(const TDate& day);
  void Post(TEntry& e, const std::vector<TMgmtPart>* closingParts = nullptr);
  std::vector<TMgmtPart> ApportionFault(const TEntry& e, int64_t key, int side, const std::vector<TMgmtPart>& parts);
  int FaultStage = 0;     // apportionment faults written so far (0..3)
  int64_t FaultKey = 0;   // the entry of the last one
  std::vector<TMgmtPart> Apportion(int account, int64_t cents, int natur);
  void CloseYear(int year);
  bool IsResult(int code) const { int g = Account(code).Group; return g == 3 || g == 4; }
  bool IsBank(int code) const { return Under(Account(code).Classif, "1.1.01.003"); }
  int64_t& BalanceOf(int code) { return Bal[std::size_t(ByCode.at(code))]; }
  // What an account holds in the direction of its nature.
  int64_t Holds(int code) { return Account(code).Natur == 1 ? BalanceOf(code) : -BalanceOf(code); }
  // Whether posting on that side lowers a balance-sheet account.
  bool Lowers(int code, bool debitSide) const {
    const TAccount& a = Account(code);
    return a.Group <= 2 && (debitSide ? a.Natur == -1 : a.Natur == 1);
  }
  bool IsPersonAccount(int code) const {
    const std::string& c = Account(code).Classif;
    return Account(code).Level == 5 && (Under(c, "1.1.02.001") || Under(c, "2.1.01.001"));
  }
  int Activity(const TDate& d) {
    // The draw comes first, so the stream of figures is the same whatever
    // the activity's end.
    if (d.Y > kDemoFirstYear && CR.Chance(0.3) && !(Co->Code == kAtividadeEncerradaEmpresa && kFimAtividade < d)) return 2;
    return 1;
  }
  int64_t MoedaCents(const TDate& d, int64_t cents) const {
    auto it = UsdRate.upper_bound(d.Days());
    double rate = it == UsdRate.begin() ? 5.0 : std::prev(it)->second;
    return std::llround(double(cents) / rate);
  }
};

}  // namespace nrw::demogen
