#include "host/providers/consultacontactb.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "host/books/moeda.h"
#include "host/core/centavos.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "host/data/cursor.h"
#include "host/data/nutildb.h"
#include "host/ledger/intervalo.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhconsts.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/providers/calculosaldoctb.h"
#include "host/providers/filtrolistagem.h"
#include "host/providers/parametrosdp.h"
#include "host/report/report.h"

namespace nrw {

NRW_REGISTER_DM(TnCtbDPConsultaContaCtb)

namespace {

using namespace Ncalculosaldoctb_u;
namespace P = Nparametrosdp_u;

const std::vector<std::pair<const char*, const char*>>& Padroes() {
  static const std::vector<std::pair<const char*, const char*>> p = {
      {"pCodigoEmpresa", ""},
      {"pDataInicial", "01/01/0001"},
      {"pDataFinal", ""},
      {"pCodigoEstab", ""},
      {"pContaCtb", ""},
      {"pOrdem", "1"},
      {"pContasSemMov", "1"},
      {"pOcultarClienteFornecedor", "0"},
      {"pFiltroOrigemLcto", ""},
      {"pCodigoMoeda", "0"},
      {"pGerarMoedaFuncionalEmReais", "0"},
      {"pTipoSaldoCtb", "0"},
      {"pConsiderarFiltroLctoCtb", "1"},
      {"pListarDebCred", "0"},
      {"pCodigoIdioma", ""},
      {"pEstaImprimindoRelatorio", "1"},
      {"pReferReport", ""},
      {"pLinhasBloco", ""},
      {"pCodigoHist", ""},
      {"pValorMin", ""},
      {"pValorMax", ""},
      {"pNumDocumento", ""},
      {"pComplementoHist", ""},
      {"pCodigoUsuario", ""},
      {"pCodigoOrigLctoCtb", ""},
      {"pCodigoLoteCtb", ""},
      {"pUsouValorCotacaoInvalida", "0"},
      {"pImplSaldoMoedaInvalida", "0"},
  };
  return p;
}

struct TConta {
  int64_t Codigo = 0;
  std::string Classif, Descr;
  int Natureza = 1;
};

std::string Lista(const std::vector<int64_t>& v) {
  std::string s;
  for (int64_t c : v) s += (s.empty() ? "" : ", ") + std::to_string(c);
  return s;
}

// The position of the account in `coluna` among the `n` (account, position)
// pairs from `p`, sorted by account, as an SQL expression appended to `sql`:
// a search halving the accounts at each step, a few comparisons a row; null
// for an account outside them.
void PosicaoPorBusca(const std::string& coluna, const std::pair<int64_t, std::size_t>* p, std::size_t n,
                     std::string& sql) {
  if (n <= 4) {
    sql += "case " + coluna;
    for (std::size_t i = 0; i < n; ++i)
      sql += " when " + std::to_string(p[i].first) + " then " + std::to_string(p[i].second);
    sql += " end";
    return;
  }
  const std::size_t meio = n / 2;
  sql += "case when " + coluna + " < " + std::to_string(p[meio].first) + " then ";
  PosicaoPorBusca(coluna, p, meio, sql);
  sql += " else ";
  PosicaoPorBusca(coluna, p + meio, n - meio, sql);
  sql += " end";
}

}  // namespace

// The state of a run between its blocks: the accounts in the asked order,
// their balances before the period, and the entries read from the database
// cursor in the same order (account position, then day, key and side).
struct TnCtbDPConsultaContaCtb::TnLeitura {
  int Empresa = 0;
  std::vector<TConta> Contas;
  // Every account of the company's chart: an entry's counterpart elsewhere
  // is an account the chart lacks, whose side no account's rows show.
  std::unordered_set<int64_t> Plano;
  std::unordered_map<int64_t, int64_t> Anterior;
  bool ContasSemMov = true;
  TnModoValor Modo = TnModoValor::Reais;
  Nutilmoeda_u::TnTabelaCotacao Taxas;
  bool Desatualizada = false;
  bool ImplantadoSemMoeda = false;
  int LinhasBloco = 0;  // 0: every row at once
  std::unique_ptr<Nutildb::TnLeituraEmBlocos> Lctos;
  TField *Lado = nullptr, *Data = nullptr, *Chave = nullptr, *Contra = nullptr, *Estab = nullptr, *Hist = nullptr,
         *Compl = nullptr, *Documento = nullptr, *Origem = nullptr, *DescrOrigem = nullptr, *Apelido = nullptr,
         *Valor = nullptr, *Moeda = nullptr, *Posicao = nullptr;
  // The account under way (index into Contas), whether its previous-balance
  // row was given, and its running balance in cents.
  std::size_t Conta = 0;
  bool Aberta = false;
  int64_t Saldo = 0;
  bool Fim = false;

  // The position of the current entry's account; none past the last entry.
  std::size_t PosicaoAtual() const {
    return Lctos && !Lctos->Eof() ? std::size_t(Posicao->AsLargeInt()) : Contas.size();
  }
};

TnCtbDPConsultaContaCtb::TnCtbDPConsultaContaCtb() {
  DeclararParametros(Padroes());
  DefinirCampos();
}

TnCtbDPConsultaContaCtb::~TnCtbDPConsultaContaCtb() = default;

void TnCtbDPConsultaContaCtb::Inicializar() {
  RestaurarPadroes(Padroes());
}

void TnCtbDPConsultaContaCtb::DefinirCampos() {
  TnClientDataSet* r = Result();
  r->FieldDefs().Clear();
  r->FieldDefs().Add("CONTACTB", ftInteger);
  r->FieldDefs().Add("CLASSIFCONTA", ftString, 30);
  r->FieldDefs().Add("DESCRCONTA", ftString, 100);
  r->FieldDefs().Add("DATALCTOCTB", ftDate);
  r->FieldDefs().Add("HISTORICO", ftString, 400);
  r->FieldDefs().Add("CONTRAPARTIDA", ftString, 20);
  r->FieldDefs().Add("APELIDOESTAB", ftString, 10);
  r->FieldDefs().Add("CODIGOORIGLCTOCTB", ftString, 5);
  r->FieldDefs().Add("ORIGEMLCTO", ftString, 60);
  r->FieldDefs().Add("CHAVELCTOCTB", ftInteger);
  r->FieldDefs().Add("NUMERODCTO", ftString, 20);
  r->FieldDefs().Add("VALORSALDOANT", ftFloat);
  r->FieldDefs().Add("VALORLCTODEB", ftFloat);
  r->FieldDefs().Add("VALORLCTOCRED", ftFloat);
  r->FieldDefs().Add("VALORSALDODEB", ftString, 25);
  r->FieldDefs().Add("VALORSALDOCRED", ftString, 25);
  r->FieldDefs().Add("CODIGOESTAB", ftInteger);
  r->CreateDataSet();
  r->SetLogChanges(false);
}

void TnCtbDPConsultaContaCtb::Executar() {
  Interrompido = false;
  FConsultas = 0;
  Param("pUsouValorCotacaoInvalida")->SetValue("0");
  Param("pImplSaldoMoedaInvalida")->SetValue("0");
  TnClientDataSet* res = Result();
  if (!res->Active() || res->FieldCount() != 17) DefinirCampos();
  res->EmptyDataSet();
  FLeitura.reset();

  // ---- parameters
  const TnpqPowerParam& p = FParams;
  TnConfigSaldo cfg = LerConfigSaldo(p);
  cfg.SomenteSaldoAnterior = true;
  const std::vector<Nctbsfuncoes_u::TnFaixa> faixas = Nctbsfuncoes_u::LerIntervaloNumerico(P::Intervalo(p, "pContaCtb"));
  const std::string ordemTexto = P::Texto(p, "pOrdem");
  int ordem = 1;
  if (!ordemTexto.empty() && (!TryStrToInt(ordemTexto, ordem) || ordem < 0 || ordem > 3))
    throw Exception(Format(Zhconsts::nCtbSDPOrdemInvalida, {Variant(TextoParaMensagem(ordemTexto))}));
  if (ordem == 0) ordem = 1;
  const bool contasSemMov = P::Flag(p, "pContasSemMov", true);
  const bool ocultarCliFor = P::Flag(p, "pOcultarClienteFornecedor", false);
  const bool debAntesCred = P::Flag(p, "pListarDebCred", false);
  const int idioma = P::Inteiro(p, "pCodigoIdioma", 0);
  const Nfiltrolistagem_u::TnFiltroListagem filtros = Nfiltrolistagem_u::TnFiltroListagem::Ler(p);
  TnrwReport* relatorio = P::Relatorio(p);
  auto cancelou = [&](int passo) { return Cancelou(relatorio, passo, 4); };

  // ---- the accounts: the analytic accounts selected, in the asked order
  auto plano = ConsultarPlano(cfg.CodigoEmpresa, idioma);
  ++FConsultas;
  const std::array<int, 10> naturezas = Nctbsfuncoes_u::NaturezasGrupos(cfg.CodigoEmpresa);
  ++FConsultas;
  // Customer and supplier account ranges of the company's person group.
  std::vector<Nctbsfuncoes_u::TnFaixa> cliFor;
  if (ocultarCliFor) {
    auto g = Nutildb::Query(
        "select G.INTCONTACLIINI, G.INTCONTACLIFIM, G.INTCONTAFORINI, G.INTCONTAFORFIM from CFGPLANOESPEC C "
        "join GRUPESSOA G on G.CODIGOGRUPESSOA = C.CODIGOGRUPESSOA where C.CODIGOEMPRESA = :pCodigoEmpresa",
        Variant(cfg.CodigoEmpresa));
    ++FConsultas;
    for (g->First(); !g->Eof(); g->Next())
      for (int k = 0; k < 4; k += 2)
        if (!g->Fields(k)->IsNull() && !g->Fields(k + 1)->IsNull())
          cliFor.push_back({g->Fields(k)->AsLargeInt(), g->Fields(k + 1)->AsLargeInt()});
  }
  struct TLinhaPlano {
    TConta Conta;
    int Tipo;
  };
  std::vector<TLinhaPlano> linhasPlano;
  std::vector<std::string> raizes;
  for (plano->First(); !plano->Eof(); plano->Next()) {
    TLinhaPlano l;
    l.Conta.Codigo = plano->Fields(0)->AsLargeInt();
    l.Conta.Classif = Trim(plano->Fields(1)->AsString());
    l.Conta.Descr = plano->Fields(2)->AsString();
    l.Conta.Natureza = naturezas[Nctbsfuncoes_u::GrupoClassificacao(l.Conta.Classif)];
    l.Tipo = plano->Fields(3)->AsInteger();
    if (l.Tipo == 1 && Nctbsfuncoes_u::FaixaContem(faixas, l.Conta.Codigo)) raizes.push_back(l.Conta.Classif);
    linhasPlano.push_back(std::move(l));
  }
  std::vector<TConta> contas;
  for (const TLinhaPlano& l : linhasPlano) {
    if (l.Tipo == 1) continue;
    if (!faixas.empty()) {
      bool sel = Nctbsfuncoes_u::FaixaContem(faixas, l.Conta.Codigo);
      for (std::size_t i = 0; !sel && i < raizes.size(); ++i) sel = Nctbsfuncoes_u::ClassifSubordinada(l.Conta.Classif, raizes[i]);
      if (!sel) continue;
    }
    if (ocultarCliFor && Nctbsfuncoes_u::FaixaContem(cliFor, l.Conta.Codigo)) continue;
    contas.push_back(l.Conta);
  }
  std::sort(contas.begin(), contas.end(), [ordem](const TConta& a, const TConta& b) {
    if (ordem == 2) return a.Codigo < b.Codigo;
    if (ordem == 3) return std::tie(a.Descr, a.Classif, a.Codigo) < std::tie(b.Descr, b.Classif, b.Codigo);
    return std::tie(a.Classif, a.Codigo) < std::tie(b.Classif, b.Codigo);
  });
  std::vector<int64_t> codigos;
  for (const TConta& c : contas) codigos.push_back(c.Codigo);
  std::sort(codigos.begin(), codigos.end());
  // Restrict the statements only to a proper part of the analytic accounts.
  const std::size_t analiticas = std::size_t(std::count_if(linhasPlano.begin(), linhasPlano.end(),
                                                           [](const TLinhaPlano& l) { return l.Tipo != 1; }));
  const bool restringir = contas.size() < analiticas;
  if (restringir) {
    cfg.RestringirContas = true;
    cfg.Contas = codigos;
  }
  if (cancelou(1)) return;

  // ---- the balances before the period
  TnResultadoSaldo saldos = CalcularSaldos(cfg);
  FConsultas += saldos.Consultas;
  std::unordered_set<int64_t> codigosPlano;
  codigosPlano.reserve(linhasPlano.size());
  for (const TLinhaPlano& l : linhasPlano) codigosPlano.insert(l.Conta.Codigo);
  if (!restringir)
    ConferirContasDoPlano(saldos, cfg.CodigoEmpresa, [&](int64_t conta) { return codigosPlano.count(conta) > 0; });
  std::unordered_map<int64_t, int64_t> anterior;
  for (const TnSaldoAnterior& a : saldos.Anteriores) anterior[a.Conta] += a.Saldo;
  bool desatualizada = saldos.CotacaoDesatualizada;
  if (cancelou(2)) return;

  // ---- the entries of the period, both sides
  const TnModoValor modo = saldos.Modo;
  const bool funcional = modo == TnModoValor::Funcional || modo == TnModoValor::FuncionalEmReais;
  Nutilmoeda_u::TnTabelaCotacao taxas;
  if (modo != TnModoValor::Reais) {
    taxas.Carregar(saldos.MoedaConversao);
    ++FConsultas;
  }
  std::map<std::string, Variant> marcadores = {{"PCODIGOEMPRESA", Variant(cfg.CodigoEmpresa)},
                                               {"PDATAINICIAL", Variant::Date(cfg.DataInicial)},
                                               {"PDATAFINAL", Variant::Date(cfg.DataFinal)},
                                               {"PDIASEGUINTE", Variant::Date(DiaSeguinte(cfg.DataFinal))}};
  filtros.Marcadores(marcadores);
  auto listagem = [&](const std::string& a, const std::string& valor, const std::string& compl_, bool zeramento) {
    return filtros.Condicao(a, valor, compl_, zeramento);
  };
  std::string datasL, datasZ;
  if (cfg.TemDataInicial) datasL += " and L.DATALCTOCTB >= :pDataInicial", datasZ += " and Z.DATAZERAMENTO >= :pDataInicial";
  // The last day read whole (before the next), so that a day stored with
  // more after it is read, and refused by name.
  if (cfg.TemDataFinal)
    datasL += " and L.DATALCTOCTB < :pDiaSeguinte", datasZ += " and Z.DATAZERAMENTO < :pDiaSeguinte";
  const std::string lista = Lista(codigos);
  const std::string condL = CondicaoLancamentos(cfg, {"L.DATALCTOCTB", "L.CODIGOESTAB", "L.CODIGOHISTCTB", "L.CODIGOORIGLCTOCTB"}, false) +
                            listagem("L", "L.VALORLCTOCTB", "L.COMPLHIST", false);
  // The entries come in the order of the accounts: each account's position
  // in the asked order joins the query, and the rows sort by it.
  //
  // On SQLite, the position is an expression of the account (a search over
  // the accounts sorted by code), and the entries of the whole chart are
  // read through the company-and-date index: it holds the branch, so an
  // entry of another branch is passed over in the index, and the entries'
  // rows are then read in the order they are stored. Read account by
  // account instead, through the account-and-date index, every entry of
  // every branch is looked up in the table, the period's rows over and over
  // in no order (at a million entries most of these look-ups miss the page
  // cache). A proper part of the chart keeps the account-led reading: the
  // accounts' list then leads through their index.
  //
  // On PostgreSQL the positions are a table of values joined to the entries.
  const bool posicaoPorExpressao = nDMConexao::Connection()->Engine() == "sqlite";
  std::vector<std::pair<int64_t, std::size_t>> porConta;
  for (std::size_t i = 0; i < contas.size(); ++i) porConta.emplace_back(contas[i].Codigo, i);
  std::sort(porConta.begin(), porConta.end());
  auto posicao = [&](const std::string& conta) {
    if (!posicaoPorExpressao) return std::string("PC.POS");
    std::string expr;
    PosicaoPorBusca(conta, porConta.data(), porConta.size(), expr);
    return expr;
  };
  auto daConta = [&](const std::string& conta) {
    if (!posicaoPorExpressao) return " and " + conta + " = PC.CONTA";
    // "+" keeps the account's index out of a whole chart's reading.
    return std::string(" and ") + (restringir ? "" : "+") + conta + " in (" + lista + ")";
  };
  std::string sql;
  for (int lado = 1; lado <= 2; ++lado) {
    const std::string conta = lado == 1 ? "L.CONTACTBDEB" : "L.CONTACTBCRED";
    const std::string contra = lado == 1 ? "L.CONTACTBCRED" : "L.CONTACTBDEB";
    sql += std::string(lado == 1 ? "" : " union all ") + "select " + std::to_string(lado) + " as LADO, " + conta +
           " as CONTA, L.DATALCTOCTB as DATA, L.CHAVELCTOCTB as CHAVE, " + contra +
           " as CONTRA, L.CODIGOESTAB as ESTAB, H.DESCRHISTCTB as DESCRHIST, L.COMPLHIST as COMPL, "
           "L.NUMERODCTO as DOCUMENTO, L.CODIGOORIGLCTOCTB as ORIGEM, O.DESCRORIGLCTOCTB as DESCRORIGEM, "
           "E.APELIDOESTAB as APELIDO, L.VALORLCTOCTB as VALOR, " +
           std::string(funcional ? "L.VALORLCTOMOEDA" : "cast(null as numeric(15,2))") + " as MOEDA, " +
           posicao(conta) + " as POS from " +
           (posicaoPorExpressao ? "LCTOCTB L" : "POSICAOCONTA PC cross join LCTOCTB L") +
           " left join HISTORICOCTB H on H.CODIGOHISTCTB = L.CODIGOHISTCTB "
           "left join ORIGEMLCTOCTB O on O.CODIGOORIGLCTOCTB = L.CODIGOORIGLCTOCTB "
           "left join ESTAB E on E.CODIGOEMPRESA = L.CODIGOEMPRESA and E.CODIGOESTAB = L.CODIGOESTAB "
           "where L.CODIGOEMPRESA = :pCodigoEmpresa" + daConta(conta) + datasL + condL +
           (restringir && !posicaoPorExpressao ? " and " + conta + " in (" + lista + ")" : std::string());
  }
  const bool comZeramento = funcional && IncluiZeramento(cfg) && !filtros.ExigeDocumentoOuUsuario();
  if (comZeramento) {
    const std::string condZ =
        CondicaoLancamentos(cfg, {"Z.DATAZERAMENTO", "Z.CODIGOESTAB", "Z.CODIGOHISTCTB", "Z.CODIGOORIGLCTOCTB"}, true) +
        listagem("Z", "Z.VALORZERAMENTO", "Z.COMPLHIST", true);
    for (int lado = 1; lado <= 2; ++lado) {
      const std::string conta = lado == 1 ? "Z.CONTACTBDEB" : "Z.CONTACTBCRED";
      const std::string contra = lado == 1 ? "Z.CONTACTBCRED" : "Z.CONTACTBDEB";
      sql += " union all select " + std::to_string(lado) + " as LADO, " + conta +
             " as CONTA, Z.DATAZERAMENTO as DATA, Z.CHAVEZERAMENTO as CHAVE, " + contra +
             " as CONTRA, Z.CODIGOESTAB as ESTAB, H.DESCRHISTCTB as DESCRHIST, Z.COMPLHIST as COMPL, "
             "cast(null as varchar(20)) as DOCUMENTO, Z.CODIGOORIGLCTOCTB as ORIGEM, O.DESCRORIGLCTOCTB as DESCRORIGEM, "
             "E.APELIDOESTAB as APELIDO, cast(null as numeric(15,2)) as VALOR, Z.VALORZERAMENTO as MOEDA, " +
             posicao(conta) + " as POS from ZERAMENTOCTBMOEDA Z" +
             (posicaoPorExpressao ? "" : " join POSICAOCONTA PC on PC.CONTA = " + conta) +
             " left join HISTORICOCTB H on H.CODIGOHISTCTB = Z.CODIGOHISTCTB "
             "left join ORIGEMLCTOCTB O on O.CODIGOORIGLCTOCTB = Z.CODIGOORIGLCTOCTB "
             "left join ESTAB E on E.CODIGOEMPRESA = Z.CODIGOEMPRESA and E.CODIGOESTAB = Z.CODIGOESTAB "
             "where Z.CODIGOEMPRESA = :pCodigoEmpresa and " + conta + " is not null" + datasZ + condZ +
             (restringir || posicaoPorExpressao ? " and " + conta + " in (" + lista + ")" : std::string());
    }
  }
  if (!contas.empty() && !posicaoPorExpressao) {
    std::string posicoes;
    for (std::size_t i = 0; i < contas.size(); ++i)
      posicoes += (i ? ", (" : "(") + std::to_string(i) + ", " + std::to_string(contas[i].Codigo) + ")";
    sql = "with POSICAOCONTA(POS, CONTA) as (values " + posicoes + ") " + sql;
  }
  sql += debAntesCred ? " order by 15, 3, 1, 4" : " order by 15, 3, 4, 1";
  auto leitura = std::make_unique<TnLeitura>();
  if (!contas.empty()) {
    ParsedSQL parsed = ParseMarkers(sql, false);
    VariantArray valores;
    for (const std::string& n : parsed.Names) valores.push_back(marcadores.at(UpperCase(n)));
    leitura->Lctos = std::make_unique<Nutildb::TnLeituraEmBlocos>(sql, Variant(std::move(valores)));
    ++FConsultas;
    TnClientDataSet* l = leitura->Lctos->Tabela();
    leitura->Lado = l->Fields(0);
    leitura->Data = l->Fields(2);
    leitura->Chave = l->Fields(3);
    leitura->Contra = l->Fields(4);
    leitura->Estab = l->Fields(5);
    leitura->Hist = l->Fields(6);
    leitura->Compl = l->Fields(7);
    leitura->Documento = l->Fields(8);
    leitura->Origem = l->Fields(9);
    leitura->DescrOrigem = l->Fields(10);
    leitura->Apelido = l->Fields(11);
    leitura->Valor = l->Fields(12);
    leitura->Moeda = l->Fields(13);
    leitura->Posicao = l->Fields(14);
  }
  if (cancelou(3)) return;

  leitura->Empresa = cfg.CodigoEmpresa;
  leitura->Contas = std::move(contas);
  leitura->Empresa = cfg.CodigoEmpresa;
  leitura->Plano = std::move(codigosPlano);
  leitura->Anterior = std::move(anterior);
  leitura->ContasSemMov = contasSemMov;
  leitura->Modo = modo;
  leitura->Taxas = std::move(taxas);
  leitura->Desatualizada = desatualizada;
  leitura->ImplantadoSemMoeda = saldos.ImplantadoSemMoeda;
  leitura->LinhasBloco = std::max(0, P::Inteiro(p, "pLinhasBloco", 0));
  FLeitura = std::move(leitura);
  GerarLinhas();
  cancelou(4);
}

bool TnCtbDPConsultaContaCtb::ProximoBloco() {
  if (!FLeitura || FLeitura->LinhasBloco == 0 || FLeitura->Fim) return false;
  return GerarLinhas();
}

// Per account its previous-balance row, then its entries with the running
// balance; an account without entries only when it has a previous balance
// and "pContasSemMov" asks for it.
bool TnCtbDPConsultaContaCtb::GerarLinhas() {
  TnLeitura& e = *FLeitura;
  TnClientDataSet* res = Result();
  const std::size_t limite = e.LinhasBloco > 0 ? std::size_t(e.LinhasBloco) : SIZE_MAX;
  std::size_t linhas = 0;
  // The rows' values go one after the other into one vector, handed to the
  // table whole (a table block of rows taken over as it is): no row placed
  // into the table value by value.
  constexpr std::size_t kColunas = 17;
  constexpr std::size_t kLinhasTabela = std::size_t(TnClientDataSet::kBulkBlockRows);
  std::vector<Variant> linha;
  linha.reserve(std::min(limite, kLinhasTabela) * kColunas);
  std::string tDeb, tCred;
  auto entregar = [&] {
    if (!linha.empty()) res->BulkAppendRows(std::move(linha));
    linha.clear();
  };
  auto emitir = [&] {
    if (linhas == 0) {
      res->EmptyDataSet();
      res->BeginBulkLoad();
    }
    ++linhas;
    if (linhas % kLinhasTabela == 0) {
      entregar();
      linha.reserve(kLinhasTabela * kColunas);
    }
  };
  while (linhas < limite && e.Conta < e.Contas.size()) {
    const TConta& c = e.Contas[e.Conta];
    const bool temLctos = e.PosicaoAtual() == e.Conta;
    if (!e.Aberta) {
      auto an = e.Anterior.find(c.Codigo);
      e.Saldo = an != e.Anterior.end() ? an->second : 0;
      if (!temLctos && !(e.ContasSemMov && e.Saldo != 0)) {
        ++e.Conta;
        continue;
      }
      TextoSaldo(e.Saldo, c.Natureza, tDeb, tCred);
      const double antes = double(e.Saldo * c.Natureza) / 100.0;
      linha.emplace_back(static_cast<long long>(c.Codigo));
      linha.emplace_back(c.Classif);
      linha.emplace_back(c.Descr);
      linha.emplace_back();
      linha.emplace_back(std::string(Zhconsts::nCtbSSaldoAnterior));
      linha.emplace_back("");
      linha.emplace_back("");
      linha.emplace_back("");
      linha.emplace_back("");
      linha.emplace_back();
      linha.emplace_back("");
      linha.emplace_back(antes);
      linha.emplace_back(0.0);
      linha.emplace_back(0.0);
      linha.emplace_back(std::move(tDeb));
      linha.emplace_back(std::move(tCred));
      linha.emplace_back();
      emitir();
      e.Aberta = true;
      continue;
    }
    if (!temLctos) {
      ++e.Conta;
      e.Aberta = false;
      continue;
    }
    const bool debito = e.Lado->AsInteger() == 1;
    const TDateTime dia = DateOf(e.Data->AsDateTime());
    if (!e.Contra->IsNull() && !e.Plano.count(e.Contra->AsLargeInt()))
      Zhsfuncoes_u::RecusarContaForaDoPlano(e.Empresa, e.Contra->AsLargeInt(), e.Chave->AsLargeInt());
    double v = 0;
    switch (e.Modo) {
      case TnModoValor::Reais: v = e.Valor->AsFloat(); break;
      case TnModoValor::Conversao: v = e.Taxas.Converter(e.Valor->AsFloat(), dia, &e.Desatualizada); break;
      case TnModoValor::Funcional:
        v = !e.Moeda->IsNull() ? e.Moeda->AsFloat() : e.Taxas.Converter(e.Valor->AsFloat(), dia, &e.Desatualizada);
        break;
      case TnModoValor::FuncionalEmReais:
        v = !e.Moeda->IsNull() ? e.Taxas.ConverterParaReais(e.Moeda->AsFloat(), dia, &e.Desatualizada)
                               : e.Valor->AsFloat();
        break;
    }
    const int64_t cent = ValorEmCentavos(v, [&] {
      return "LCTOCTB, conta " + std::to_string(c.Codigo) + ", coluna VALORLCTOCTB";
    });
    const double antesLcto = double(e.Saldo * c.Natureza) / 100.0;
    // The running balance is printed: refused by name beyond what an amount
    // column holds, as the balance providers refuse an account's figures.
    auto ondeSaldo = [&] {
      return "lançamentos contábeis (LCTOCTB, VALORLCTOCTB) da empresa " + std::to_string(e.Empresa) + ", conta " +
             std::to_string(c.Codigo) + ", saldo após a chave " + std::to_string(e.Chave->AsLargeInt());
    };
    SomarCentavos(e.Saldo, debito ? cent : -cent, ondeSaldo);
    ConferirSoma(e.Saldo, ondeSaldo);
    TextoSaldo(e.Saldo, c.Natureza, tDeb, tCred);
    linha.emplace_back(static_cast<long long>(c.Codigo));
    linha.emplace_back(c.Classif);
    linha.emplace_back(c.Descr);
    linha.push_back(Variant::Date(dia));
    linha.emplace_back(Nutil::MontarHist(e.Hist->AsString(), e.Compl->AsString()));
    linha.emplace_back(e.Contra->IsNull() ? std::string() : e.Contra->AsString());
    linha.emplace_back(e.Apelido->AsString());
    linha.emplace_back(e.Origem->AsString());
    linha.emplace_back(e.DescrOrigem->AsString());
    linha.emplace_back(static_cast<long long>(e.Chave->AsLargeInt()));
    linha.emplace_back(e.Documento->AsString());
    linha.emplace_back(antesLcto);
    linha.emplace_back(debito ? double(cent) / 100.0 : 0.0);
    linha.emplace_back(debito ? 0.0 : double(cent) / 100.0);
    linha.emplace_back(std::move(tDeb));
    linha.emplace_back(std::move(tCred));
    linha.push_back(e.Estab->IsNull() ? Variant() : Variant(e.Estab->AsInteger()));
    emitir();
    e.Lctos->Next();
  }
  if (e.Conta >= e.Contas.size()) {
    e.Fim = true;
    e.Lctos.reset();  // the cursor closes as soon as the last row is read
  }
  if (linhas > 0) {
    entregar();
    res->EndBulkLoad();
  }
  Param("pUsouValorCotacaoInvalida")->SetValue(e.Desatualizada ? "1" : "0");
  Param("pImplSaldoMoedaInvalida")->SetValue(e.ImplantadoSemMoeda ? "1" : "0");
  return linhas > 0;
}

}  // namespace nrw
