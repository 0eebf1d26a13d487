// The deterministic demo ledger (see demo_generator.h for what it holds).
//
// Everything comes from one seed through a splitmix64 generator; nothing
// reads the clock or the environment. Each company draws from its own stream
// derived from the seed, so the data of one company does not depend on how
// many companies were asked for. Entries are generated day by day in date
// order; the year-end closing, the management entries, the budgets and the
// bank statements are derived from the entries as they are written, so they
// agree with them by construction. The stored sums (SALDOCTB 'LN',
// SALDOCTBMENSAL) are rebuilt from the entries at the end of the load and
// kept by the database's triggers from then on (stored_sums.h).
//
// This unit holds the entry points, the run in order and the global tables;
// the other steps live in the db/demo_*.cpp units by what they write
// (db/README.md lists them), sharing the private header demo_internal.h.
#include "db/demo_internal.h"
#include "db/stored_sums.h"
#include "host/app/outputfile.h"

namespace nrw {

namespace demogen {

// ---- global tables ------------------------------------------------------------------

void TGenerator::GlobalTables() {
  auto& usuario = Ins("USUARIO", "CODIGOUSUARIO, NOMEUSUARIO");
  const char* users[] = {"Administrador", "Maria Oliveira", "Carlos Souza", "Ana Paula Lima"};
  for (int i = 0; i < 4; ++i) usuario({VInt(i + 1), users[i]});
  // The administrator may generate digital signatures; the others hold no rights.
  auto& direito = Ins("DIREITOUSUARIO", "CODIGOUSUARIO, NOMEDIREITO, NIVELDIREITO");
  direito({VInt(1), "DireitoControleGerarAssinaturaDigital", "8"});

  auto& tipo = Ins("TIPOLOGRADOURO", "CODIGOTIPOLOGRAD, DESCRTIPOLOGRAD");
  for (int i = 0; i < kStreetTypeCount; ++i) tipo({VInt(kStreetTypes[i].Code), kStreetTypes[i].Descr});

  auto& municipio = Ins("MUNICIPIO", "SIGLAESTADO, CODIGOMUNIC, NOMEMUNIC");
  for (int i = 0; i < kCityCount; ++i) municipio({kCities[i].State, VInt(kCities[i].Code), kCities[i].Name});

  auto& orgao = Ins("ORGAOEMISSOR", "CODIGOORGAOEMISSOR, SIGLAORGAOEMISSOR");
  const char* orgaos[] = {"SSP", "DETRAN", "PF", "IFP"};
  for (int i = 0; i < 4; ++i) orgao({VInt(i + 1), orgaos[i]});

  auto& contador = Ins("CONTADOR",
                       "CODIGOCONT, NOMECONT, INSCRFEDERAL, NUMEROREG, SIGLAESTADO, CODIGOMUNIC, CODIGOTIPOLOGRAD, "
                       "ENDERECOCONT, NUMENDERCONT, COMPLENDERCONT, BAIRROENDERCONT, CEPENDERCONT");
  contador({VInt(1), "Patrícia Nogueira Santos", CompleteCPF(R.Digits(9)), "SP-123456/O-8", "SP", VInt(3550308), VInt(1),
            "Vergueiro", "1200", "Sala 45", "Liberdade", "01504000"});
  contador({VInt(2), "Escritório Contábil Nordeste Ltda", CompleteCNPJ(std::to_string(R.Range(10000000, 99999999)) + "0001"),
            "AL-004321/O-2", "AL", VInt(2704302), VInt(2), "Dom Antônio Brandão", "333", Variant(), "Farol", "57051190"});

  auto& moeda = Ins("MOEDA", "CODIGOMOEDA, NOMEMOEDA, SIGLAMOEDA, TIPOCOTACAO");
  moeda({VInt(1), "Real", "R$", VInt(1)});
  moeda({VInt(2), "Dólar Americano", "US$", VInt(1)});
  moeda({VInt(3), "Euro", "€", VInt(1)});
  moeda({VInt(4), "Unidade Fiscal do Estado", "UFE", VInt(2)});

  auto& idioma = Ins("IDIOMA", "CODIGOIDIOMA, DESCRIDIOMA");
  idioma({VInt(1), "Português"});
  idioma({VInt(2), "Inglês"});
  idioma({VInt(3), "Espanhol"});

  auto& origem = Ins("ORIGEMLCTOCTB", "CODIGOORIGLCTOCTB, DESCRORIGLCTOCTB");
  const char* origins[][2] = {{"1", "Importação de planilha"},
                              {"2", "Integração bancária"},
                              {"AA", "Ajuste de exercício reelaborado"},
                              {"AI", "Ajuste para IFRS"},
                              {"EN", "Encerramento do exercício"},
                              {"FI", "Financeiro"},
                              {"FP", "Folha de pagamento"},
                              {"FS", "Escrita fiscal"},
                              {"LM", "Lançamento manual"},
                              {"PA", "Controle patrimonial"}};
  for (const auto& o : origins) origem({o[0], o[1]});

  auto& grupo = Ins("GRUPOHISTCTB", "CODIGOGRUPOHISTCTB, DESCRGRUPOHISTCTB");
  for (int i = 0; i < kHistoryGroupCount; ++i) grupo({VInt(kHistoryGroups[i].Code), kHistoryGroups[i].Descr});
  auto& hist = Ins("HISTORICOCTB", "CODIGOHISTCTB, DESCRHISTCTB, CODIGOGRUPOHISTCTB");
  for (int i = 0; i < kHistoryCount; ++i) hist({VInt(kHistories[i].Code), kHistories[i].Descr, VInt(kHistories[i].Group)});

  auto& abrev = Ins("ABREVIACAOCTB", "ABREVIACAO, DESCRICAO");
  for (int i = 0; i < kAbbreviationCount; ++i) abrev({kAbbreviations[i].Abbrev, kAbbreviations[i].Descr});

  auto& pessoa = Ins("PESSOA", "CODIGOPESSOA, NOMEPESSOA, TIPOINSCR, INSCRFEDERAL");
  for (int p = 0; p < kPersonCount; ++p) {
    bool cpf = kPersons[p].Kind == 1;
    std::string inscr = cpf ? CompleteCPF(R.Digits(9)) : CompleteCNPJ(std::to_string(R.Range(10000000, 99999999)) + "0001");
    pessoa({VInt(p + 1), kPersons[p].Name, VInt(cpf ? 1 : 2), inscr});
  }
  // Person groups with the ranges of their customers' and suppliers' accounts.
  int cliIni = Chart[ByName("1.1.02.001")].Code + 1, forIni = Chart[ByName("2.1.01.001")].Code + 1;
  int cliFim = cliIni, forFim = forIni;
  for (int p = 0; p < kPersonCount; ++p) {
    if (kPersons[p].Role == 1) cliFim = std::max(cliFim, PersonAccount[p]);
    else forFim = std::max(forFim, PersonAccount[p]);
  }
  auto& gru = Ins("GRUPESSOA", "CODIGOGRUPESSOA, DESCRGRUPESSOA, INTCONTACLIINI, INTCONTACLIFIM, INTCONTAFORINI, INTCONTAFORFIM");
  gru({VInt(1), "Clientes e Fornecedores - Comércio e Indústria", VInt(cliIni), VInt(cliFim), VInt(forIni), VInt(forFim)});
  gru({VInt(2), "Clientes e Fornecedores - Atividade Rural", VInt(cliIni), VInt(cliFim), VInt(forIni), VInt(forFim)});
  auto& gpc = Ins("GRUPESSOACONTACTB", "CODIGOGRUPESSOA, CODIGOPESSOA, CONTACTBCLI, CONTACTBFOR");
  for (int g = 1; g <= 2; ++g)
    for (int p = 0; p < kPersonCount; ++p) {
      if (g == 2 && !kPersons[p].Rural) continue;
      bool cli = kPersons[p].Role == 1;
      gpc({VInt(g), VInt(p + 1), cli ? VInt(PersonAccount[p]) : Variant(), cli ? Variant() : VInt(PersonAccount[p])});
    }

  auto& imovel = Ins("IMOVELRURALPESSOAFISICA", "CODIGOIMOVEL, NOMEIMOVEL");
  imovel({VInt(1), "Fazenda Boa Esperança - Rio Verde/GO"});
  imovel({VInt(2), "Sítio Santa Luzia - Rio Verde/GO"});

  auto& gruaud = Ins("GRUAUDITORIA", "CODIGOGRUAUDITORIA, DESCRGRUAUDITORIA");
  gruaud({VInt(1), "Disponibilidades"});
  gruaud({VInt(2), "Tributos sobre Vendas"});
  gruaud({VInt(3), "Folha de Pagamento"});
  auto& grurec = Ins("GRURECEITA", "CODIGOGRURECEITA, DESCRGRURECEITA");
  // A group's heading names what its revenues are: net of deductions, or gross.
  grurec({VInt(1), "Receita Líquida"});
  grurec({VInt(2), "Receitas Financeiras"});
  grurec({VInt(3), "Receita Bruta"});
}

void TGenerator::Rates() {
  // Daily quotations on business days from a month before the first year,
  // as a small random walk; a monthly one for the state fiscal unit.
  auto& cot = Ins("COTACAO", "CODIGOMOEDA, DATACOTACAO, VALORCOTACAO");
  double usd = 5.2500, eur = 5.6200, ufe = 4.1500;
  TDate first{kDemoFirstYear - 1, 12, 1}, last{kDemoFirstYear + 1, 12, 31};
  double lastUsd = usd;
  for (int64_t z = first.Days(); z <= last.Days(); ++z) {
    TDate d = FromDays(z);
    if (IsBusinessDay(d)) {
      usd = std::round(usd * (1.0 + (R.Unit() - 0.5) * 0.016) * 10000.0) / 10000.0;
      eur = std::round(eur * (1.0 + (R.Unit() - 0.5) * 0.014) * 10000.0) / 10000.0;
      cot({VInt(2), VDate(d), Variant(usd)});
      // The euro has no quotation in the first days of April 2024 (a feed
      // that failed for a week): amounts of those days convert at an outdated rate.
      if (!(d.Y == kDemoFirstYear + 1 && d.M == 4 && d.D <= 9)) cot({VInt(3), VDate(d), Variant(eur)});
      lastUsd = usd;
    }
    UsdRate[z] = lastUsd;
    if (d.D == 1) {
      ufe = std::round(ufe * (1.0 + R.Unit() * 0.006) * 10000.0) / 10000.0;
      cot({VInt(4), VDate(d), Variant(ufe)});
    }
  }
}

void TGenerator::Run() {
  if (O.Companies < 1 || O.Companies > 9) throw Exception("Demo: o número de empresas deve estar entre 1 e 9.");
  if (O.Entries < 0) throw Exception("Demo: o número de lançamentos não pode ser negativo.");
  GlobalTables();
  Rates();
  StandardCharts();
  Statements();
  Companies = CompanyDefs(O.Companies, R);
  int weights = 0;
  for (const TCompanyDef& co : Companies) weights += co.EntryWeight;
  int64_t assigned = 0;
  std::vector<int64_t> budgets;
  for (const TCompanyDef& co : Companies) {
    budgets.push_back(O.Entries * co.EntryWeight / weights);
    assigned += budgets.back();
  }
  budgets[0] += O.Entries - assigned;
  for (std::size_t i = 0; i < Companies.size(); ++i) {
    const TCompanyDef& co = Companies[i];
    Co = &co;
    CR = TRandom(MixSeed(O.Seed, uint64_t(co.Code)));
    CompanyTables(co);
    CostCentres(co);
    if (co.Implanted) Implanted(co);
    Entries(co, budgets[i]);
    Budgets(co);
  }
  for (auto& [table, insert] : Inserts) insert->Flush();
  RuralCashWithoutProperty();
}

// ---- cash books: rural cash entries without a property or a standard history ----
//
// The rural producer's cash book groups a day's entries by rural property and
// lists the entries that have none under their own heading; an entry without
// a standard history prints its complement alone. The generator gives every
// entry of the rural company both, so a fixed choice of its cash entries
// (1.1.01.001 and 1.1.01.002) loses them here, drawing nothing from the
// random streams: of the second year's cash entries in date and key order,
// the first three lose their property and the fourth its history.
void TGenerator::RuralCashWithoutProperty() {
  const TCompanyDef* rural = nullptr;
  for (const TCompanyDef& co : Companies)
    if (co.Kind == kRur) rural = &co;
  if (!rural) return;
  const int y2 = kDemoFirstYear + 1;
  const std::string cash = "(" + std::to_string(Code("1.1.01.001")) + ", " + std::to_string(Code("1.1.01.002")) + ")";
  auto ds = C.Query("select CHAVELCTOCTB from LCTOCTB where CODIGOEMPRESA = :pEmpresa and DATALCTOCTB between "
                    ":pInicio and :pFim and (CONTACTBDEB in " + cash + " or CONTACTBCRED in " + cash +
                        ") order by DATALCTOCTB, CHAVELCTOCTB",
                    VarArrayOf({VInt(rural->Code), VDate({y2, 1, 1}), VDate({y2, 12, 31})}));
  std::vector<int64_t> keys;
  for (ds->First(); !ds->Eof() && keys.size() < 4; ds->Next()) keys.push_back(ds->Fields(0)->AsLargeInt());
  for (std::size_t i = 0; i < keys.size(); ++i)
    C.Execute(i < 3 ? "delete from LCTOCTBQ100 where CODIGOEMPRESA = :pEmpresa and CHAVELCTOCTB = :pChave"
                    : "update LCTOCTB set CODIGOHISTCTB = null where CODIGOEMPRESA = :pEmpresa and CHAVELCTOCTB = :pChave",
              VarArrayOf({VInt(rural->Code), Variant(static_cast<long long>(keys[i]))}));
}

bool IsPostgresTarget(const std::string& target) {
  return target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0;
}

}  // namespace demogen

using demogen::TGenerator;
using demogen::IsPostgresTarget;


namespace {

// While it lives, SQLite's CHECK constraints are not evaluated on the rows
// written through `conn` (nothing changes on PostgreSQL).
class TSemChecagens {
public:
  explicit TSemChecagens(TnConnection& conn) : FConn(conn.Engine() == "sqlite" ? &conn : nullptr) {
    if (FConn) FConn->Execute("PRAGMA ignore_check_constraints = ON", Variant());
  }
  ~TSemChecagens() {
    try {
      if (FConn) FConn->Execute("PRAGMA ignore_check_constraints = OFF", Variant());
    } catch (...) {
    }
  }
  TSemChecagens(const TSemChecagens&) = delete;
  TSemChecagens& operator=(const TSemChecagens&) = delete;

private:
  TnConnection* FConn;
};

}  // namespace

void GenerateDemoData(TnConnection& conn, const TDemoOptions& options) {
  // One transaction: the tables are replaced, loaded without the triggers,
  // indexed, and the stored sums rebuilt before the triggers come back.
  BulkLoad(conn, [&] {
    // Replace whatever an earlier run left: the view first, then the tables
    // (no table of the schema references another, so no order is needed),
    // and the coverage table of older databases, which no longer serves.
    conn.Execute("DROP VIEW IF EXISTS VESTABHISTORICOATUAL", Variant());
    for (const std::string& table : SchemaTables()) conn.Execute("DROP TABLE IF EXISTS " + table, Variant());
    conn.Execute("DROP TABLE IF EXISTS CFGSALDOCTBMENSAL", Variant());
    RunSchemaPart(conn, 0);
    {
      // On SQLite each column's CHECK (db/schema.cpp) would be evaluated on
      // each of the generator's rows, a tenth of the whole load: its rows are
      // of their columns' kinds by construction (PostgreSQL's types take
      // the same rows, and a test runs SQLite's quick_check, which
      // evaluates every CHECK, over a demo), so they are written unchecked.
      TSemChecagens semChecagens(conn);
      TGenerator(conn, options).Run();
    }
    RunSchemaPart(conn, 1);
  });
  // Fresh statistics and visibility maps let PostgreSQL plan the aggregates
  // as index-only scans. Only an optimisation: the data is already committed.
  if (conn.Engine() == "postgresql") {
    try {
      conn.Execute("VACUUM ANALYZE", Variant());
    } catch (const std::exception&) {
    }
  }
}

void GenerateDemoFile(const std::string& arquivo, const TDemoOptions& options) {
  auto conn = OpenConnection(arquivo, true);
  // The file is private until renamed and deleted on failure, so the
  // rollback journal and disk syncs only cost time here.
  for (const char* pragma : {"PRAGMA journal_mode = OFF", "PRAGMA synchronous = OFF", "PRAGMA cache_size = -65536",
                             "PRAGMA temp_store = MEMORY"}) {
    try {
      conn->Query(pragma, Variant());
    } catch (const std::exception&) {
    }
  }
  GenerateDemoData(*conn, options);
  // Marked before it is published, so that a run that finds it at the
  // destination knows it may replace it.
  conn->Query("PRAGMA application_id = " + std::to_string(kIdBancoDemo), Variant());
  // Kept in write-ahead-log mode: readers print from a snapshot while a
  // writer goes on (the mode is stored in the file).
  conn->Query("PRAGMA journal_mode = WAL", Variant());
}

void RemoveDemoFile(const std::string& arquivo) noexcept {
  std::error_code ec;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"})
    std::filesystem::remove(std::filesystem::path(arquivo + suffix), ec);
}

void ReplaceWithDemoFile(const std::string& arquivo, const std::string& target) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A journal or write-ahead log left by the database being replaced
  // would be replayed onto the new file: remove them first.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) fs::remove(fs::path(target + suffix), ec);
  fs::rename(arquivo, target, ec);
  if (ec)
    throw Exception("Não foi possível criar o banco de demonstração " + TextoParaMensagem(target, 200) + ": " +
                    MotivoDaFalha(ec.value()) + ".");
}

void GenerateDemoDatabase(const std::string& target, const TDemoOptions& options) {
  if (IsPostgresTarget(target)) {
    auto conn = OpenConnection(target, false);
    GenerateDemoData(*conn, options);
    return;
  }
  // Built in a file of its own beside the target (two runs never share
  // one) and renamed over it when complete.
  const std::string tmp = ArquivoTemporarioAoLado(target, "o banco de demonstração " + TextoParaMensagem(target, 200));
  try {
    GenerateDemoFile(tmp, options);
    ReplaceWithDemoFile(tmp, target);
  } catch (...) {
    RemoveDemoFile(tmp);
    throw;
  }
}

}  // namespace nrw
