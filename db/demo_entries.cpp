// The demo's accounting entries: day-by-day templates and random events,
// their companions, the posting (with management parts, bank and card
// statements), the year-end closing and the balance-control entries.
#include "db/demo_internal.h"

namespace nrw::demogen {

// ---- entries ------------------------------------------------------------------------------

int TGenerator::PickBranch(const TDate& day) {
  // Two passes over the branches open on the day: the first sums their weights, the second walks
  // them again, taking each weight off the pick. With weights 5, 3 and 2 a pick of 6 passes the
  // first (6 - 5 = 1) and stops at the second. Both passes must apply the same date test, where an
  // End without a year means still open.
  int total = 0;
  for (const TBranch& b : Co->Branches)
    if (b.Start <= day && (!b.End.Y || day <= b.End)) total += b.Weight;
  int64_t pick = CR.Below(total);
  for (const TBranch& b : Co->Branches)
    if (b.Start <= day && (!b.End.Y || day <= b.End)) {
      if (pick < b.Weight) return b.Code;
      pick -= b.Weight;
    }
  return 1;
}

// A token on a side that lowers its account picks one that holds something:
// 0 when none does.
int TGenerator::ResolveSlot(const char* slot, bool debitSide, int& person) {
  // Three tokens are resolved against the current balances; anything else is taken as a literal
  // classification. `person` is written only for a customer or supplier token, so other slots
  // leave it as the caller set it.
  std::string s = slot;
  if (s == "@BANCO") {
    static const char* banks[] = {"1.1.01.003.01", "1.1.01.003.02", "1.1.01.003.03"};
    if (debitSide) {
      // Picks 0 to 4 go to the first bank, 5 to 7 to the second and the rest to the third.
      int64_t pick = CR.Below(10);
      return Code(banks[pick < 5 ? 0 : pick < 8 ? 1 : 2]);
    }
    // Money leaves the bank that holds the most; on a tie the earlier one stays, as the comparison
    // is strict.
    int best = 0;
    for (const char* b : banks)
      if (!best || Holds(Code(b)) > Holds(best)) best = Code(b);
    return Holds(best) > 0 ? best : 0;
  }
  if (s == "@CAIXA") {
    int first = Code("1.1.01.001"), second = Code("1.1.01.002");
    // The swap changes which cash account is tried first; on the credit side the other one is
    // still the fallback.
    if (CR.Chance(0.1)) std::swap(first, second);
    if (debitSide || Holds(first) > 0) return first;
    return Holds(second) > 0 ? second : 0;
  }
  if (s == "@CLI" || s == "@FOR") {
    int role = s == "@CLI" ? 1 : 2;
    // A customer account is lowered by a credit, a supplier account by a debit. On that side the
    // person must have an open balance, so nobody pays or is paid what is not owed.
    bool lowering = role == 1 ? !debitSide : debitSide;
    std::vector<int> candidates;
    for (int p = 0; p < kPersonCount; ++p)
      if (kPersons[p].Role == role && (Co->Kind != kRur || kPersons[p].Rural) && (!lowering || Holds(PersonAccount[std::size_t(p)]) > 0))
        candidates.push_back(p);
    if (candidates.empty()) return 0;
    person = candidates[std::size_t(CR.Below(int64_t(candidates.size())))];
    return PersonAccount[std::size_t(person)];
  }
  return Code(s);
}

// History complement, document and batch of an entry made from a template.
TEntry TGenerator::Describe(TEntry e, const TTemplateDef& tp) {
  e.Hist = tp.History;
  e.Origin = tp.Origin;
  // Some entries swap their template's origin for a plain "2" or "1". What follows depends on
  // BatchKind, Fiscal and Hist, so the swap does not affect the document.
  if (e.Origin == "FI" && CR.Chance(0.1)) e.Origin = "2";
  else if (e.Origin == "LM" && CR.Chance(0.05)) e.Origin = "1";
  // Months run on across the years and the last digit is the batch kind: March of the second year
  // with kind 3 gives (12 + 3) * 10 + 3 = 153. A kind above 9 would spill into the month.
  e.Batch = ((e.Date.Y - kDemoFirstYear) * 12 + e.Date.M) * 10 + tp.BatchKind;
  e.User = CR.Range(2, 4);
  e.Fiscal = tp.Fiscal;
  e.BankText = tp.Bank;
  const std::string who = e.Person >= 0 ? std::string(" - ") + kPersons[e.Person].Name : std::string();
  // Fiscal entries and those of batch kind 3 take the next number of the company's own sequence;
  // the two branches after this one draw a number instead, which may repeat.
  if (tp.BatchKind == 3 || tp.Fiscal) {
    e.Doc = Pad(++NextDoc, 6);
    e.Compl = "NF " + e.Doc + who;
  } else if (e.Hist == 11) {
    e.Doc = Pad(CR.Range(1, 999999), 6);
    e.Compl = "Dupl. " + e.Doc + who;
  } else if (e.Hist == 16) {
    e.Doc = Pad(CR.Range(1, 999999), 6);
    e.Compl = "Pgto. NF " + e.Doc + who;
  } else if (tp.BatchKind == 2 || (e.Hist >= 29 && e.Hist <= 37)) {
    e.Compl = "Ref. " + MonthRef(e.Date);
  } else if (!who.empty()) {
    // Drops the three characters of " - " and leaves the bare name.
    e.Compl = who.substr(3);
  }
  return e;
}

// One entry from a template, with its companions; false when the balances
// do not allow it now.
bool TGenerator::TryTemplate(const TDate& day, const TTemplateDef& tp, std::vector<TEntry>& out) {
  // Nothing is added to `out` until every check has passed, so a false return leaves it as it was.
  TEntry e;
  e.Date = day;
  e.Estab = PickBranch(day);
  e.Deb = ResolveSlot(tp.Debit, true, e.Person);
  e.Cred = ResolveSlot(tp.Credit, false, e.Person);
  if (!e.Deb || !e.Cred) return false;
  const bool lowDeb = Lowers(e.Deb, true), lowCred = Lowers(e.Cred, false);
  // `room` is the most the entry may move: the smaller holding among the sides it lowers.
  // INT64_MAX stands for no limit, when both sides grow.
  int64_t room = INT64_MAX;
  if (lowDeb) room = std::min(room, Holds(e.Deb));
  if (lowCred) room = std::min(room, Holds(e.Cred));
  if (room <= 0) return false;
  double fraction = tp.MinFrac + CR.Unit() * (tp.MaxFrac - tp.MinFrac);
  // The amount comes in one of three ways: a share of the balances under a base classification, a
  // share of what the lowered side holds, or a draw between two limits in cents.
  if (tp.Base) {
    int64_t basis = 0;
    for (const TAccount& a : Chart)
      if (a.Tipo == 2 && a.Natur == 1 && Under(a.Classif, tp.Base) && InChart(a, *Co)) basis += std::max<int64_t>(0, BalanceOf(a.Code));
    e.Cents = std::llround(double(basis) * fraction);
  } else if (tp.MinFrac > 0) {
    // A share of the room means nothing when neither side is lowered.
    if (room == INT64_MAX) return false;
    e.Cents = std::llround(double(room) * fraction);
  } else {
    // The draw is even on a logarithmic scale, so small amounts are more frequent than large ones:
    // between 1000 and 100000 the midpoint 0.5 gives 10000. MinCents must be above zero for the
    // division and the logarithm.
    double lo = double(tp.MinCents), hi = double(tp.MaxCents);
    e.Cents = std::llround(lo * std::exp(CR.Unit() * std::log(hi / lo)));
    // Sales keep the template's range; other amounts drawn this way grow with the company's scale.
    if (!StartsWith(Account(e.Cred).Classif, "3.1.01.")) e.Cents *= Co->Scale;
    // A payment the account cannot afford is not made smaller than half.
    if (e.Cents > room && room * 2 < e.Cents) return false;
  }
  e.Cents = std::min(e.Cents, room);
  // Entries under 1,00 are dropped, which also discards a zero base.
  if (e.Cents < 100) return false;
  // Describe has to run first, because the companions copy the document, the user and the
  // complement of the finished entry.
  out.push_back(Describe(e, tp));
  // `main` is taken by value on purpose: the argument is an element of `out`, and a push_back
  // inside Companions may move the vector's storage.
  Companions(out.back(), out);
  return true;
}

// What a sale and a payroll bring with them: the taxes on the sale, the cost
// of what was sold (stock bought first when it is short), the social charges
// of the payroll.
void TGenerator::Companions(TEntry main, std::vector<TEntry>& out) {
  // A share that truncates to zero cents makes no entry. The companion keeps the date, branch,
  // user and document of its main entry, so the whole event can be traced by one number.
  auto add = [&](int deb, int cred, int64_t cents, int hist, int batchKind, const char* origin) {
    if (cents < 1) return;
    TEntry e;
    e.Date = main.Date;
    e.Estab = main.Estab;
    e.Deb = deb;
    e.Cred = cred;
    e.Cents = cents;
    e.Hist = hist;
    e.Origin = origin;
    e.Batch = ((main.Date.Y - kDemoFirstYear) * 12 + main.Date.M) * 10 + batchKind;
    e.User = main.User;
    e.Doc = main.Doc;
    e.Compl = main.Doc.empty() ? main.Compl : "NF " + main.Doc;
    out.push_back(e);
  };
  const std::string revenue = Account(main.Cred).Classif;
  if (main.Hist == 18) {
    // Integer percentages truncate to the cent: a payroll of 100000 cents brings 20000 and 8000.
    add(Code("4.2.01.004"), Code("2.1.03.001"), main.Cents * 20 / 100, 20, 2, "FP");
    add(Code("4.2.01.005"), Code("2.1.03.002"), main.Cents * 8 / 100, 21, 2, "FP");
    return;
  }
  if (!StartsWith(revenue, "3.1.01.")) return;
  const int64_t sale = main.Cents;
  const bool goods = revenue == "3.1.01.001" || revenue == "3.1.01.002";
  if (goods) add(Code("3.2.01.001"), Code("2.1.04.001"), sale * (CR.Chance(0.7) ? 18 : 12) / 100, 6, 3, "FS");
  if (revenue == "3.1.01.003") add(Code("3.2.01.004"), Code("2.1.04.006"), sale * 5 / 100, 9, 3, "FS");
  if (revenue != "3.1.01.004") {
    // Rates in ten-thousandths, multiplied before dividing to keep the cents: a sale of 100000
    // gives 1650 here and 7600 on the next line.
    add(Code("3.2.01.002"), Code("2.1.04.002"), sale * 165 / 10000, 7, 3, "FS");
    add(Code("3.2.01.003"), Code("2.1.04.003"), sale * 760 / 10000, 8, 3, "FS");
  }
  struct TCost { const char* Revenue; const char* Cost; const char* Stock; int Min, Max; int PurchaseHist; };
  static const TCost costs[] = {{"3.1.01.001", "4.1.01.001", "1.1.04.001", 45, 55, 12},
                                {"3.1.01.002", "4.1.01.002", "1.1.04.002", 45, 55, 13},
                                {"3.1.01.003", "4.1.01.003", "1.1.04.002", 55, 65, 13},
                                {"3.1.01.004", "4.1.01.004", "1.1.04.005", 50, 60, 14}};
  // The revenue classifications in the table are distinct, so at most one row applies to a sale.
  for (const TCost& c : costs) {
    if (revenue != c.Revenue) continue;
    const int64_t cost = sale * CR.Range(c.Min, c.Max) / 100;
    int stock = Code(c.Stock);
    // The rural producer sells from its herd when the farming supplies run short.
    if (Co->Kind == kRur && Holds(stock) < cost && Holds(Code("1.1.04.004")) >= cost) stock = Code("1.1.04.004");
    // Read after the possible switch to the other stock account, so the shortage is measured on
    // the account that will be credited.
    const int64_t held = Holds(stock);
    if (held < cost) {
      int person = -1;
      int supplier = ResolveSlot("@FOR", false, person);
      // Covers the shortage and leaves one to three times the cost in stock. With a cost of 500,
      // 200 held and a draw of 0.5, it buys 300 + 1000 = 1300, and 1000 remain once the cost is
      // taken out.
      int64_t buy = cost - held + std::llround(double(cost) * (1.0 + 2.0 * CR.Unit()));
      TEntry p;
      p.Date = main.Date;
      p.Estab = main.Estab;
      p.Deb = stock;
      p.Cred = supplier;
      p.Cents = buy;
      p.Person = person;
      // Describe does not read the slots or the amount limits of a template, so these stay null or
      // zero.
      TTemplateDef purchase{nullptr, nullptr, c.PurchaseHist, "FS", 0, 0, 0, kAll, 1, 3, nullptr};
      // The purchase goes in before the cost entry. Entries are posted in the order of `out`, so
      // the other way round the stock would go below zero.
      out.push_back(Describe(p, purchase));
    }
    add(Code(c.Cost), stock, cost, 17, 1, "LM");
  }
}

// One business event: an entry and its companions, fitting in `room` entries.
void TGenerator::RandomEvent(const TDate& day, int64_t room, const std::vector<int>& templates,
                             const std::vector<int64_t>& cumulative, std::vector<TEntry>& out) {
  for (int attempt = 0; attempt < 60; ++attempt) {
    // `templates` and `cumulative` run in parallel, and `cumulative` must not be empty, or back()
    // is undefined.
    int64_t pick = CR.Below(cumulative.back());
    // upper_bound finds the first running total above the pick. Weights 5, 3 and 2 give totals 5,
    // 8 and 10, so a pick of 4 selects the first template and a pick of 5 the second.
    std::size_t t = std::size_t(std::upper_bound(cumulative.begin(), cumulative.end(), pick) - cumulative.begin());
    // An earlier attempt may have succeeded but been too long for the room; its entries must go
    // before the next try.
    out.clear();
    if (TryTemplate(day, kTemplates[templates[t]], out) && int64_t(out.size()) <= room) return;
  }
  // Nothing fits (the last entries of a year, or no balance to move): a cash
  // sale alone always does.
  static const std::map<unsigned, const char*> revenue = {
      {kCom, "3.1.01.001"}, {kInd, "3.1.01.002"}, {kRur, "3.1.01.004"}, {kCon, "3.1.01.003"}};
  // at() throws for a company kind that is not in the map, so a new kind needs a row there.
  TTemplateDef cash{"1.1.01.003.01", revenue.at(Co->Kind), 1, "FS", 100000, 5000000, 1, kAll, 0, 3, "DEPOSITO"};
  TEntry e;
  e.Date = day;
  e.Estab = PickBranch(day);
  e.Deb = Code(cash.Debit);
  e.Cred = Code(cash.Credit);
  // The same logarithmic draw as in TryTemplate, from 100000 to 5000000 cents, matching the limits
  // in the template above.
  e.Cents = std::llround(1e5 * std::exp(CR.Unit() * std::log(50.0)));
  out.clear();
  out.push_back(Describe(e, cash));
}

// Writes one entry with all its dependent rows and moves the running balances in the same step.
// Later amounts are drawn from those balances, so entries must be posted in the order in which
// they are meant to take effect.
void TGenerator::Post(TEntry& e, const std::vector<TMgmtPart>* closingParts) {
  const bool balanceControl = e.PastZero >= 0 || e.Tag || e.Undoes;
  // The amount is fixed only now, when the balance before the entry is known: a holding of 120000
  // with PastZero 5000 moves 125000 and leaves the account 5000 beyond zero. The credit side is
  // used if it is lowered, otherwise the debit side.
  if (e.PastZero >= 0) e.Cents = Holds(Lowers(e.Cred, false) ? e.Cred : e.Deb) + e.PastZero;
  // Takes back the sum of all entries posted under that tag, so they must have been posted before.
  if (e.Undoes) e.Cents = Tallies[e.Undoes];
  // Comes after the PastZero step, so the tally receives the final amount.
  if (e.Tag) Tallies[e.Tag] += e.Cents;
  // Keys have no gaps within a company; Entries relies on this to read LastKey as the number of
  // entries posted so far.
  const int64_t key = ++LastKey;
  const bool firstYear = e.Date.Y == kDemoFirstYear;
  // Zero-based month over the whole span: January of the first year is 0, December of the second
  // is 23.
  const int month = (e.Date.Y - kDemoFirstYear) * 12 + e.Date.M - 1;
  const bool moeda = Co->FunctionalCurrency;
  // Closing entries carry zero in the functional currency, because CloseYear writes that closing
  // to a table of its own.
  const int64_t moedaCents = moeda && !e.Closing ? MoedaCents(e.Date, e.Cents) : 0;
  const TDate cutoff{kDemoFirstYear + 1, 11, 1};
  // Bank and person accounts count as reconciled before November of the second year and as pending
  // from then on; a missing side has no flag at all.
  auto concil = [&](int acct) -> Variant {
    if (!acct) return Variant();
    return (IsBank(acct) || IsPersonAccount(acct)) && e.Date < cutoff ? "1" : "0";
  };
  bool result = (e.Deb && IsResult(e.Deb)) || (e.Cred && IsResult(e.Cred));
  // Ordinary entries fall between 08:00 and 17:00; balance-control entries get noon without using
  // up a draw. Divided by 1440 below, the minutes become a fraction of a day, so noon is 0.5.
  double minutes = balanceControl ? 12.0 * 60 : double(8 * 60 + CR.Range(0, 9 * 60));
  static const std::string lctoColumns =
      "CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, DATAHORALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB, "
      "VALORLCTOMOEDA, CODIGOHISTCTB, COMPLHIST, NUMERODCTO, CODIGOLOTECTB, CODIGOORIGLCTOCTB, CODIGOUSUARIO, LCTOCONCILDEB, "
      "LCTOCONCILCRED, CODIGOATIVDIF";
  Ins("LCTOCTB", lctoColumns)({VInt(Co->Code), VInt(key), VInt(e.Estab), VDate(e.Date), Variant::Date(e.Date.Value() + minutes / 1440.0),
                               VOptInt(e.Deb), VOptInt(e.Cred), VMoney(e.Cents), moeda ? VMoney(moedaCents) : Variant(),
                               VOptInt(e.Hist), VText(e.Compl), Co->NumeroDcto ? VText(e.Doc) : Variant(), VInt(e.Batch), e.Origin,
                               VInt(e.User), concil(e.Deb), concil(e.Cred), result && !e.Closing ? VInt(Activity(e.Date)) : Variant()});

  // Running balances, first-year results and budget actuals.
  for (int side = 0; side < 2; ++side) {
    int acct = side == 0 ? e.Deb : e.Cred;
    if (!acct) continue;
    // Balances are debit-positive: a debit adds and a credit subtracts, whatever the nature of the
    // account.
    BalanceOf(acct) += side == 0 ? e.Cents : -e.Cents;
    int64_t signedCents = side == 0 ? e.Cents : -e.Cents;
    // Closing entries stay out of these totals; otherwise they would cancel the very results being
    // closed and the actuals compared with the budget.
    if (IsResult(acct) && !e.Closing) {
      if (firstYear) {
        YearNet[{acct, e.Estab}] += signedCents;
        YearNetMoeda[{acct, e.Estab}] += side == 0 ? moedaCents : -moedaCents;
      }
      Actual[{e.Estab, acct, month}] += signedCents;
    }
  }

  // Management entries: each side on an account under cost-centre control
  // is apportioned to analytic centres; the parts add up to the entry.
  auto& ger = Ins("LCTOGER",
                  "CODIGOEMPRESA, CHAVELCTOCTB, SEQLCTOGER, DATALCTOCTB, CODIGOCENTROCUSTO, CONTACTB, NATURLCTOCTB, VALORLCTOGER, "
                  "VALORLCTOGERMOEDA");
  // Numbering continues from the debit side to the credit side, as both share one entry key.
  int seq = 0;
  for (int side = 0; side < 2; ++side) {
    int acct = side == 0 ? e.Deb : e.Cred;
    if (!acct || !CostControlled.count(acct)) continue;
    // A closing entry brings its own parts, which undo what each centre accumulated; other entries
    // are apportioned here.
    std::vector<TMgmtPart> parts = closingParts ? *closingParts : Apportion(acct, e.Cents, side == 0 ? 1 : -1);
    // The parts written: those apportioned, but for the deliberate faults
    // (the budgets below follow the parts apportioned either way).
    const std::vector<TMgmtPart> written = ApportionFault(e, key, side, parts);
    int64_t moedaLeft = moedaCents;
    for (std::size_t i = 0; i < written.size(); ++i) {
      const TMgmtPart& p = written[i];
      // The last part takes the remainder, so the parts add up exactly: 100 over three equal parts
      // gives 33, 33 and 34. The zero test avoids a division by zero.
      int64_t pm = i + 1 == written.size() ? moedaLeft : (e.Cents ? moedaCents * p.Cents / e.Cents : 0);
      moedaLeft -= pm;
      ger({VInt(Co->Code), VInt(key), VInt(++seq), VDate(e.Date), VInt(p.Centre), VInt(acct), VInt(p.Natur), VMoney(p.Cents),
           moeda ? VMoney(pm) : Variant()});
    }
    if (!e.Closing)
      for (const TMgmtPart& p : parts) {
        int64_t s = p.Natur == 1 ? p.Cents : -p.Cents;
        if (firstYear && IsResult(acct)) YearNetCentre[{acct, e.Estab, p.Centre}] += s;
        ActualCentre[{e.Estab, p.Centre, acct, month}] += s;
      }
  }

  // Incoming and outgoing documents have separate tables and key sequences. The person code is the
  // index plus one, since indexes start at zero.
  if (e.Fiscal && e.Person >= 0) {
    bool in = e.Fiscal == 1;
    Ins(in ? "LCTOFISENT" : "LCTOFISSAI", "CODIGOEMPRESA, CHAVELCTOFIS, CODIGOESTAB, CODIGOPESSOA, DATALCTOFIS, NUMERONF, VALORCONTABIL")(
        {VInt(Co->Code), VInt(in ? ++LastFiscalIn : ++LastFiscalOut), VInt(e.Estab), VInt(e.Person + 1), VDate(e.Date), VText(e.Doc),
         VMoney(e.Cents)});
  }
  if (Co->Kind == kRur) Ins("LCTOCTBQ100", "CODIGOEMPRESA, CHAVELCTOCTB, CODIGOIMOVEL")({VInt(Co->Code), VInt(key), VInt(CR.Chance(0.8) ? 1 : 2)});

  if (Co->BankStatements) {
    const int card = Code("2.1.06.004");
    // Each side is looked at on its own, so a transfer between two banks yields a statement line
    // for both, with opposite signs.
    for (int side = 0; side < 2; ++side) {
      int acct = side == 0 ? e.Deb : e.Cred;
      if (!acct) continue;
      Variant reconciled = e.Date < cutoff ? "1" : "0";
      if (IsBank(acct)) {
        Ins("CONCBANCLCTO",
            "CODIGOEMPRESA, CODIGOESTAB, CONTACTB, SEQLCTOBANC, DATALCTOBANC, NUMERODCTO, NATURLCTO, VALORLCTO, DESCRBANCO, CONCILLCTOCTB")(
            {VInt(Co->Code), VInt(e.Estab), VInt(acct), VInt(++LastBankSeq), VDate(e.Date), VText(e.Doc), VInt(side == 0 ? 1 : -1),
             VMoney(e.Cents), e.BankText ? e.BankText : "LANCAMENTO", reconciled});
      } else if (acct == card) {
        Ins("OPENFINANCECONCCARTAOLCTO",
            "CODIGOEMPRESA, CODIGOESTAB, CONTACTB, SEQLCTOCARTAO, DATALCTO, NUMERODCTO, NATURLCTO, VALORLCTO, DESCRBANCO, CONCILLCTOCTB")(
            {VInt(Co->Code), VInt(e.Estab), VInt(acct), VInt(++LastCardSeq), VDate(e.Date), VText(e.Doc), VInt(side == 0 ? 1 : -1),
             VMoney(e.Cents), side == 0 ? "PAGAMENTO FATURA" : "COMPRA CARTAO CORPORATIVO", reconciled});
      }
    }
  }
}

void TGenerator::EmitYear(int year, int64_t randomCount, std::vector<TEntry>& specials) {
  // Merges the fixed entries with random ones day by day. The templates are filtered once per year
  // by company kind and by whether their accounts are in the chart and usable.
  std::vector<int> templates;
  std::vector<int64_t> cumulative;
  int64_t total = 0;
  for (int t = 0; t < kTemplateCount; ++t) {
    const TTemplateDef& tp = kTemplates[t];
    if (!(tp.Kinds & Co->Kind)) continue;
    bool ok = true;
    // Tokens starting with '@' are skipped here, as their account is chosen for each entry in
    // ResolveSlot.
    for (const char* slot : {tp.Debit, tp.Credit})
      if (slot[0] != '@' && (!InChart(Chart[ByName(slot)], *Co) || !Usable(Code(slot)))) ok = false;
    if (!ok) continue;
    templates.push_back(t);
    total += tp.Weight;
    cumulative.push_back(total);
  }
  // The sort must be stable so that entries of one date keep the order in which they were added.
  std::stable_sort(specials.begin(), specials.end(), [](const TEntry& a, const TEntry& b) { return a.Date < b.Date; });
  std::size_t next = 0;
  const std::vector<TDate> days = BusinessDays(year);
  const int64_t n = int64_t(days.size());
  int64_t emitted = 0;
  std::vector<TEntry> event;
  for (int64_t i = 0; i < n; ++i) {
    // Fixed entries dated up to this day go first. One dated on a weekend is therefore posted on
    // the next business day, before any random entry of that day, and still finds the balances of
    // the Friday.
    const TDate& day = days[std::size_t(i)];
    while (next < specials.size() && specials[next].Date <= day) Post(specials[next++]);
    // Spread evenly: by the end of day i, (i + 1) / n of the year's entries.
    const int64_t target = (i + 1) * randomCount / n;
    while (emitted < target) {
      // An event may run past the day's target, but the remaining room keeps it within the year's
      // count.
      RandomEvent(day, randomCount - emitted, templates, cumulative, event);
      // The whole event is posted before the next one is drawn, since TryTemplate decides on
      // current balances.
      for (TEntry& e : event) Post(e);
      emitted += int64_t(event.size());
    }
  }
  while (next < specials.size()) Post(specials[next++]);
}

// Year-end closing: every result account of every branch is closed against
// the result account (5.1.01.001), whose balance then goes to retained
// earnings or accumulated losses; in the functional currency the same is
// written as zeroing entries.
void TGenerator::CloseYear(int year) {
  // Works from the totals gathered by Post. Closing entries do not change YearNet or
  // YearNetCentre, which is what allows posting while the loops walk these maps.
  const TDate day{year, 12, 31};
  const int result = Code("5.1.01.001"), profit = Code("2.3.03.001"), loss = Code("2.3.03.002");
  std::map<int, int64_t> branchResult;
  for (const auto& [key, net] : YearNet) {
    if (!net) continue;
    const auto [acct, estab] = key;
    TEntry e;
    e.Date = day;
    e.Estab = estab;
    e.Closing = true;
    e.Cents = net > 0 ? net : -net;
    // A debit net is closed with a credit to the account, a credit net with a debit: a net of 500
    // debits the result account and credits the expense by 500.
    e.Deb = net > 0 ? result : acct;
    e.Cred = net > 0 ? acct : result;
    e.Hist = 72;
    e.Origin = "EN";
    e.Batch = 900;
    e.Compl = "Exercício " + std::to_string(year);
    branchResult[estab] += net;  // debit-positive: a positive sum is a loss
    // Each centre's net is turned to the opposite nature, so the account returns to zero centre by
    // centre and not just in total.
    std::vector<TMgmtPart> parts;
    if (CostControlled.count(acct))
      for (const auto& [ckey, cnet] : YearNetCentre)
        if (std::get<0>(ckey) == acct && std::get<1>(ckey) == estab && cnet)
          parts.push_back({std::get<2>(ckey), cnet > 0 ? -1 : 1, cnet > 0 ? cnet : -cnet});
    Post(e, &parts);
  }
  // After the first loop the result account holds each branch's sum; this second step empties it,
  // and a branch that breaks even needs no entry.
  for (const auto& [estab, net] : branchResult) {
    if (!net) continue;
    TEntry e;
    e.Date = day;
    e.Estab = estab;
    e.Closing = true;
    e.Cents = net > 0 ? net : -net;
    e.Deb = net > 0 ? loss : result;
    e.Cred = net > 0 ? result : profit;
    e.Hist = 73;
    e.Origin = "EN";
    e.Batch = 900;
    e.Compl = "Exercício " + std::to_string(year);
    Post(e);
  }
  if (!Co->FunctionalCurrency) return;
  auto& zer = Ins("ZERAMENTOCTBMOEDA",
                  "CODIGOEMPRESA, CHAVEZERAMENTO, CODIGOESTAB, DATAZERAMENTO, CONTACTBDEB, CONTACTBCRED, VALORZERAMENTO, CODIGOHISTCTB, "
                  "COMPLHIST, CODIGOORIGLCTOCTB");
  // The functional-currency nets are summed separately, because they come from amounts converted
  // entry by entry and cannot be derived from the closing entries above.
  std::map<int, int64_t> branchMoeda;
  for (const auto& [key, net] : YearNetMoeda) {
    if (!net) continue;
    const auto [acct, estab] = key;
    branchMoeda[estab] += net;
    zer({VInt(Co->Code), VInt(++LastZeroing), VInt(estab), VDate(day), VInt(net > 0 ? result : acct), VInt(net > 0 ? acct : result),
         VMoney(net > 0 ? net : -net), VInt(72), "Exercício " + std::to_string(year) + " - moeda funcional", "EN"});
  }
  for (const auto& [estab, net] : branchMoeda) {
    if (!net) continue;
    zer({VInt(Co->Code), VInt(++LastZeroing), VInt(estab), VDate(day), VInt(net > 0 ? loss : result), VInt(net > 0 ? result : profit),
         VMoney(net > 0 ? net : -net), VInt(73), "Exercício " + std::to_string(year) + " - moeda funcional", "EN"});
  }
}

void TGenerator::Entries(const TCompanyDef& co, int64_t budget) {
  const int y1 = kDemoFirstYear;
  // Keys, sequences, totals and balances start afresh for each company, so nothing carries over
  // from the one generated before.
  LastKey = LastZeroing = LastFiscalIn = LastFiscalOut = LastBankSeq = LastCardSeq = NextDoc = 0;
  FaultStage = 0;
  FaultKey = 0;
  YearNet.clear();
  YearNetMoeda.clear();
  YearNetCentre.clear();
  Actual.clear();
  ActualCentre.clear();
  Bal.assign(Chart.size(), 0);
  if (co.Implanted)
    for (const auto& [classif, cents] : ImplantedBalances()) BalanceOf(Code(classif)) += cents;

  // A null classification leaves that side at 0, which Post skips when moving balances. The branch
  // is filled in later for the whole list.
  auto special = [&](TDate d, const char* deb, const char* cred, int64_t cents, int hist, const char* origin, int batch,
                     const std::string& compl_) {
    TEntry e;
    e.Date = d;
    e.Deb = deb ? Code(deb) : 0;
    e.Cred = cred ? Code(cred) : 0;
    e.Cents = cents;
    e.Hist = hist;
    e.Origin = origin;
    e.Batch = batch;
    e.Compl = compl_;
    return e;
  };
  std::vector<TEntry> first, second;
  const TDate opening{y1, 1, 2};
  if (co.Implanted) {
    first.push_back(special({y1, 1, 3}, "1.1.01.003.01", "2.1.05.001", 20000000, 54, "FI", 14, "Custeio agrícola - safra " + std::to_string(y1)));
  } else {
    // Opening entries scale with the capital: 1000000 cents bring 200000 in vehicles, 50000 in
    // furniture and 250000 in stock. They also give the first random entries something to draw on.
    first.push_back(special(opening, "1.1.01.003.01", "2.3.01.001", co.CapitalCents, 70, "LM", 903, "Capital social integralizado"));
    first.push_back(special(opening, "1.2.03.004", "2.3.01.001", co.CapitalCents / 5, 71, "LM", 903, "Veículos da frota"));
    first.push_back(special(opening, "1.2.03.005", "2.3.03.001", co.CapitalCents / 20, 71, "LM", 903, "Móveis e utensílios"));
    first.push_back(special(opening, co.Kind == kCom ? "1.1.04.001" : "1.1.04.002", "2.3.03.001", co.CapitalCents / 4, 71, "LM", 903,
                            "Estoque inicial"));
  }
  if (co.OneSided) {
    const TDate d{kOneSidedYear, kOneSidedMonth, kOneSidedDay};
    const int batch = ((d.Y - y1) * 12 + d.M) * 10 + 1;
    first.push_back(special(d, "1.1.03.001", nullptr, 150000, 76, "LM", batch, "Adiantamento sem contrapartida"));
    first.push_back(special(d, "1.1.03.002", nullptr, 32000, 76, "LM", batch, "Adiantamento sem contrapartida"));
    first.push_back(special(d, nullptr, "2.1.06.001", 275000, 76, "LM", batch, "Aluguel provisionado sem contrapartida"));
  }
  // One adjustment for each of the 24 months, on its last business day, from 1.850,00 up to under
  // 2.050,00.
  if (co.FunctionalCurrency)
    for (int y = y1; y <= y1 + 1; ++y)
      for (int m = 1; m <= 12; ++m)
        (y == y1 ? first : second)
            .push_back(special(LastBusinessDay(y, m), "4.2.02.007", "1.2.03.009", 185000 + CR.Below(20000), 75, "AI", 901,
                               "Ajuste IFRS " + Pad(m, 2) + "/" + std::to_string(y)));
  if (co.Restated) {
    const TDate d{y1, 12, 20};
    first.push_back(special(d, "4.1.01.002", "1.1.04.002", 1234567, 74, "AA", 902, "Reelaboração - ajuste de estoques"));
    first.push_back(special(d, "4.2.04.001", "2.1.04.005", 456789, 74, "AA", 902, "Reelaboração - CSLL complementar"));
    first.push_back(special(d, "1.2.03.009", "4.2.02.007", 9876, 74, "AA", 902, "Reelaboração - estorno de depreciação"));
  }
  if (!co.Implanted) {
    // The second year moves equity: a capital increase, the legal reserve,
    // proposed dividends and a transfer between the profit and loss accounts.
    const int y2 = y1 + 1;
    const int batch = 904;
    second.push_back(special({y2, 3, 15}, "1.1.01.003.01", "2.3.01.001", co.CapitalCents / 10, 70, "LM", batch, "Aumento de capital"));
    second.push_back(special({y2, 4, 30}, "2.3.03.001", "2.3.02.001", co.CapitalCents / 100, 73, "LM", batch, "Constituição da reserva legal"));
    second.push_back(special({y2, 4, 30}, "2.3.03.001", "2.1.06.003", co.CapitalCents / 50, 73, "LM", batch, "Dividendos propostos"));
    second.push_back(special({y2, 5, 31}, "2.3.03.002", "2.3.03.001", co.CapitalCents / 200, 73, "LM", batch,
                             "Transferência entre lucros e prejuízos acumulados"));
  }
  for (TEntry& e : first) e.Estab = 1;
  for (TEntry& e : second) e.Estab = 1;

  // The fixed entries count towards the first half: a budget of 1000 with 4 of them leaves 496
  // random ones. The floor of zero covers budgets smaller than the fixed list.
  const int64_t firstRandom = std::max<int64_t>(0, budget / 2 - int64_t(first.size()));
  EmitYear(y1, firstRandom, first);
  CloseYear(y1);
  // LastKey must be read after CloseYear, as it includes the closing entries. If 530 of 1000 are
  // posted and 4 are fixed for the second year, 466 random ones remain.
  const int64_t secondRandom = std::max<int64_t>(0, budget - LastKey - int64_t(second.size()));
  // Added after the count: the random entries stay as they were.
  BalanceControlEntries(co, second);
  EmitYear(y1 + 1, secondRandom, second);
}

// ---- balance-control entries ---------------------------------------------------
//
// Company kBalanceControlCompany, second year: its first bank (daily balance
// control) is overdrawn by 50,00 on Saturday 07/09 and by 75,00 on Sunday
// 08/09 by transfers to its second bank, given back on Monday 09/09; its
// first supplier (monthly control) ends June with a debit balance of 50,00,
// an advance paid on Sunday 30/06 through the short-term loan and returned
// on Monday 01/07. Weekend dates carry no other entry, so those balances are
// exact; every account is back where it was afterwards.
void TGenerator::BalanceControlEntries(const TCompanyDef& co, std::vector<TEntry>& second) {
  if (co.Code != kBalanceControlCompany) return;
  const int y2 = kDemoFirstYear + 1;
  // Amounts are left out here: Post works them out for entries with PastZero or Undoes, and the
  // remaining one is set below.
  auto entry = [&](TDate d, const char* deb, const char* cred, const char* compl_) {
    TEntry e;
    e.Date = d;
    e.Deb = Code(deb);
    e.Cred = Code(cred);
    e.Hist = 76;
    e.Batch = ((d.Y - kDemoFirstYear) * 12 + d.M) * 10 + 4;
    e.Compl = compl_;
    e.Estab = 1;
    return e;
  };
  const char* bank = "1.1.01.003.01";
  const char* other = "1.1.01.003.02";
  const char* supplier = "2.1.01.001.01";
  const char* loan = "2.1.05.001";
  TEntry t = entry({y2, 9, 7}, other, bank, "Transferência entre contas bancárias");
  t.PastZero = kBalanceControlOverdraftCents;
  // Saturday and Sunday share tag 1, so their amounts add up in one tally.
  t.Tag = 1;
  second.push_back(t);
  t = entry({y2, 9, 8}, other, bank, "Transferência entre contas bancárias");
  // A plain amount on top of Saturday's overdraft; no other entry comes between the two.
  t.Cents = kBalanceControlSecondDayCents;
  t.Tag = 1;
  second.push_back(t);
  t = entry({y2, 9, 9}, bank, other, "Devolução da transferência entre contas bancárias");
  // One entry returns both transfers, whatever Saturday's amount turned out to be.
  t.Undoes = 1;
  second.push_back(t);
  // Added after the September entries although it is dated earlier; the sort in EmitYear puts it
  // in its place.
  t = entry({y2, 6, 30}, supplier, loan, "Adiantamento a fornecedor antes da nota fiscal");
  // The credit raises the loan, so Post measures the holding on the debit side, the supplier.
  t.PastZero = kBalanceControlAdvanceCents;
  t.Tag = 2;
  second.push_back(t);
  t = entry({y2, 7, 1}, loan, supplier, "Devolução do adiantamento a fornecedor");
  t.Undoes = 2;
  second.push_back(t);
}

}  // namespace nrw::demogen
