// The demo's chart of accounts and companies: the chart built from the
// catalogue, the companies asked for with their branches, each company's
// tables (chart, books, partners, configuration) and the opening balances
// of the rural producer.
#include "db/demo_internal.h"

namespace nrw::demogen {

// Turns the fixed catalogue into a chart of accounts and a list of companies, then into table
// rows. BuildChart works without reference to a company; CompanyTables narrows the chart with
// InChart and Usable while it writes one company. CompanyDefs supplies the branches, registrations
// and flags that decide which optional rows appear. CompanyTables and Implanted look accounts up
// by classification through Code, so the chart has to be in place before either runs, and
// Implanted also reads the cost centres. Rows go out through Ins, which takes a table with its
// column list and then the values in that same order.
std::vector<TAccount> BuildChart() {
  std::vector<TAccount> out;
  auto add = [&](const std::string& classif, const std::string& descr, const std::string& en, unsigned charts, int nature) {
    TAccount a;
    a.Classif = classif;
    a.Descr = descr;
    a.DescrEn = en;
    a.Charts = charts;
    a.Level = LevelOf(classif);
    // The first digit of the classification is the group and also indexes groupNature, whose slot
    // 0 is only a filler. An account without a nature of its own must therefore begin with 1 to 5.
    a.Group = classif[0] - '0';
    static const int groupNature[] = {0, 1, -1, -1, 1, -1};
    a.Natur = nature ? nature : groupNature[a.Group];
    out.push_back(a);
  };
  // Accounts keep the catalogue's order, and the second pass depends on it: a heading has to be
  // followed directly by its first child.
  for (int i = 0; i < kAccountCount; ++i) {
    const TAccountDef& def = kAccounts[i];
    add(def.Classif, def.Descr, def.DescrEn, def.Charts, def.Nature);
    // One account per customer and per supplier, below their headings.
    std::string c = def.Classif;
    if (c == "1.1.02.001" || c == "2.1.01.001") {
      // The sequence counts only persons of the wanted role, so the numbers have no gaps even if
      // customers and suppliers are mixed in kPersons. The third customer becomes 1.1.02.001.03.
      // Nature 0 makes customers debit and suppliers credit accounts, following their groups.
      int role = c[0] == '1' ? 1 : 2, seq = 0;
      for (int p = 0; p < kPersonCount; ++p)
        if (kPersons[p].Role == role)
          add(c + "." + Pad(++seq, 2), kPersons[p].Name,
              std::string(role == 1 ? "Customer " : "Supplier ") + kPersons[p].Name, 3, 0);
    }
  }
  // Types, controls and reduced codes: code = 1000 x group + 100 x second
  // level + running number inside the second level, which leaves gaps.
  std::map<std::string, int> seqBySecond;
  for (std::size_t i = 0; i < out.size(); ++i) {
    TAccount& a = out[i];
    // Only the next account is examined, which is enough because children follow their heading.
    // The added dot keeps a sibling that merely starts with the same characters from passing as a
    // child.
    bool hasChild = i + 1 < out.size() && StartsWith(out[i + 1].Classif, a.Classif + ".");
    a.Tipo = hasChild ? 1 : 2;
    a.Emitir = a.Group <= 2 ? 1 : 0;
    // The order of these tests matters: a heading gets 3 even below 1.1.01, and only then do
    // posting accounts split into 1 for 1.1.01, 2 for the rest of groups 1 and 2, and 3 for the
    // result groups.
    if (a.Tipo == 1) a.Ctrl = 3;
    else if (Under(a.Classif, "1.1.01")) a.Ctrl = 1;
    else if (a.Group <= 2) a.Ctrl = 2;
    else a.Ctrl = 3;
    // Reads a single character, so the second level must be one digit from 1 to 9.
    int second = a.Level >= 2 ? a.Classif[2] - '0' : 0;
    int base = 1000 * a.Group + 100 * second;
    // Headings of the first two levels take the round number and use up no sequence: 2.3 becomes
    // 2300 and the first account listed below it 2301. A second level can hold 99 deeper accounts
    // before its codes run into the next hundred.
    if (a.Level <= 2) a.Code = base;
    else a.Code = base + ++seqBySecond[a.Classif.substr(0, 3)];
  }
  return out;
}

// Turns an IBGE code into a position in kCities by linear search.
int CityIndex(int ibge) {
  for (int i = 0; i < kCityCount; ++i)
    if (kCities[i].Code == ibge) return i;
  // An unknown code yields the first city without any error, so a city used by a branch has to be
  // in kCities first.
  return 0;
}

// Fills a branch from its literal data. The registration kind is left at its default, which
// CompanyDefs changes where needed, and the registrations themselves are added there once all
// branches exist.
TBranch Branch(int code, const std::string& name, const std::string& nick, int ibge, int streetType,
               const std::string& street, const std::string& number, const std::string& district,
               const std::string& zip, TDate start, TDate end = TDate{}) {
  TBranch b;
  b.Code = code;
  b.Name = name;
  b.Nick = nick;
  // An index into kCities, not the IBGE code; CompanyTables uses it directly to fetch the state
  // and the code.
  b.City = CityIndex(ibge);
  b.StreetType = streetType;
  b.Street = street;
  b.Number = number;
  b.District = district;
  b.Zip = zip;
  b.Start = start;
  // A default date means the branch is still open: CompanyTables tests the year and writes a null
  // closing date.
  b.End = end;
  // The head office weighs three times as much as any other branch, so company 1 has weights 6, 2
  // and 2.
  b.Weight = code == 1 ? 6 : 2;
  return b;
}

// Defines companies 1 to count. The first four are written by hand, each showing different
// features of the ledger, and higher codes share a generic pattern; a count of zero gives an empty
// list. Registrations are drawn from rnd company by company, so adding a draw or a CEI branch
// changes the numbers of the companies after it.
std::vector<TCompanyDef> CompanyDefs(int count, TRandom& rnd) {
  std::vector<TCompanyDef> out;
  for (int code = 1; code <= count; ++code) {
    TCompanyDef c;
    c.Code = code;
    switch (code) {
      case 1:
        c.Name = "Comercial Aurora Ltda";
        c.Kind = kCom;
        // In cents: 500,000.00, which equals the 300000 + 200000 quotas written for the partners
        // in CompanyTables at a nominal value of 1.0. Change both together.
        c.CapitalCents = 50000000;
        // The third branch closes on 30 September of the second demo year, so the data holds a
        // branch that ends while the books go on.
        c.Branches = {Branch(1, "Comercial Aurora - Matriz", "MATRIZ", 3550308, 2, "Paulista", "1578", "Bela Vista", "01310200", {2012, 3, 1}),
                      Branch(2, "Comercial Aurora - Filial Rio de Janeiro", "RIO", 3304557, 1, "da Assembleia", "10", "Centro", "20011000", {2015, 8, 3}),
                      Branch(3, "Comercial Aurora - Filial Belo Horizonte", "BH", 3106200, 2, "Afonso Pena", "3000", "Funcionários", "30130007", {2019, 5, 2}, {kDemoFirstYear + 1, 9, 30})};
        c.BankStatements = true;
        c.NumeroDcto = 1;
        c.EntryWeight = 3;
        c.Colour[0] = 200, c.Colour[1] = 120, c.Colour[2] = 20;
        c.Logo = true;
        break;
      case 2:
        c.Name = "Metalúrgica Atlântico S.A.";
        c.Kind = kInd;
        // 2,000,000.00, equal to the partners' 1400000 + 400000 + 200000 quotas at 1.0 each.
        c.CapitalCents = 200000000;
        c.Branches = {Branch(1, "Metalúrgica Atlântico - Matriz", "MATRIZ", 2704302, 2, "Fernandes Lima", "2500", "Farol", "57055000", {2005, 6, 1}),
                      Branch(2, "Metalúrgica Atlântico - Filial Recife", "RECIFE", 2611606, 1, "do Bom Jesus", "125", "Recife", "50030170", {2018, 1, 15})};
        // Leads to the IFRS settings and batch 901 in CompanyTables; Restated below leads to
        // situation 4 for the first year and batch 902.
        c.FunctionalCurrency = true;
        c.Restated = true;
        c.OneSided = true;
        c.NumeroDcto = 1;
        c.HeaderKind = 2;
        c.EntryWeight = 2;
        c.Scale = 3;
        c.Colour[0] = 20, c.Colour[1] = 60, c.Colour[2] = 140;
        c.Logo = true;
        break;
      case 3:
        c.Name = "José Batista Ferreira";
        c.Kind = kRur;
        c.Chart = 2;
        c.Branches = {Branch(1, "Fazenda Boa Esperança", "FAZENDA", 5218805, 4, "GO-174", "km 32", "Zona Rural", "75900000", {2010, 1, 4})};
        // Kind 1 makes the farm register with the owner's CPF instead of a CNPJ, and also leaves
        // its registry columns null.
        c.Branches[0].TipoInscr = 1;
        c.Implanted = true;
        c.Scale = 6;
        break;
      case 4:
        c.Name = "Construtora Horizonte Ltda";
        c.Kind = kCon;
        c.CapitalCents = 80000000;
        c.Branches = {Branch(1, "Construtora Horizonte - Matriz", "MATRIZ", 4106902, 1, "XV de Novembro", "700", "Centro", "80020310", {2014, 2, 10}),
                      Branch(2, "Obra Residencial Jardim Londrina", "OBRALDA", 4113700, 1, "Sergipe", "1200", "Centro", "86010360", {kDemoFirstYear, 4, 3})};
        // The building site registers under a CEI of its own, while the head office keeps the
        // CNPJ.
        c.Branches[1].TipoInscr = 3;
        // Without these roles CompanyTables writes no profit or loss accounts (1, 2, 4 and 5) to
        // DEFPLANOESPEC.
        c.ProfitLossRoles = false;
        c.NumeroDcto = 1;
        c.EntryWeight = 2;
        c.Scale = 8;
        break;
      default: {
        static const int cities[] = {4314902, 2927408, 4205407, 3509502, 5208707};
        static const char* const districts[] = {"Centro", "Comércio", "Centro", "Cambuí", "Setor Oeste"};
        // Picks city and district with the same index so that they stay paired; the five pairs
        // repeat, company 10 using the same one as company 5.
        int k = (code - 5) % 5;
        c.Name = "Empresa Demonstração " + std::to_string(code) + " Ltda";
        c.Kind = kCom;
        c.CapitalCents = 20000000;
        // The postcode is computed so that it always has eight digits: the remainder is taken
        // before the addition. Company 5 gives 6172835 + 10000000 = 16172835.
        c.Branches = {Branch(1, c.Name + " - Matriz", "MATRIZ", cities[k], 1, "das Flores", std::to_string(100 + 7 * code), districts[k],
                             Pad(10000000 + code * 1234567 % 89999999, 8), {2016, 1, 4})};
        break;
      }
    }
    // Registrations: one CNPJ root per company, branch order in the CNPJ.
    std::string root = rnd.Digits(8);
    // Keeps the root from starting with a zero.
    if (root[0] == '0') root[0] = '1';
    // Drawn for every company, though only a branch of kind 1 uses it. Moving the draw into that
    // case would shift all later random numbers.
    std::string cpf = CompleteCPF(rnd.Digits(9));
    // The kind selects the number: 1 takes the CPF above, 3 draws a separate CEI, and anything
    // else joins the shared root to the branch code in four digits, so branch 2 continues the root
    // with 0002 before CompleteCNPJ finishes it.
    for (TBranch& b : c.Branches) {
      if (b.TipoInscr == 1) b.Inscr = cpf;
      else if (b.TipoInscr == 3) b.Inscr = CompleteCEI(rnd.Digits(10));
      else b.Inscr = CompleteCNPJ(root + Pad(b.Code, 4));
      b.InscrEstad = rnd.Digits(9);
    }
    out.push_back(c);
  }
  return out;
}

// Writes the rows that describe one company, before any entries. The references returned by Ins
// are held while other tables are opened, and some are filled alternately, so Ins must keep
// earlier ones valid. Inactive is rebuilt here for this company, and it still describes this
// company when the method returns.
void TGenerator::CompanyTables(const TCompanyDef& co) {
  const int y1 = kDemoFirstYear;
  Ins("EMPRESA", "CODIGOEMPRESA, NOMEEMPRESA, LOGOTIPOEMPRESA")(
      {VInt(co.Code), co.Name, co.Logo ? Variant::Blob(LogoPng(co.Colour[0], co.Colour[1], co.Colour[2])) : Variant()});
  auto& estab = Ins("ESTAB",
                    "CODIGOEMPRESA, CODIGOESTAB, NOMEESTAB, APELIDOESTAB, TIPOINSCR, INSCRFEDERAL, INSCRESTAD, NUMEROREGIST, "
                    "ORGAOREGIST, DATAREGIST, SIGLAESTADO, CODIGOMUNIC, CODIGOTIPOLOGRAD, ENDERECOESTAB, NUMENDERESTAB, COMPLENDERESTAB, "
                    "BAIRROENDERESTAB, CEPENDERESTAB, DATAINICIOATIV, DATAENCERATIV, VALORNOMINALCOTAS");
  auto& hist = Ins("ESTABHISTORICO", "CODIGOEMPRESA, CODIGOESTAB, DATAHISTORICO, NOMEESTAB, TIPOINSCR, INSCRFEDERAL, INSCRESTAD");
  for (const TBranch& b : co.Branches) {
    const TCityDef& city = kCities[b.City];
    // The registry number of a kind 2 branch is the two-digit state prefix of the IBGE code, a 2,
    // and eight digits from company and branch. Branch 1 of company 1 in city 3550308 gives 35, 2
    // and 00100010, that is 35200100010.
    estab({VInt(co.Code), VInt(b.Code), b.Name, b.Nick, VInt(b.TipoInscr), b.Inscr, b.InscrEstad,
           b.TipoInscr == 2 ? Variant(std::to_string(city.Code / 100000) + "2" + Pad(co.Code * 100000 + b.Code * 10, 8)) : Variant(),
           // Registered where the terms of its books are filed: companies 1
           // and 2 at the Junta Comercial, 4 at a Cartório; the rural producer
           // (CPF) has no registry.
           b.TipoInscr == 2 ? Variant(co.Code == 4 ? "Cartório" : "Junta Comercial") : Variant(),
           b.TipoInscr == 2 ? VDate(b.Start) : Variant(), city.State, VInt(city.Code), VInt(b.StreetType), b.Street,
           b.Number, b.Code == 1 ? Variant() : Variant("Loja " + std::to_string(b.Code)), b.District, b.Zip, VDate(b.Start),
           b.End.Y ? VDate(b.End) : Variant(), co.Code == 3 ? Variant() : Variant(1.0)});
    // The first history row repeats the ESTAB data from the opening day. The extra row below
    // replaces the first digit of the state registration with 1, while ESTAB keeps the number as
    // drawn.
    hist({VInt(co.Code), VInt(b.Code), VDate(b.Start), b.Name, VInt(b.TipoInscr), b.Inscr, b.InscrEstad});
    // The head office of the first company changed its state registration.
    if (co.Code == 1 && b.Code == 1)
      hist({VInt(co.Code), VInt(b.Code), VDate(y1 + 1, 6, 3), b.Name, VInt(b.TipoInscr), b.Inscr, "1" + b.InscrEstad.substr(1)});
  }
  Ins("CFGEMPRESAGEM", "CODIGOEMPRESA, TIPOINFCABECALHO, DESCRFOLHALIVRO, USALINHAASSINATURA")(
      {VInt(co.Code), VInt(co.HeaderKind), co.Code == 4 ? "PÁGINAS" : "FOLHAS", VInt(co.Code <= 2 ? 1 : 0)});
  Ins("CFGEMPRESACTB", "CODIGOEMPRESA, CONSOLIDACONTACAIXA, NUMERODCTO, CONTROLAFECHAM")(
      {VInt(co.Code), VInt(co.Code == 1 ? 1 : 0), VInt(co.NumeroDcto), VInt(co.Code == 1 ? 2 : 1)});
  // One flag drives both the IFRS and the functional currency columns; without it the dates and
  // the currency are null, not zero.
  Ins("CFGIFRSCTB", "CODIGOEMPRESA, ADOTAIFRS, DATAADOCAOIFRS, USAMOEDAFUNCIONAL, CODIGOMOEDAFUNCIONAL, DATAINICIOMOEDAFUNC")(
      {VInt(co.Code), VInt(co.FunctionalCurrency ? 1 : 0), co.FunctionalCurrency ? VDate(y1, 1, 1) : Variant(),
       VInt(co.FunctionalCurrency ? 1 : 0), co.FunctionalCurrency ? VInt(2) : Variant(), co.FunctionalCurrency ? VDate(y1, 1, 1) : Variant()});
  auto& status = Ins("STATUSEXERCSOCIALCTB", "CODIGOEMPRESA, DATAINICIAL, DATAFINAL, SITUACAO");
  status({VInt(co.Code), VDate(y1, 1, 1), VDate(y1, 12, 31), VInt(co.Restated ? 4 : 2)});
  // The second year has a null end date, unlike the first, which is bounded at 31 December.
  status({VInt(co.Code), VDate(y1 + 1, 1, 1), Variant(), VInt(1)});
  auto& livro = Ins("CONTROLELIVRO", "CODIGOEMPRESA, CODIGOESTAB, TIPOLIVRO, FRENTEVERSO, NUMEROLIVRO, NUMEROFOLHA");
  for (const TBranch& b : co.Branches)
    for (int tipo : {12, 13}) livro({VInt(co.Code), VInt(b.Code), VInt(tipo), VInt(co.Code == 1 ? 1 : 0), VInt(tipo == 12 ? 4 : 7), VInt(2)});
  auto& ativ = Ins("ATIVDIFERENC", "CODIGOEMPRESA, CODIGOATIVDIF, DESCRATIVDIF, DATAINICIAL, DATAFINAL");
  static const char* const activities[][2] = {{"Comércio varejista de mercadorias", "Serviços de entrega e montagem"},
                                              {"Fabricação de estruturas metálicas", "Serviços de usinagem sob encomenda"},
                                              {"Cultivo de soja e milho", "Criação de bovinos para corte"},
                                              {"Construção de edifícios", "Obras de infraestrutura urbana"}};
  // Compares for equality, so a company must carry exactly one kind bit, although templates may
  // combine several. Any other value falls back to the commerce activities.
  int k = co.Kind == kInd ? 1 : co.Kind == kRur ? 2 : co.Kind == kCon ? 3 : 0;
  ativ({VInt(co.Code), VInt(1), activities[k][0], VDate(co.Branches[0].Start), VDate(2030, 12, 31)});
  // The second company gave up its second activity inside the second year.
  ativ({VInt(co.Code), VInt(2), activities[k][1], VDate(y1 + 1, 1, 1), co.Code == kAtividadeEncerradaEmpresa ? VDate(kFimAtividade) : VDate(2030, 12, 31)});
  // The statements by layout the company uses (process kinds 3 to 7).
  auto& processo = Ins("CFGDREPROCESSO", "CODIGOEMPRESA, TIPOPROCESSO, CODIGODRE");
  // Layout codes run one ahead of the process kinds: kind 3 uses layout 4 and kind 7 uses layout
  // 8.
  for (int tipo = 3; tipo <= 7; ++tipo) processo({VInt(co.Code), VInt(tipo), VInt(tipo + 1)});

  // Partners: TIPOSOCIO '2' administrator, RESPLEGAL '1' legal representative.
  auto& socio = Ins("SOCIO",
                    "CODIGOEMPRESA, CODIGOSOCIO, NOMESOCIO, TIPOINSCR, INSCRFEDERAL, NUMERORG, CODIGOORGAOEMISSORRG, SIGLAESTADORG, "
                    "TIPOSOCIO, RESPLEGAL, QUANTCOTAS, PERCENTCOTAS, DATAINICIOSOCIO, DATAFIMSOCIO");
  // Adds a partner who is a natural person, with a newly drawn CPF and identity number; the
  // issuing state is that of the head office. Partners who are companies, or whose CPF is already
  // fixed, go straight to socio.
  auto person = [&](int code, const std::string& name, const std::string& tipo, const std::string& resp, double quotas, double pct,
                    TDate start, TDate end = TDate{}) {
    std::string state = kCities[co.Branches[0].City].State;
    socio({VInt(co.Code), VInt(code), name, VInt(1), CompleteCPF(CR.Digits(9)), CR.Digits(8) + "-" + CR.Digits(1), VInt(1), state, tipo,
           resp, Variant(quotas), Variant(pct), VDate(start), end.Y ? VDate(end) : Variant()});
  };
  switch (co.Code) {
    case 1:
      person(1, "Roberto Almeida Prado", "2", "1", 300000, 60, {2012, 3, 1});
      person(2, "Helena Costa Prado", "1", "0", 200000, 40, {2012, 3, 1});
      // A partner who has left: with no quotas, the remaining 60 and 40 per cent still add up to
      // 100.
      person(3, "Marcos Vinícius Teixeira", "1", "0", 0, 0, {2012, 3, 1}, {2022, 6, 30});
      break;
    case 2:
      // This partner is itself a company, hence the CNPJ and the null identity columns.
      socio({VInt(2), VInt(1), "Atlântico Participações S.A.", VInt(2), CompleteCNPJ(CR.Digits(8) + "0001"), Variant(), Variant(), Variant(),
             "1", "0", Variant(1400000.0), Variant(70.0), VDate(2005, 6, 1), Variant()});
      person(2, "Fernando Lins Cavalcanti", "2", "1", 400000, 20, {2005, 6, 1});
      person(3, "Luciana Tenório Brandão", "1", "1", 200000, 10, {2011, 4, 18});
      break;
    case 3:
      // The rural producer is the sole partner of his own business, so the CPF is copied from the
      // farm's registration; a new draw would make them two different people.
      socio({VInt(3), VInt(1), co.Name, VInt(1), co.Branches[0].Inscr, CR.Digits(7) + "-" + CR.Digits(1), VInt(1), "GO", "2", "1",
             Variant(1.0), Variant(100.0), VDate(2010, 1, 4), Variant()});
      break;
    case 4:
      person(1, "Ricardo Menezes Gomes", "2", "1", 48000, 60, {2014, 2, 10});
      person(2, "Sandra Regina Gomes", "1", "0", 32000, 40, {2014, 2, 10});
      break;
    default:
      person(1, "Sócio Administrador da Empresa " + std::to_string(co.Code), "2", "1", 200000, 100, {2016, 1, 4});
      break;
  }

  // The company's chart, its English descriptions and the accounts it switched off.
  static const std::map<unsigned, std::vector<const char*>> offByKind = {
      {kCom, {"1.1.04.002", "1.1.04.003", "3.1.01.002", "4.1.01.002"}},
      {kCon, {"1.1.04.001", "3.1.01.001", "4.1.01.001"}},
      {kRur, {"1.1.04.001", "1.1.04.002", "1.1.04.003", "3.1.01.001", "3.1.01.002", "4.1.01.001", "4.1.01.002"}},
  };
  // Must happen before the first call of Usable for this company, or accounts switched off for the
  // previous one would stay off. A kind without an entry in the table, such as kInd, keeps all its
  // accounts.
  Inactive.clear();
  auto off = offByKind.find(co.Kind);
  if (off != offByKind.end())
    for (const char* c : off->second) Inactive.insert(Code(c));
  auto& plano = Ins("PLANOESPEC",
                    "CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, CTRLSALDO, EMITIRBALANCO, "
                    "SITUACAOCONTA, CODIGOPADRAO");
  auto& idioma = Ins("PLANOESPECIDIOMA", "CODIGOEMPRESA, CONTACTB, CODIGOIDIOMA, DESCRCONTA");
  auto& desativ = Ins("PLANOPADRAODESATIV", "CODIGOEMPRESA, CODIGOPADRAO, CONTACTB, DATADESATIV");
  for (const TAccount& a : Chart) {
    // Accounts outside the company's chart get no row at all, whereas switched-off ones stay in
    // PLANOESPEC with situation 9 and are also listed in PLANOPADRAODESATIV.
    if (!InChart(a, co)) continue;
    bool on = Usable(a.Code);
    plano({VInt(co.Code), VInt(a.Code), a.Classif, a.Descr, VInt(a.Tipo), VInt(a.Natur), VInt(a.Ctrl), VInt(a.Emitir), VInt(on ? 1 : 9),
           VInt(co.Chart)});
    idioma({VInt(co.Code), VInt(a.Code), VInt(2), a.DescrEn});
    // Language 3 covers only the first two levels, so deeper accounts have no description in it.
    if (a.Level <= 2) idioma({VInt(co.Code), VInt(a.Code), VInt(3), "[ES] " + a.DescrEn});
    if (!on) desativ({VInt(co.Code), VInt(co.Chart), VInt(a.Code), VDate(y1 - 1, 12, 1)});
  }

  // Group kinds (1 assets, 2 liabilities, 3 result) and natures of the first digits.
  Ins("CFGPLANOESPEC",
      "CODIGOEMPRESA, CODIGODRE, CODIGOGRUPESSOA, TIPOGRUPO1, TIPOGRUPO2, TIPOGRUPO3, TIPOGRUPO4, TIPOGRUPO5, TIPOGRUPO6, "
      "TIPOGRUPO7, TIPOGRUPO8, TIPOGRUPO9, NATURGRUPO1, NATURGRUPO2, NATURGRUPO3, NATURGRUPO4, NATURGRUPO5, NATURGRUPO6, "
      "NATURGRUPO7, NATURGRUPO8, NATURGRUPO9")({VInt(co.Code), VInt(2), VInt(co.Kind == kRur ? 2 : 1), VInt(1), VInt(2), VInt(3),
                                              VInt(3), VInt(3), Variant(), Variant(), Variant(), Variant(), VInt(1), VInt(-1), VInt(-1),
                                              VInt(1), VInt(-1), Variant(), Variant(), Variant(), Variant()});
  // Account roles: 1/4 profit, 2/5 loss, 3 cash, 6 operating expenses, 7 equity.
  auto& def = Ins("DEFPLANOESPEC", "CODIGOEMPRESA, TIPOCONTA, CONTACTB, CODIGOHISTCTBDEB, CODIGOHISTCTBCRED");
  if (co.ProfitLossRoles) {
    def({VInt(co.Code), VInt(1), VInt(Code("2.3.03.001")), Variant(), Variant()});
    def({VInt(co.Code), VInt(2), VInt(Code("2.3.03.002")), Variant(), Variant()});
  }
  // Role 3 appears twice, once per cash account, each with its own debit and credit histories.
  def({VInt(co.Code), VInt(3), VInt(Code("1.1.01.001")), VInt(49), VInt(50)});
  def({VInt(co.Code), VInt(3), VInt(Code("1.1.01.002")), VInt(51), VInt(33)});
  if (co.ProfitLossRoles) {
    def({VInt(co.Code), VInt(4), VInt(Code("2.3.03.001")), Variant(), Variant()});
    def({VInt(co.Code), VInt(5), VInt(Code("2.3.03.002")), Variant(), Variant()});
  }
  // Roles 6 and 7 point to second-level accounts, not posting accounts: 4.2 resolves to 4200 and
  // 2.3 to 2300.
  def({VInt(co.Code), VInt(6), VInt(Code("4.2")), Variant(), Variant()});
  def({VInt(co.Code), VInt(7), VInt(Code("2.3")), Variant(), Variant()});
  // Components of the statement of changes in equity: companies 1 and 2
  // have their own (two columns under one type, one hidden component); the
  // others take one column per equity account.
  if (co.Code == 1 || co.Code == 2) {
    auto& dmpl = Ins("CFGDMPL", "CODIGOEMPRESA, ORDEM, DESCRICAOTIPOCONTA, DESCRICAOITEM, CLASSIFCONTA, VISIVEL");
    dmpl({VInt(co.Code), VInt(1), "Capital Social", "Capital Subscrito", "2.3.01.001", VInt(1)});
    dmpl({VInt(co.Code), VInt(2), "Capital Social", "Capital a Integralizar", "2.3.01.002", VInt(1)});
    dmpl({VInt(co.Code), VInt(3), "Reservas", "Reservas de Lucros", "2.3.02", VInt(1)});
    dmpl({VInt(co.Code), VInt(4), "Ajustes de Avaliação", "Ajustes Patrimoniais", "2.3.04", VInt(0)});
    dmpl({VInt(co.Code), VInt(5), "Resultados", "Lucros ou Prejuízos", "2.3.03", VInt(1)});
  }

  auto& grupo = Ins("PLESPECGRUPOHIST", "CODIGOEMPRESA, CONTACTB, CODIGOGRUPOHISTCTB");
  // Many templates can use the same account with the same history group; the set reduces them to
  // one row per pair.
  std::set<std::pair<int, int>> rel;
  for (int t = 0; t < kTemplateCount; ++t) {
    if (!(kTemplates[t].Kinds & co.Kind)) continue;
    // History codes are used as positions, so kHistories must be numbered from 1 without gaps, in
    // catalogue order.
    int group = kHistories[kTemplates[t].History - 1].Group;
    // Slots starting with @ are skipped because they stand for a choice of accounts, not one code;
    // accounts switched off for this company are left out too.
    for (const char* slot : {kTemplates[t].Debit, kTemplates[t].Credit})
      if (slot[0] != '@' && Usable(Code(slot))) rel.insert({Code(slot), group});
  }
  for (const auto& [acct, group] : rel) grupo({VInt(co.Code), VInt(acct), VInt(group)});

  Definitions("CODIGOEMPRESA", co.Code, "PLESP", true);

  auto& tipoOrc = Ins("TIPOORCAMENTO", "CODIGOEMPRESA, CODIGOTIPOORCAM, DESCRTIPOORCAM");
  tipoOrc({VInt(co.Code), VInt(1), "Orçamento Anual"});
  tipoOrc({VInt(co.Code), VInt(2), "Orçamento Revisado " + std::to_string(y1 + 1)});

  auto& lote = Ins("LOTECTB", "CODIGOEMPRESA, CODIGOLOTECTB, DESCRLOTECTB, DATALOTECTB, CODIGOUSUARIO");
  static const char* const batchKinds[] = {"Lançamentos gerais", "Folha de pagamento", "Escrita fiscal", "Movimento financeiro"};
  // Covers both demo years: month 12 is January of the second year.
  for (int month = 0; month < 24; ++month) {
    int y = y1 + month / 12, m = month % 12 + 1;
    // Batch codes join the month's running number and the kind: 11 for the first month's general
    // entries, 244 for the last month's financial ones. That leaves 900 and above free for the
    // special batches below. The kinds match BatchKind in the templates, and the users for kinds 1
    // to 4 are 2, 3, 4 and 1.
    for (int kind = 1; kind <= 4; ++kind)
      lote({VInt(co.Code), VInt((month + 1) * 10 + kind), "Lote " + Pad(m, 2) + "/" + std::to_string(y) + " - " + batchKinds[kind - 1],
            VDate(y, m, 1), VInt(1 + kind % 4)});
  }
  lote({VInt(co.Code), VInt(900), "Encerramento do exercício " + std::to_string(y1), VDate(y1, 12, 31), VInt(1)});
  if (co.FunctionalCurrency) lote({VInt(co.Code), VInt(901), "Ajustes IFRS", VDate(y1, 1, 31), VInt(1)});
  if (co.Restated) lote({VInt(co.Code), VInt(902), "Reelaboração do exercício " + std::to_string(y1), VDate(y1, 12, 20), VInt(1)});
  lote({VInt(co.Code), VInt(903), "Abertura do livro", VDate(y1, 1, 2), VInt(1)});
  // A company with implanted balances, such as the rural producer, gets no batch for changes in
  // equity.
  if (!co.Implanted) lote({VInt(co.Code), VInt(904), "Mutações do patrimônio líquido", VDate(y1 + 1, 3, 15), VInt(1)});

  if (co.BankStatements) {
    auto& conta = Ins("BANCOCONTA", "CODIGOCONTABANCARIA, CODIGOEMPRESA, CODIGOESTAB, CONTACTB, DESCRBANCO");
    auto& saldo = Ins("BANCOCONTASALDO", "CODIGOCONTABANCARIA, DATASALDO, VALOR");
    const char* banks[] = {"1.1.01.003.01", "1.1.01.003.02", "1.1.01.003.03"};
    for (const TBranch& b : co.Branches)
      for (int i = 0; i < 3; ++i) {
        // BANCOCONTASALDO has no company column, so this number alone must identify the account.
        // Company 1, branch 3, third bank gives 1033; the scheme holds while branch codes stay
        // below 100.
        int id = co.Code * 1000 + b.Code * 10 + i + 1;
        // All branches share the same three ledger accounts; only the bank account number and the
        // branch tell them apart.
        conta({VInt(id), VInt(co.Code), VInt(b.Code), VInt(Code(banks[i])), Account(Code(banks[i])).Descr});
        // Bank balances start at zero on the day before the first demo year.
        saldo({VInt(id), VDate(y1 - 1, 12, 31), VMoney(0)});
      }
  }
  Notes(co);
}

// Opening balances of the rural producer when its books moved to this
// ledger (debit positive): they balance and are kept apart from the entries
// (SALDOCTB kind 'SI').
const std::vector<std::pair<const char*, int64_t>>& ImplantedBalances() {
  // Debits of 85000000 + 42000000 + 31000000 + 9500000 and credits of 12000000 + 30000000 +
  // 125500000 both come to 167500000 cents. Any change needs an equal one on the other side.
  static const std::vector<std::pair<const char*, int64_t>> balances = {
      {"1.2.03.007", 85000000},  {"1.2.03.003", 42000000}, {"1.1.04.004", 31000000}, {"1.2.03.004", 9500000},
      {"1.2.03.009", -12000000}, {"2.2.01.001", -30000000}, {"2.3.01.001", -125500000}};
  return balances;
}

// Writes each opening balance to SALDOIMPLANTADO and SALDOCTB, all under branch 1 and dated the
// last day before the first demo year. Accounts under cost control are also split between two
// centres, so CostControlled and Centres must be filled beforehand.
void TGenerator::Implanted(const TCompanyDef& co) {
  const TDate day{kDemoFirstYear - 1, 12, 31};
  const auto& balances = ImplantedBalances();
  auto& impl = Ins("SALDOIMPLANTADO", "CODIGOEMPRESA, CODIGOESTAB, CODIGOMOEDA, CONTACTB, DATASALDO, VALORSALDO, NATUREZASALDO");
  auto& saldo = Ins("SALDOCTB", "CODIGOEMPRESA, CONTACTB, CODIGOESTAB, DATASALDO, TIPOLANCAMENTO, VALORDEB, VALORCRED");
  auto& ger = Ins("SALDOIMPLANTADOGER",
                  "CODIGOEMPRESA, CODIGOESTAB, CODIGOMOEDA, CONTACTB, CODIGOCENTROCUSTO, DATASALDO, VALORSALDOGER, NATURSALDOGER");
  for (const auto& [classif, cents] : balances) {
    int acct = Code(classif);
    // The tables take no negative amounts: SALDOIMPLANTADO keeps the sign in a column of its own,
    // and SALDOCTB puts the amount under debit or credit with zero in the other.
    int64_t v = cents < 0 ? -cents : cents;
    impl({VInt(co.Code), VInt(1), VInt(1), VInt(acct), VDate(day), VMoney(v), VInt(cents < 0 ? -1 : 1)});
    saldo({VInt(co.Code), VInt(acct), VInt(1), VDate(day), "SI", VMoney(cents > 0 ? v : 0), VMoney(cents < 0 ? v : 0)});
    if (CostControlled.count(acct)) {
      // The first centre gets 60 per cent, rounded down, and the second the remainder, so no cent
      // is lost: 101 cents split into 60 and 41.
      int64_t first = v * 60 / 100;
      // Centres are found by classification because the row needs their code; if one of the two
      // were absent from Centres, its share would not be written.
      for (const TCentre& c : Centres) {
        if (c.Classif == "3.01.001") ger({VInt(co.Code), VInt(1), VInt(1), VInt(acct), VInt(c.Code), VDate(day), VMoney(first), VInt(1)});
        if (c.Classif == "3.01.002") ger({VInt(co.Code), VInt(1), VInt(1), VInt(acct), VInt(c.Code), VDate(day), VMoney(v - first), VInt(1)});
      }
    }
  }
}

}  // namespace nrw::demogen
