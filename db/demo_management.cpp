// The demo's cost centres and the split of entries into management parts,
// with the deliberate apportionment faults.
#include "db/demo_internal.h"

namespace nrw::demogen {

void TGenerator::CostCentres(const TCompanyDef& co) {
  Centres.clear();
  CostControlled.clear();
  Apportionment.clear();
  auto& cc = Ins("CENTROCUSTO", "CODIGOEMPRESA, CODIGOCENTROCUSTO, CLASSIFCENTROCUSTO, DESCRCENTROCUSTO, TIPOCENTROCUSTO, NATUREZA");
  for (int i = 0; i < kCostCentreCount; ++i) {
    std::string classif = kCostCentres[i].Classif;
    bool synthetic = i + 1 < kCostCentreCount && StartsWith(kCostCentres[i + 1].Classif, classif + ".");
    int natureza = classif[0] == '2' ? -1 : 1;
    Centres.push_back({i + 1, classif, synthetic ? 1 : 2});
    cc({VInt(co.Code), VInt(i + 1), classif, kCostCentres[i].Descr, VInt(synthetic ? 1 : 2), VInt(natureza)});
  }
  Ins("CFGCENTROCUSTO",
      "CODIGOEMPRESA, NATURGRUPO1, NATURGRUPO2, NATURGRUPO3, NATURGRUPO4, NATURGRUPO5, NATURGRUPO6, NATURGRUPO7, NATURGRUPO8, "
      "NATURGRUPO9")({VInt(co.Code), VInt(1), VInt(-1), VInt(1), Variant(), Variant(), Variant(), Variant(), Variant(), Variant()});
  // Result accounts are managed by cost centre; the rural producer also
  // allocates its machinery.
  auto& cencus = Ins("PLESPECCENCUS", "CODIGOEMPRESA, CONTACTB");
  for (const TAccount& a : Chart)
    if (InChart(a, co) && Usable(a.Code) && a.Tipo == 2 && (a.Group == 3 || a.Group == 4 || (co.Kind == kRur && a.Classif == "1.2.03.003"))) {
      CostControlled.insert(a.Code);
      cencus({VInt(co.Code), VInt(a.Code)});
    }
  // Company 2 also lists two synthetic accounts: its management trial balance
  // by cost centre keeps to the chart under them.
  if (co.Code == 2)
    for (const char* classif : {"3.1", "4.2"})
      if (InChart(Chart[ByName(classif)], co)) cencus({VInt(co.Code), VInt(Code(classif))});
  auto centre = [&](const char* classif) {
    for (const TCentre& c : Centres)
      if (c.Classif == classif) return c.Code;
    throw Exception("Demo: centro de custo inexistente.");
  };
  auto& rateio = Ins("TABELARATEIO", "CODIGOEMPRESA, CONTACTB, CODIGOCENTROCUSTO, PERCRATEIO");
  const std::vector<std::pair<const char*, std::vector<std::pair<const char*, int>>>> tables = {
      {"4.2.02.001", {{"1.01.001", 2000}, {"1.02.001", 1500}, {"2.01.001", 3500}, {"3.02.001", 3000}}},
      {"4.2.02.002", {{"1.02.003", 1500}, {"2.01.001", 1000}, {"3.01.001", 5500}, {"3.01.002", 2000}}},
      {"4.2.02.004", {{"1.02.003", 4000}, {"2.01.001", 3000}, {"2.01.002", 3000}}},
      {"4.2.02.006", {{"1.02.001", 10000}}},
  };
  for (const auto& [classif, parts] : tables) {
    int acct = Code(classif);
    for (const auto& [cc2, pct] : parts) {
      Apportionment[acct].push_back({centre(cc2), pct});
      rateio({VInt(co.Code), VInt(acct), VInt(centre(cc2)), Variant(pct / 100.0)});
    }
  }
}

std::vector<TMgmtPart> TGenerator::Apportion(int account, int64_t cents, int natur) {
  std::vector<TMgmtPart> parts;
  auto table = Apportionment.find(account);
  if (table != Apportionment.end()) {
    int64_t left = cents;
    for (std::size_t i = 0; i < table->second.size(); ++i) {
      int64_t v = i + 1 == table->second.size() ? left : cents * table->second[i].second / 10000;
      left -= v;
      if (v) parts.push_back({table->second[i].first, natur, v});
    }
    return parts;
  }
  const std::string& classif = Account(account).Classif;
  std::string area = "1";
  if (classif[0] == '3' || Under(classif, "4.2.03")) area = "2";
  else if (Under(classif, "4.1") || Under(classif, "1.2.03")) area = "3";
  else if (Under(classif, "4.2.01")) area = "";
  else if (Under(classif, "4.3")) area = "1.01.002";
  if (CR.Chance(0.05)) area = "10";
  std::vector<int> pool;
  for (const TCentre& c : Centres)
    if (c.Tipo == 2 && (area.empty() || Under(c.Classif, area))) pool.push_back(c.Code);
  int first = pool[std::size_t(CR.Below(int64_t(pool.size())))];
  if (pool.size() > 1 && CR.Chance(0.3)) {
    int second = first;
    while (second == first) second = pool[std::size_t(CR.Below(int64_t(pool.size())))];
    int64_t share = cents * CR.Range(20, 80) / 100;
    if (share > 0 && share < cents) {
      parts.push_back({first, natur, share});
      parts.push_back({second, natur, cents - share});
      return parts;
    }
  }
  parts.push_back({first, natur, cents});
  return parts;
}

// ---- deliberate apportionment faults (db/demo_generator.h, kApportionFault*) ----
// On company kApportionFaultCompany, from kApportionFault's day on, three
// entries in key order: the first with a cost-controlled debit side of more
// than R$ 10,00 gets its largest debit part kApportionShortCents short, the
// next with a controlled credit side its first credit part
// kApportionOverCents over, and the next with a controlled side no part on
// that side (the debit side when both are controlled). Fixed choices, no
// draw: everything else the generator makes stays as it was.
std::vector<TMgmtPart> TGenerator::ApportionFault(const TEntry& e, int64_t key, int side, const std::vector<TMgmtPart>& parts) {
  const TDate from{kApportionFaultYear, kApportionFaultMonth, kApportionFaultDay};
  if (Co->Code != kApportionFaultCompany || e.Closing || e.Date < from || FaultStage > 2 || key == FaultKey || parts.empty())
    return parts;
  std::vector<TMgmtPart> out = parts;
  if (FaultStage == 0) {
    if (side != 0) return parts;
    auto largest = std::max_element(out.begin(), out.end(), [](const TMgmtPart& a, const TMgmtPart& b) { return a.Cents < b.Cents; });
    if (largest->Cents <= kApportionShortCents) return parts;
    largest->Cents -= kApportionShortCents;
  } else if (FaultStage == 1) {
    if (side != 1) return parts;
    out.front().Cents += kApportionOverCents;
  } else {
    out.clear();
  }
  ++FaultStage;
  FaultKey = key;
  return out;
}

}  // namespace nrw::demogen
