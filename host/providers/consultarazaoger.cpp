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
#include "host/data/nutildb.h"
#include "host/ledger/zhconsts.h"
#include "host/providers/calculosaldoger.h"
#include "host/providers/filtrolistagem.h"
#include "host/providers/parametrosdp.h"
#include "host/report/report.h"

namespace nrw {

NRW_REGISTER_DM(TnCtbDPConsultaRazaoGer)

namespace {

using namespace Ncalculosaldoger_u;
using Ncalculosaldoctb_u::TnModoValor;
namespace P = Nparametrosdp_u;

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
      {"pUsouValorCotacaoInvalida", "0"},
      {"pImplSaldoMoedaInvalida", "0"},
  };
  return p;
}

struct TPar {
  int64_t Anterior = 0;          // debit-positive cents
  int Primeira = 0, Ultima = -1; // rows of its parts in the statement (1-based)
};

}  // namespace

TnCtbDPConsultaRazaoGer::TnCtbDPConsultaRazaoGer() {
  DeclararParametros(Padroes());
  DefinirCampos();
}

TnCtbDPConsultaRazaoGer::~TnCtbDPConsultaRazaoGer() = default;

void TnCtbDPConsultaRazaoGer::Inicializar() {
  RestaurarPadroes(Padroes());
}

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

void TnCtbDPConsultaRazaoGer::Executar() {
  Interrompido = false;
  FConsultas = 0;
  Param("pUsouValorCotacaoInvalida")->SetValue("0");
  Param("pImplSaldoMoedaInvalida")->SetValue("0");
  TnClientDataSet* res = Result();
  if (!res->Active() || res->FieldCount() != 16) DefinirCampos();
  res->EmptyDataSet();

  // ---- parameters
  const TnpqPowerParam& p = FParams;
  TnConfigSaldoGer cfg;
  cfg.Base = Ncalculosaldoctb_u::LerConfigSaldo(p);
  cfg.SomenteSaldoAnterior = true;
  const Ncalculosaldoctb_u::TnConfigSaldo& c = cfg.Base;
  const bool contasPrimeiro = P::Inteiro(p, "pTipoMesclarPlano", 2) == 2;
  const std::string ordemTexto = P::Texto(p, "pOrdem");
  int ordem = 1;
  if (!ordemTexto.empty() && (!TryStrToInt(ordemTexto, ordem) || ordem < 0 || ordem > 3))
    throw Exception(Format(Zhconsts::nCtbSDPOrdemInvalida, {Variant(TextoParaMensagem(ordemTexto))}));
  const int idioma = P::Inteiro(p, "pCodigoIdioma", 0);
  const Nfiltrolistagem_u::TnFiltroListagem filtros = Nfiltrolistagem_u::TnFiltroListagem::Ler(p);
  const std::string contaTexto = P::Intervalo(p, "pContaCtb");
  const std::string centroTexto = P::Intervalo(p, "pCodigoCentroCusto");
  for (const char* n : {"pListarContaSint", "pListarCentroSint"}) P::Flag(p, n, true);
  P::Inteiro(p, "pListarSaldo", 0);
  TnrwReport* relatorio = P::Relatorio(p);
  auto cancelou = [&](int passo) { return Cancelou(relatorio, passo, 4); };

  // ---- chart, centres, selection; the balances before the period
  TnPlanosGer planos = CarregarPlanosGer(c.CodigoEmpresa, idioma, contaTexto, "", centroTexto, "");
  FConsultas += planos.Consultas;
  AplicarSelecao(planos, cfg);
  TnResultadoSaldoGer saldos = CalcularSaldosGer(cfg);
  FConsultas += saldos.Consultas;
  bool desatualizada = saldos.CotacaoDesatualizada;
  if (cancelou(1)) return;

  // Pairs by (group index, sub-group index) of the presentation.
  std::vector<TnItemGer>& itG = contasPrimeiro ? planos.Contas : planos.Centros;
  std::vector<TnItemGer>& itS = contasPrimeiro ? planos.Centros : planos.Contas;
  auto indices = [&](int64_t conta, int64_t centro, int& ig, int& is) {
    auto a = planos.IndiceConta.find(conta);
    auto k = planos.IndiceCentro.find(centro);
    if (a == planos.IndiceConta.end() || k == planos.IndiceCentro.end()) return false;
    const TnItemGer &ca = planos.Contas[std::size_t(a->second)], &ck = planos.Centros[std::size_t(k->second)];
    if (ca.Tipo != 2 || ck.Tipo != 2 || !ca.Selecionado || !ck.Selecionado) return false;
    ig = contasPrimeiro ? a->second : k->second;
    is = contasPrimeiro ? k->second : a->second;
    return true;
  };
  std::map<int, std::map<int, TPar>> pares;
  for (const TnSaldoAnteriorGer& a : saldos.Anteriores) {
    int ig, is;
    if (indices(a.Conta, a.Centro, ig, is)) pares[ig][is].Anterior += a.Saldo;
  }

  // ---- the parts of the period, one statement, by group and sub-group code
  const TnModoValor modo = saldos.Modo;
  Nutilmoeda_u::TnTabelaCotacao taxas;
  if (modo != TnModoValor::Reais) {
    taxas.Carregar(saldos.MoedaConversao);
    ++FConsultas;
  }
  const bool funcional = modo == TnModoValor::Funcional;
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
  sql += contasPrimeiro ? " order by G.CONTACTB, G.CODIGOCENTROCUSTO" : " order by G.CODIGOCENTROCUSTO, G.CONTACTB";
  sql += ", G.DATALCTOCTB, G.CHAVELCTOCTB, G.SEQLCTOGER";
  std::map<std::string, Variant> marcadores = {{"PCODIGOEMPRESA", Variant(c.CodigoEmpresa)},
                                               {"PDATAINICIAL", Variant::Date(DateOf(c.DataInicial))},
                                               {"PDATAFINAL", Variant::Date(DateOf(c.DataFinal))}};
  filtros.Marcadores(marcadores);
  ParsedSQL parsed = ParseMarkers(sql, false);
  VariantArray valores;
  for (const std::string& n : parsed.Names) valores.push_back(marcadores.at(UpperCase(n)));
  auto partes = Nutildb::Query(sql, Variant(std::move(valores)));
  ++FConsultas;
  {
    TField *fConta = partes->Fields(0), *fCentro = partes->Fields(1);
    int n = 0;
    TPar* atual = nullptr;
    int64_t contaAtual = -1, centroAtual = -1;
    for (partes->First(); !partes->Eof(); partes->Next()) {
      ++n;
      const int64_t conta = fConta->AsLargeInt(), centro = fCentro->AsLargeInt();
      if (conta != contaAtual || centro != centroAtual) {
        contaAtual = conta, centroAtual = centro;
        int ig, is;
        atual = indices(conta, centro, ig, is) ? &pares[ig][is] : nullptr;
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
  // One row; the dimension columns from `conta` and `centro` (either may be null).
  auto linha = [&](const Variant& data, const std::string& seq, const std::string& hist, double vCtb, double vGer,
                   const std::string& filial, const Variant& estab, int natureza, const Variant& ordemLinha,
                   const std::string& saldo) {
    auto cod = [](const TnItemGer* i) { return i ? Variant(static_cast<long long>(i->Codigo)) : Variant(); };
    res->BulkAppend({data, Variant(seq), Variant(hist), Variant(vCtb), Variant(vGer), Variant(filial), cod(conta),
                     Variant(conta ? conta->Classif : std::string()), Variant(conta ? conta->Descr : std::string()), cod(centro),
                     Variant(centro ? centro->Classif : std::string()), Variant(centro ? centro->Descr : std::string()), estab,
                     Variant(natureza), ordemLinha, Variant(saldo)});
  };
  auto saldoTexto = [](int64_t devedor, int natureza) {
    std::string d, k;
    Ncalculosaldoctb_u::TextoSaldo(devedor, natureza, d, k);
    return d.empty() ? k : d;
  };
  TField *pData = partes->Fields(2), *pChave = partes->Fields(3), *pNatur = partes->Fields(4), *pValor = partes->Fields(5),
         *pMoeda = partes->Fields(6), *pMoedaCtb = partes->Fields(7), *pValorCtb = partes->Fields(8),
         *pEstab = partes->Fields(9), *pHist = partes->Fields(10), *pCompl = partes->Fields(11), *pApelido = partes->Fields(12);
  auto onde = [&](TField* f) { return "LCTOGER, chave " + pChave->AsString() + ", coluna " + f->FieldName(); };
  auto emMoeda = [&](TField* reais, TField* moeda, TDateTime dia) -> int64_t {
    switch (modo) {
      case TnModoValor::Reais: return ValorEmCentavos(reais->AsFloat(), [&] { return onde(reais); });
      case TnModoValor::Funcional:
        if (!moeda->IsNull()) return ValorEmCentavos(moeda->AsFloat(), [&] { return onde(moeda); });
        [[fallthrough]];
      default:
        return ValorEmCentavos(taxas.Converter(reais->AsFloat(), dia, &desatualizada), [&] { return onde(reais); });
    }
  };
  res->BeginBulkLoad();
  for (auto& [ig, subs] : pares) {
    const TnItemGer& g = itG[std::size_t(ig)];
    bool temAlgo = false;
    int64_t saldoGrupo = 0;
    for (const auto& [is, par] : subs) {
      saldoGrupo += par.Anterior;
      temAlgo = temAlgo || par.Anterior != 0 || par.Ultima >= par.Primeira;
    }
    if (!temAlgo) continue;
    const int naturGrupo = g.Natureza;
    (contasPrimeiro ? conta : centro) = &g;
    (contasPrimeiro ? centro : conta) = nullptr;
    linha(Variant(), "", cabecalho(g, contasPrimeiro), 0, 0, "", Variant(), naturGrupo, Variant(1), "");
    const double antG = double(saldoGrupo * naturGrupo) / 100.0;
    linha(dataAnterior, "", Zhconsts::nCtbSSaldoAnterior, antG, antG, "", Variant(), naturGrupo, Variant(3),
          saldoTexto(saldoGrupo, naturGrupo));
    // The sub-groups in the asked order.
    std::vector<int> ordemSub;
    for (const auto& [is, par] : subs)
      if (par.Anterior != 0 || par.Ultima >= par.Primeira) ordemSub.push_back(is);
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
      linha(Variant(), "", cabecalho(s, !contasPrimeiro), 0, 0, "", Variant(), naturSub, Variant(2), "");
      const double antS = double(par.Anterior * naturSub) / 100.0;
      linha(dataAnterior, "", Zhconsts::nCtbSSaldoAnterior, antS, antS, "", Variant(), naturSub, Variant(3),
            saldoTexto(par.Anterior, naturSub));
      if (par.Ultima < par.Primeira) continue;
      partes->SetRecNo(par.Primeira);
      for (int n = par.Primeira; n <= par.Ultima && !partes->Eof(); ++n, partes->Next()) {
        const TDateTime dia = DateOf(pData->AsDateTime());
        const int lado = pNatur->AsInteger() < 0 ? -1 : 1;
        const int64_t parte = emMoeda(pValor, pMoeda, dia);
        const int64_t lcto = emMoeda(pValorCtb, pMoedaCtb, dia);
        // The running balance is printed: refused by name beyond what an
        // amount column holds.
        auto ondeSaldo = [&] {
          return "LCTOGER da empresa " + std::to_string(c.CodigoEmpresa) + ", " + cabecalho(g, contasPrimeiro) +
                 ", saldo após a chave " + pChave->AsString();
        };
        SomarCentavos(saldoGrupo, lado * parte, ondeSaldo);
        ConferirSoma(saldoGrupo, ondeSaldo);
        linha(Variant::Date(dia), std::to_string(pChave->AsLargeInt()), Nutil::MontarHist(pHist->AsString(), pCompl->AsString()),
              double(lcto) / 100.0, double(parte) / 100.0, pApelido->AsString(),
              pEstab->IsNull() ? Variant() : Variant(pEstab->AsInteger()), lado, Variant(), saldoTexto(saldoGrupo, naturGrupo));
      }
    }
  }
  res->EndBulkLoad();
  Param("pUsouValorCotacaoInvalida")->SetValue(desatualizada ? "1" : "0");
  Param("pImplSaldoMoedaInvalida")->SetValue(saldos.ImplantadoSemMoeda ? "1" : "0");
  cancelou(4);
}

}  // namespace nrw
