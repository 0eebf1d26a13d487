/*
 * Builds the rows of the management ledger for one company, in one of two paths chosen by
 * "pSomentePartes". The ledger's run computes the balances before the period, loads every part
 * with one statement, notes which rows belong to each pair of account and centre, and then writes
 * headings, balances and parts group by group. The run with the parts alone skips balances and
 * headings and turns the statement into result rows block by block: Executar loads the first block
 * and ProximaParte the following ones. Between those calls the chart, the rates and the open
 * statement live in FPartes, which the next Executar drops.
 */
#include "host/providers/consultarazaoger.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "host/books/moeda.h"
#include "host/core/centavos.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "host/data/cursor.h"
#include "host/data/nutildb.h"
#include "host/ledger/zhconsts.h"
#include "host/providers/calculosaldoger.h"
#include "host/providers/filtrolistagem.h"
#include "host/providers/parametrosdp.h"
#include "host/report/report.h"

namespace nrw {

// Runs at load through a static object, so the class can be created by its name alone.
NRW_REGISTER_DM(TnCtbDPConsultaRazaoGer)

namespace {

using namespace Ncalculosaldoger_u;
using Ncalculosaldoctb_u::TnModoValor;
namespace P = Nparametrosdp_u;

// One list serves both the constructor, which declares the parameters, and Inicializar, which
// resets them. The two output flags at its end are declared here too, because Executar writes them
// through Param.
const std::vector<std::pair<const char*, const char*>>& Padroes() {
  static const std::vector<std::pair<const char*, const char*>> p = {
      {"pCodigoEmpresa", ""},
      {"pDataInicial", "01/01/0001"},
      {"pDataFinal", ""},
      {"pTipoMesclarPlano", "2"},
      {"pCodigoMoeda", "0"},
      {"pCodigoIdioma", ""},
      {"pCodigoCentroCusto", ""},
      {"pContaCtb", ""},
      {"pCodigoEstab", ""},
      {"pFiltroOrigemLcto", ""},
      {"pConsiderarFiltroLctoCtb", "1"},
      {"pOrdem", "1"},
      {"pListarContaSint", "1"},
      {"pListarCentroSint", "1"},
      {"pListarSaldo", "0"},
      {"pReferReport", ""},
      {"pCodigoHist", ""},
      {"pValorMin", ""},
      {"pValorMax", ""},
      {"pNumDocumento", ""},
      {"pComplementoHist", ""},
      {"pCodigoUsuario", ""},
      {"pCodigoOrigLctoCtb", ""},
      {"pCodigoLoteCtb", ""},
      {"pSomentePartes", "0"},
      {"pFilialPrimeiro", "0"},
      {"pUsouValorCotacaoInvalida", "0"},
      {"pImplSaldoMoedaInvalida", "0"},
  };
  return p;
}

// What is known of one pair. The initial range 0 to -1 is empty, so Ultima < Primeira marks a pair
// that has a previous balance but no parts in the period.
struct TPar {
  int64_t Anterior = 0;          // debit-positive cents
  int Primeira = 0, Ultima = -1; // rows of its parts in the statement (1-based)
};

// Columns of the parts' statement.
enum { kConta, kCentro, kData, kChave, kNatur, kValor, kMoeda, kMoedaCtb, kValorCtb, kEstab, kHist, kCompl, kApelido };

}  // namespace

// The parts of the period as the provider's rows: the pair's account and
// centre from the chart, the amounts in the run's currency. The whole
// statement's table (the ledger's run, which goes through it pair by pair)
// or, with "pSomentePartes", its rows a block at a time.
struct TnCtbDPConsultaRazaoGer::TPartes {
  TnPlanosGer Planos;
  bool ContasPrimeiro = true;
  TnModoValor Modo = TnModoValor::Reais;
  Nutilmoeda_u::TnTabelaCotacao Taxas;
  // Handed to each rate conversion. It starts from the balances' own flag, so the output parameter
  // covers previous balances as well as parts.
  bool Desatualizada = false;
  // Set only in the run with the parts alone, and reset once the statement ends; a null here is
  // what tells ProximaParte that nothing more can be read.
  std::unique_ptr<Nutildb::TnLeituraEmBlocos> Blocos;

  // The presentation's (group, sub-group) indexes of an analytic, selected
  // account and centre; false for any other pair.
  bool Indices(int64_t conta, int64_t centro, int& ig, int& is) const {
    return Planos.Indices(conta, centro, ContasPrimeiro, ig, is);
  }
  // An amount of the current part in the run's currency, in cents.
  int64_t EmMoeda(TnClientDataSet& partes, int reais, int moeda) {
    TField* fReais = partes.Fields(reais);
    TField* fMoeda = partes.Fields(moeda);
    auto onde = [&](TField* f) {
      // Built only when called, so the key and column are put into text just for the message that
      // needs them.
      return [&partes, f] { return "LCTOGER, chave " + partes.Fields(kChave)->AsString() + ", coluna " + f->FieldName(); };
    };
    // Reais takes the stored amount. Funcional prefers the amount stored in the currency and, when
    // that column is null, falls through to the conversion of the reais amount at the rate of the
    // part's day, as the remaining modes do for every amount.
    switch (Modo) {
      case TnModoValor::Reais: return ValorEmCentavos(fReais->AsFloat(), onde(fReais));
      case TnModoValor::Funcional:
        if (!fMoeda->IsNull()) return ValorEmCentavos(fMoeda->AsFloat(), onde(fMoeda));
        [[fallthrough]];
      default: {
        const TDateTime dia = DateOf(partes.Fields(kData)->AsDateTime());
        return ValorEmCentavos(Taxas.Converter(fReais->AsFloat(), dia, &Desatualizada), onde(fReais));
      }
    }
  }
  // The current part as a row of `res` (`conta` and `centro` its pair), with
  // the group's running balance `saldo` ("" when not kept).
  void Linha(TnClientDataSet& partes, TnClientDataSet* res, const TnItemGer& conta, const TnItemGer& centro,
             int64_t parte, const std::string& saldo) {
    // The side follows the sign of the nature: a negative one gives -1, anything else, zero
    // included, gives 1.
    const int lado = partes.Fields(kNatur)->AsInteger() < 0 ? -1 : 1;
    // The whole entry's amount has its own pair of columns and is converted here. The part's
    // amount arrives already converted, because the ledger's run needs it first for the running
    // balance.
    const int64_t lcto = EmMoeda(partes, kValorCtb, kMoedaCtb);
    TField* estab = partes.Fields(kEstab);
    // The values follow the field order of DefinirCampos, all 16 of them, so a change there has to
    // be made here and in the heading rows too. Cents become units at this point (12345 gives
    // 123.45), and the null Ordem is what marks the row as a part.
    res->BulkAppend({Variant::Date(DateOf(partes.Fields(kData)->AsDateTime())),
                     Variant(std::to_string(partes.Fields(kChave)->AsLargeInt())),
                     Variant(Nutil::MontarHist(partes.Fields(kHist)->AsString(), partes.Fields(kCompl)->AsString())),
                     Variant(double(lcto) / 100.0), Variant(double(parte) / 100.0),
                     Variant(partes.Fields(kApelido)->AsString()), Variant(static_cast<long long>(conta.Codigo)),
                     Variant(conta.Classif), Variant(conta.Descr), Variant(static_cast<long long>(centro.Codigo)),
                     Variant(centro.Classif), Variant(centro.Descr),
                     estab->IsNull() ? Variant() : Variant(estab->AsInteger()), Variant(lado), Variant(), Variant(saldo)});
  }
};

// The fields are built here as well, so the result table has its columns before the first run.
TnCtbDPConsultaRazaoGer::TnCtbDPConsultaRazaoGer() {
  DeclararParametros(Padroes());
  DefinirCampos();
}

// Defined here because TPartes is incomplete in the header, and unique_ptr needs the complete type
// to delete it.
TnCtbDPConsultaRazaoGer::~TnCtbDPConsultaRazaoGer() = default;

// Resets parameter values only; the result rows and a walk in progress stay as they are until the
// next Executar.
void TnCtbDPConsultaRazaoGer::Inicializar() {
  RestaurarPadroes(Padroes());
}

// Clearing the definitions first lets this run again on the same table object, which callers may
// already hold. Executar compares the field count with 16, so that number has to follow any field
// added or removed.
void TnCtbDPConsultaRazaoGer::DefinirCampos() {
  TnClientDataSet* r = Result();
  r->FieldDefs().Clear();
  r->FieldDefs().Add("Data", ftDate);
  r->FieldDefs().Add("Sequencia", ftString, 20);
  r->FieldDefs().Add("Historico", ftString, 400);
  r->FieldDefs().Add("ValorLctoCtb", ftFloat);
  r->FieldDefs().Add("ValorLctoGer", ftFloat);
  r->FieldDefs().Add("Filial", ftString, 10);
  r->FieldDefs().Add("ContaCtb", ftInteger);
  r->FieldDefs().Add("ClassifConta", ftString, 30);
  r->FieldDefs().Add("DescrConta", ftString, 100);
  r->FieldDefs().Add("CodigoCentroCusto", ftInteger);
  r->FieldDefs().Add("ClassifCentroCusto", ftString, 30);
  r->FieldDefs().Add("DescrCentroCusto", ftString, 60);
  r->FieldDefs().Add("CodigoEstab", ftInteger);
  r->FieldDefs().Add("NaturezaLctoGer", ftInteger);
  r->FieldDefs().Add("Ordem", ftInteger);
  r->FieldDefs().Add("Saldo", ftString, 25);
  r->CreateDataSet();
  r->SetLogChanges(false);
}

// The next block of parts into the result, as many rows as a block of the
// statement gives (parts of pairs not selected are passed over); the result
// left empty, at its end, when the statement has no more.
void TnCtbDPConsultaRazaoGer::LerBlocoDePartes() {
  TnClientDataSet* res = Result();
  res->EmptyDataSet();
  if (!FPartes || !FPartes->Blocos) return;
  Nutildb::TnLeituraEmBlocos& blocos = *FPartes->Blocos;
  TnClientDataSet& partes = *blocos.Tabela();
  res->BeginBulkLoad();
  int linhas = 0;
  // Only rows that reach the result are counted, so passing over unselected pairs can take the
  // loop through more than one block of the statement. The continue below still advances, since
  // Next is in the loop's header.
  for (; !blocos.Eof() && linhas < Nutildb::TnLeituraEmBlocos::kLinhasBloco; blocos.Next()) {
    int ig, is;
    const int64_t conta = partes.Fields(kConta)->AsLargeInt(), centro = partes.Fields(kCentro)->AsLargeInt();
    if (!FPartes->Indices(conta, centro, ig, is)) continue;
    // The pair's items, by the indexes just found (the first dimension's is
    // the account's when the accounts come first).
    const bool cp = FPartes->ContasPrimeiro;
    const TnItemGer& a = FPartes->Planos.Contas[std::size_t(cp ? ig : is)];
    const TnItemGer& k = FPartes->Planos.Centros[std::size_t(cp ? is : ig)];
    FPartes->Linha(partes, res, a, k, FPartes->EmMoeda(partes, kValor, kMoeda), "");
    ++linhas;
  }
  res->EndBulkLoad();
  res->First();
  // The rate flag is final only after the last part has been converted, so until then the
  // parameter keeps the "0" set by Executar. The reset destroys the reader, leaving the local
  // references blocos and partes dangling: nothing may use them after it.
  if (blocos.Eof()) {
    Param("pUsouValorCotacaoInvalida")->SetValue(FPartes->Desatualizada ? "1" : "0");
    FPartes->Blocos.reset();
  }
}

// Reads on only when the current block is used up. LerBlocoDePartes leaves the result on its first
// row, so the caller sees one continuous walk; in a ledger run FPartes is null and this is a plain
// Next.
void TnCtbDPConsultaRazaoGer::ProximaParte() {
  TnClientDataSet* res = Result();
  res->Next();
  if (res->Eof() && FPartes && FPartes->Blocos) LerBlocoDePartes();
}

void TnCtbDPConsultaRazaoGer::Executar() {
  Interrompido = false;
  FConsultas = 0;
  // Drops a walk that an earlier run left half read, before the result it was filling is emptied.
  FPartes.reset();
  // Both outputs return to "0" at once, so a run that is cancelled or raises does not show the
  // previous run's answer.
  Param("pUsouValorCotacaoInvalida")->SetValue("0");
  Param("pImplSaldoMoedaInvalida")->SetValue("0");
  TnClientDataSet* res = Result();
  if (!res->Active() || res->FieldCount() != 16) DefinirCampos();
  res->EmptyDataSet();

  // ---- parameters
  const TnpqPowerParam& p = FParams;
  TnConfigSaldoGer cfg;
  cfg.Base = Ncalculosaldoctb_u::LerConfigSaldo(p);
  // The movement of the period is not asked for here; it is added part by part to the running
  // balance below.
  cfg.SomenteSaldoAnterior = true;
  const Ncalculosaldoctb_u::TnConfigSaldo& c = cfg.Base;
  const bool contasPrimeiro = P::Inteiro(p, "pTipoMesclarPlano", 2) == 2;
  const std::string ordemTexto = P::Texto(p, "pOrdem");
  int ordem = 1;
  // Blank keeps order 1. Text that is no integer, or a number outside 0 to 3, raises: "4" and "x"
  // are both refused.
  if (!ordemTexto.empty() && (!TryStrToInt(ordemTexto, ordem) || ordem < 0 || ordem > 3))
    throw Exception(Format(Zhconsts::nCtbSDPOrdemInvalida, {Variant(TextoParaMensagem(ordemTexto))}));
  const int idioma = P::Inteiro(p, "pCodigoIdioma", 0);
  const Nfiltrolistagem_u::TnFiltroListagem filtros = Nfiltrolistagem_u::TnFiltroListagem::Ler(p);
  const std::string contaTexto = P::Intervalo(p, "pContaCtb");
  const std::string centroTexto = P::Intervalo(p, "pCodigoCentroCusto");
  for (const char* n : {"pListarContaSint", "pListarCentroSint"}) P::Flag(p, n, true);
  P::Inteiro(p, "pListarSaldo", 0);
  const bool somentePartes = P::Flag(p, "pSomentePartes", false);
  const bool filialPrimeiro = P::Flag(p, "pFilialPrimeiro", false);
  TnrwReport* relatorio = P::Relatorio(p);
  auto cancelou = [&](int passo) { return Cancelou(relatorio, passo, 4); };

  // ---- chart, centres, selection; the balances before the period
  auto leitor = std::make_unique<TPartes>();
  // The reference stays good after leitor is moved into FPartes, since only the pointer changes
  // hands and not the object.
  TPartes& L = *leitor;
  L.Planos = CarregarPlanosGer(c.CodigoEmpresa, idioma, contaTexto, "", centroTexto, "");
  L.ContasPrimeiro = contasPrimeiro;
  TnPlanosGer& planos = L.Planos;
  FConsultas += planos.Consultas;
  AplicarSelecao(planos, cfg);
  TnResultadoSaldoGer saldos;
  int moedaTaxas = 0;
  // Without balances to compute, only the currency mode of the parts and the currency for the
  // rates are still needed.
  if (somentePartes) {
    saldos.Modo = ModoDasPartes(c, &moedaTaxas);
    saldos.MoedaConversao = saldos.Modo != TnModoValor::Reais ? moedaTaxas : 0;
  } else {
    saldos = CalcularSaldosGer(cfg);
    FConsultas += saldos.Consultas;
  }
  L.Desatualizada = saldos.CotacaoDesatualizada;
  if (cancelou(1)) return;

  // Pairs by (group index, sub-group index) of the presentation.
  std::vector<TnItemGer>& itG = contasPrimeiro ? planos.Contas : planos.Centros;
  std::vector<TnItemGer>& itS = contasPrimeiro ? planos.Centros : planos.Contas;
  // Ordered by index on both levels, which fixes the order of the groups in the result and the
  // starting order of their sub-groups.
  std::map<int, std::map<int, TPar>> pares;
  for (const TnSaldoAnteriorGer& a : saldos.Anteriores) {
    int ig, is;
    if (L.Indices(a.Conta, a.Centro, ig, is)) pares[ig][is].Anterior += a.Saldo;
  }

  // ---- the parts of the period, one statement, by group and sub-group code
  L.Modo = saldos.Modo;
  // Functional mode needs the rates too, for the parts that have no amount stored in the currency.
  if (L.Modo != TnModoValor::Reais) {
    L.Taxas.Carregar(saldos.MoedaConversao);
    ++FConsultas;
  }
  // Outside functional mode two null columns stand in for the currency amounts, so every column
  // keeps the position the enum gives it. The select list and the enum have to change together.
  const bool funcional = L.Modo == TnModoValor::Funcional;
  std::string sql =
      "select G.CONTACTB, G.CODIGOCENTROCUSTO, G.DATALCTOCTB, G.CHAVELCTOCTB, G.NATURLCTOCTB, G.VALORLCTOGER, " +
      std::string(funcional ? "G.VALORLCTOGERMOEDA, L.VALORLCTOMOEDA" : "cast(null as numeric(15,2)), cast(null as numeric(15,2))") +
      ", L.VALORLCTOCTB, L.CODIGOESTAB, H.DESCRHISTCTB, L.COMPLHIST, E.APELIDOESTAB from LCTOGER G "
      "join LCTOCTB L on L.CODIGOEMPRESA = G.CODIGOEMPRESA and L.CHAVELCTOCTB = G.CHAVELCTOCTB "
      "left join HISTORICOCTB H on H.CODIGOHISTCTB = L.CODIGOHISTCTB "
      "left join ESTAB E on E.CODIGOEMPRESA = L.CODIGOEMPRESA and E.CODIGOESTAB = L.CODIGOESTAB "
      "where G.CODIGOEMPRESA = :pCodigoEmpresa and G.CONTACTB is not null and G.CODIGOCENTROCUSTO is not null";
  if (c.TemDataInicial) sql += " and G.DATALCTOCTB >= :pDataInicial";
  if (c.TemDataFinal) sql += " and G.DATALCTOCTB <= :pDataFinal";
  sql += CondicaoPartes(cfg, "G", "L") + filtros.Condicao("L", "G.VALORLCTOGER", "L.COMPLHIST", false);
  // "ZZ" alone asks only for zeroing entries, which have no parts.
  if (Ncalculosaldoctb_u::CondicaoOrigens(c.FiltroOrigemLcto, "X", nullptr) == " and 1 = 0") sql += " and 1 = 0";
  const std::string grupo = contasPrimeiro ? "G.CONTACTB" : "G.CODIGOCENTROCUSTO";
  const std::string sub = contasPrimeiro ? "G.CODIGOCENTROCUSTO" : "G.CONTACTB";
  if (somentePartes) {
    // A journal's order: group, day and branch (a missing one first on both
    // engines), then the other dimension; per branch, the branch first.
    const std::string filial = "L.CODIGOESTAB is not null, L.CODIGOESTAB";
    sql += " order by " + (filialPrimeiro ? filial + ", " : std::string()) + grupo +
           ", G.DATALCTOCTB is not null, G.DATALCTOCTB, " + filial + ", " + sub;
  } else {
    // Group and then sub-group keep the parts of a pair on consecutive rows, without which one
    // first and last row could not describe them.
    sql += " order by " + grupo + ", " + sub + ", G.DATALCTOCTB";
  }
  // Settles ties within a day, so the rows and their running balances come out in the same order
  // at each run.
  sql += ", G.CHAVELCTOCTB, G.SEQLCTOGER";
  std::map<std::string, Variant> marcadores = {{"PCODIGOEMPRESA", Variant(c.CodigoEmpresa)},
                                               {"PDATAINICIAL", Variant::Date(DateOf(c.DataInicial))},
                                               {"PDATAFINAL", Variant::Date(DateOf(c.DataFinal))}};
  filtros.Marcadores(marcadores);
  ParsedSQL parsed = ParseMarkers(sql, false);
  VariantArray valores;
  // Values go in the order in which the statement names its markers. The map may hold more than it
  // uses, such as a date whose condition was not added, but a marker missing from it makes at()
  // throw; its keys must be in upper case.
  for (const std::string& n : parsed.Names) valores.push_back(marcadores.at(UpperCase(n)));
  if (somentePartes) {
    // A block of the statement at a time, each made a block of the result
    // (ProximaParte): the run holds one block whatever the period.
    L.Blocos = std::make_unique<Nutildb::TnLeituraEmBlocos>(sql, Variant(std::move(valores)));
    ++FConsultas;
    // The reader has to outlive this call, because ProximaParte goes on with it.
    FPartes = std::move(leitor);
    LerBlocoDePartes();
    return;
  }
  auto partes = Nutildb::Query(sql, Variant(std::move(valores)));
  ++FConsultas;
  {
    TField *fConta = partes->Fields(kConta), *fCentro = partes->Fields(kCentro);
    int n = 0;
    TPar* atual = nullptr;
    int64_t contaAtual = -1, centroAtual = -1;
    // First pass over the parts, which only notes row ranges. Every row is counted, selected or
    // not, because n is later used as a record number: with rows 1 to 3 of one pair, 4 and 5 of an
    // unselected pair and 6 of another, the ranges are 1 to 3 and 6 to 6.
    for (partes->First(); !partes->Eof(); partes->Next()) {
      ++n;
      const int64_t conta = fConta->AsLargeInt(), centro = fCentro->AsLargeInt();
      if (conta != contaAtual || centro != centroAtual) {
        contaAtual = conta, centroAtual = centro;
        int ig, is;
        // Also creates the entry of a pair that had no previous balance. The pointer stays valid
        // while other pairs are inserted, as map nodes do not move.
        atual = L.Indices(conta, centro, ig, is) ? &pares[ig][is] : nullptr;
        if (atual) atual->Primeira = n;
      }
      if (atual) atual->Ultima = n;
    }
  }
  if (cancelou(2)) return;

  // ---- rows
  const Variant dataAnterior = c.TemDataInicial ? Variant::Date(DateOf(c.DataInicial) - 1) : Variant();
  auto cabecalho = [&](const TnItemGer& it, bool ehConta) {
    return std::string(ehConta ? "Conta: " : "Centro de Custo: ") + std::to_string(it.Codigo) + " - " + it.Classif + "   " +
           it.Descr;
  };
  const TnItemGer* conta = nullptr;
  const TnItemGer* centro = nullptr;
  // A heading or a balance row; the dimension columns from `conta` and
  // `centro` (either may be null).
  auto linha = [&](const Variant& data, const std::string& hist, double valor, int natureza, int ordemLinha,
                   const std::string& saldo) {
    auto cod = [](const TnItemGer* i) { return i ? Variant(static_cast<long long>(i->Codigo)) : Variant(); };
    // Both amount columns get the same value, and the empty Sequencia tells these rows from the
    // parts.
    res->BulkAppend({data, Variant(std::string()), Variant(hist), Variant(valor), Variant(valor), Variant(std::string()),
                     cod(conta), Variant(conta ? conta->Classif : std::string()),
                     Variant(conta ? conta->Descr : std::string()), cod(centro),
                     Variant(centro ? centro->Classif : std::string()), Variant(centro ? centro->Descr : std::string()),
                     Variant(), Variant(natureza), Variant(ordemLinha), Variant(saldo)});
  };
  // TextoSaldo fills separate texts for the two sides; the one that is not empty is taken.
  auto saldoTexto = [](int64_t devedor, int natureza) {
    std::string d, k;
    Ncalculosaldoctb_u::TextoSaldo(devedor, natureza, d, k);
    return d.empty() ? k : d;
  };
  res->BeginBulkLoad();
  for (auto& [ig, subs] : pares) {
    const TnItemGer& g = itG[std::size_t(ig)];
    bool temAlgo = false;
    int64_t saldoGrupo = 0;
    for (const auto& [is, par] : subs) {
      saldoGrupo += par.Anterior;
      // Looks at each pair and not at the sum: two pairs with 100.00 and -100.00 leave the group
      // at zero, yet it still has rows to show.
      temAlgo = temAlgo || par.Anterior != 0 || par.Ultima >= par.Primeira;
    }
    if (!temAlgo) continue;
    const int naturGrupo = g.Natureza;
    (contasPrimeiro ? conta : centro) = &g;
    (contasPrimeiro ? centro : conta) = nullptr;
    // linha reads the conta and centro pointers, so they are set before each call; with the other
    // dimension null, its columns stay blank on the group's rows.
    linha(Variant(), cabecalho(g, contasPrimeiro), 0, naturGrupo, 1, "");
    // Balances are kept debit-positive, and the nature turns the sign: -50000 cents under nature
    // -1 shows as 500.00.
    linha(dataAnterior, Zhconsts::nCtbSSaldoAnterior, double(saldoGrupo * naturGrupo) / 100.0, naturGrupo, 3,
          saldoTexto(saldoGrupo, naturGrupo));
    // The sub-groups in the asked order.
    std::vector<int> ordemSub;
    for (const auto& [is, par] : subs)
      if (par.Anterior != 0 || par.Ultima >= par.Primeira) ordemSub.push_back(is);
    // Orders 0 and 1 compare the indexes themselves. Equal codes keep index order because the sort
    // is stable, and equal descriptions are settled by classification.
    std::stable_sort(ordemSub.begin(), ordemSub.end(), [&](int a, int b) {
      const TnItemGer &x = itS[std::size_t(a)], &y = itS[std::size_t(b)];
      if (ordem == 2) return x.Codigo < y.Codigo;
      if (ordem == 3) return std::tie(x.Descr, x.Classif) < std::tie(y.Descr, y.Classif);
      return a < b;
    });
    for (int is : ordemSub) {
      const TnItemGer& s = itS[std::size_t(is)];
      const TPar& par = subs.at(is);
      (contasPrimeiro ? centro : conta) = &s;
      const int naturSub = contasPrimeiro ? g.Natureza : s.Natureza;  // always the account's
      linha(Variant(), cabecalho(s, !contasPrimeiro), 0, naturSub, 2, "");
      linha(dataAnterior, Zhconsts::nCtbSSaldoAnterior, double(par.Anterior * naturSub) / 100.0, naturSub, 3,
            saldoTexto(par.Anterior, naturSub));
      if (par.Ultima < par.Primeira) continue;
      // The sub-groups may come in another order than the statement's, so each one jumps to its
      // own first row.
      partes->SetRecNo(par.Primeira);
      for (int n = par.Primeira; n <= par.Ultima && !partes->Eof(); ++n, partes->Next()) {
        const int lado = partes->Fields(kNatur)->AsInteger() < 0 ? -1 : 1;
        const int64_t parte = L.EmMoeda(*partes, kValor, kMoeda);
        // The running balance is printed: refused by name beyond what an
        // amount column holds.
        auto ondeSaldo = [&] {
          return "LCTOGER da empresa " + std::to_string(c.CodigoEmpresa) + ", " + cabecalho(g, contasPrimeiro) +
                 ", saldo após a chave " + partes->Fields(kChave)->AsString();
        };
        // The balance belongs to the group and runs on across its sub-groups: from 100000 cents, a
        // credit part of 25000 leaves 75000. The order of the sub-groups therefore changes the
        // balances on the way, but not the last one.
        SomarCentavos(saldoGrupo, lado * parte, ondeSaldo);
        ConferirSoma(saldoGrupo, ondeSaldo);
        L.Linha(*partes, res, *conta, *centro, parte, saldoTexto(saldoGrupo, naturGrupo));
      }
    }
  }
  res->EndBulkLoad();
  // Written after the loop because converting the parts and their entries' amounts can still
  // change the flag.
  Param("pUsouValorCotacaoInvalida")->SetValue(L.Desatualizada ? "1" : "0");
  Param("pImplSaldoMoedaInvalida")->SetValue(saldos.ImplantadoSemMoeda ? "1" : "0");
  // The rows are complete by now, so the answer is not needed; a cancel at this step still sets
  // Interrompido.
  cancelou(4);
}

}  // namespace nrw
