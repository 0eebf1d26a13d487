#include "host/providers/consultacontactb.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "host/books/moeda.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "host/data/nutildb.h"
#include "host/ledger/intervalo.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhconsts.h"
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

}  // namespace

TnCtbDPConsultaContaCtb::TnCtbDPConsultaContaCtb() {
  for (const auto& [n, v] : Padroes()) FParams.AddParam(n, v);
  DefinirCampos();
}

TnCtbDPConsultaContaCtb::~TnCtbDPConsultaContaCtb() = default;

void TnCtbDPConsultaContaCtb::Inicializar() {
  for (const auto& [n, v] : Padroes()) FParams.Param(n)->SetValue(v);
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

  // ---- parameters
  const TnpqPowerParam& p = FParams;
  TnConfigSaldo cfg = LerConfigSaldo(p);
  cfg.SomenteSaldoAnterior = true;
  const std::vector<Nctbsfuncoes_u::TnFaixa> faixas = Nctbsfuncoes_u::LerIntervaloNumerico(P::Intervalo(p, "pContaCtb"));
  const std::string ordemTexto = P::Texto(p, "pOrdem");
  int ordem = 1;
  if (!ordemTexto.empty() && (!TryStrToInt(ordemTexto, ordem) || ordem < 0 || ordem > 3))
    throw Exception(Format(Zhconsts::nCtbSDPOrdemInvalida, {Variant(ordemTexto)}));
  if (ordem == 0) ordem = 1;
  const bool contasSemMov = P::Flag(p, "pContasSemMov", true);
  const bool ocultarCliFor = P::Flag(p, "pOcultarClienteFornecedor", false);
  const bool debAntesCred = P::Flag(p, "pListarDebCred", false);
  const int idioma = P::Inteiro(p, "pCodigoIdioma", 0);
  const Nfiltrolistagem_u::TnFiltroListagem filtros = Nfiltrolistagem_u::TnFiltroListagem::Ler(p);
  TnrwReport* relatorio = P::Relatorio(p);
  auto cancelou = [&](int passo) {
    if (relatorio && relatorio->CSLShowProgress(passo, 4)) {
      Interrompido = true;
      return true;
    }
    return false;
  };

  // ---- the accounts: the analytic accounts selected, in the asked order
  const std::string descr = idioma != 0 ? "coalesce(I.DESCRCONTA, P.DESCRCONTA)" : "P.DESCRCONTA";
  const std::string juncao = idioma != 0 ? " left join PLANOESPECIDIOMA I on I.CODIGOEMPRESA = P.CODIGOEMPRESA "
                                           "and I.CONTACTB = P.CONTACTB and I.CODIGOIDIOMA = :pCodigoIdioma"
                                         : "";
  auto plano = Nutildb::Query("select P.CONTACTB, P.CLASSIFCONTA, " + descr + " as DESCRCONTA, P.TIPOCONTA from PLANOESPEC P" +
                                  juncao + " where P.CODIGOEMPRESA = :pCodigoEmpresa",
                              idioma != 0 ? VarArrayOf({idioma, cfg.CodigoEmpresa}) : Variant(cfg.CodigoEmpresa));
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
                                               {"PDATAFINAL", Variant::Date(cfg.DataFinal)}};
  filtros.Marcadores(marcadores);
  auto listagem = [&](const std::string& a, const std::string& valor, const std::string& compl_, bool zeramento) {
    return filtros.Condicao(a, valor, compl_, zeramento);
  };
  std::string datasL, datasZ;
  if (cfg.TemDataInicial) datasL += " and L.DATALCTOCTB >= :pDataInicial", datasZ += " and Z.DATAZERAMENTO >= :pDataInicial";
  if (cfg.TemDataFinal) datasL += " and L.DATALCTOCTB <= :pDataFinal", datasZ += " and Z.DATAZERAMENTO <= :pDataFinal";
  const std::string lista = Lista(codigos);
  const std::string condL = CondicaoLancamentos(cfg, {"L.DATALCTOCTB", "L.CODIGOESTAB", "L.CODIGOHISTCTB", "L.CODIGOORIGLCTOCTB"}, false) +
                            listagem("L", "L.VALORLCTOCTB", "L.COMPLHIST", false);
  std::string sql;
  for (int lado = 1; lado <= 2; ++lado) {
    const std::string conta = lado == 1 ? "L.CONTACTBDEB" : "L.CONTACTBCRED";
    const std::string contra = lado == 1 ? "L.CONTACTBCRED" : "L.CONTACTBDEB";
    sql += std::string(lado == 1 ? "" : " union all ") + "select " + std::to_string(lado) + " as LADO, " + conta +
           " as CONTA, L.DATALCTOCTB as DATA, L.CHAVELCTOCTB as CHAVE, " + contra +
           " as CONTRA, L.CODIGOESTAB as ESTAB, H.DESCRHISTCTB as DESCRHIST, L.COMPLHIST as COMPL, "
           "L.NUMERODCTO as DOCUMENTO, L.CODIGOORIGLCTOCTB as ORIGEM, O.DESCRORIGLCTOCTB as DESCRORIGEM, "
           "E.APELIDOESTAB as APELIDO, L.VALORLCTOCTB as VALOR, " +
           std::string(funcional ? "L.VALORLCTOMOEDA" : "cast(null as numeric(15,2))") +
           " as MOEDA from LCTOCTB L left join HISTORICOCTB H on H.CODIGOHISTCTB = L.CODIGOHISTCTB "
           "left join ORIGEMLCTOCTB O on O.CODIGOORIGLCTOCTB = L.CODIGOORIGLCTOCTB "
           "left join ESTAB E on E.CODIGOEMPRESA = L.CODIGOEMPRESA and E.CODIGOESTAB = L.CODIGOESTAB "
           "where L.CODIGOEMPRESA = :pCodigoEmpresa and " + conta + " is not null" + datasL + condL +
           (restringir ? " and " + conta + " in (" + lista + ")" : std::string());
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
             "E.APELIDOESTAB as APELIDO, cast(null as numeric(15,2)) as VALOR, Z.VALORZERAMENTO as MOEDA "
             "from ZERAMENTOCTBMOEDA Z left join HISTORICOCTB H on H.CODIGOHISTCTB = Z.CODIGOHISTCTB "
             "left join ORIGEMLCTOCTB O on O.CODIGOORIGLCTOCTB = Z.CODIGOORIGLCTOCTB "
             "left join ESTAB E on E.CODIGOEMPRESA = Z.CODIGOEMPRESA and E.CODIGOESTAB = Z.CODIGOESTAB "
             "where Z.CODIGOEMPRESA = :pCodigoEmpresa and " + conta + " is not null" + datasZ + condZ +
             (restringir ? " and " + conta + " in (" + lista + ")" : std::string());
    }
  }
  sql += debAntesCred ? " order by 2, 3, 1, 4" : " order by 2, 3, 4, 1";
  std::unique_ptr<TnClientDataSet> lctos;
  if (!contas.empty()) {
    ParsedSQL parsed = ParseMarkers(sql, false);
    VariantArray valores;
    for (const std::string& n : parsed.Names) valores.push_back(marcadores.at(UpperCase(n)));
    lctos = Nutildb::Query(sql, Variant(std::move(valores)));
    ++FConsultas;
  }
  if (cancelou(3)) return;

  // ---- rows: per account its previous balance, then its entries
  std::unordered_map<int64_t, std::pair<int, int>> faixaConta;  // account -> [first, last] row numbers (1-based)
  if (lctos) {
    TField* fConta = lctos->Fields(1);
    int n = 0;
    for (lctos->First(); !lctos->Eof(); lctos->Next()) {
      ++n;
      auto& f = faixaConta[fConta->AsLargeInt()];
      if (f.first == 0) f.first = n;
      f.second = n;
    }
  }
  // One row buffer for every row: its values are moved into the table, no
  // value copied and no row vector allocated per row.
  std::vector<Variant> linha;
  linha.reserve(17);
  res->BeginBulkLoad();
  TField* const lLado = lctos ? lctos->Fields(0) : nullptr;
  TField* const lData = lctos ? lctos->Fields(2) : nullptr;
  TField* const lChave = lctos ? lctos->Fields(3) : nullptr;
  TField* const lContra = lctos ? lctos->Fields(4) : nullptr;
  TField* const lEstab = lctos ? lctos->Fields(5) : nullptr;
  TField* const lHist = lctos ? lctos->Fields(6) : nullptr;
  TField* const lCompl = lctos ? lctos->Fields(7) : nullptr;
  TField* const lDocumento = lctos ? lctos->Fields(8) : nullptr;
  TField* const lOrigem = lctos ? lctos->Fields(9) : nullptr;
  TField* const lDescrOrigem = lctos ? lctos->Fields(10) : nullptr;
  TField* const lApelido = lctos ? lctos->Fields(11) : nullptr;
  TField* const fValor = lctos ? lctos->Fields(12) : nullptr;
  TField* const fMoeda = lctos ? lctos->Fields(13) : nullptr;
  for (const TConta& c : contas) {
    auto fa = faixaConta.find(c.Codigo);
    auto an = anterior.find(c.Codigo);
    int64_t saldo = an != anterior.end() ? an->second : 0;
    if (fa == faixaConta.end() && !(contasSemMov && saldo != 0)) continue;
    std::string tDeb, tCred;
    TextoSaldo(saldo, c.Natureza, tDeb, tCred);
    const double antes = double(saldo * c.Natureza) / 100.0;
    linha.clear();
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
    res->BulkAppend(std::move(linha));
    if (fa == faixaConta.end()) continue;
    // The account's entries are rows first..last of the query (in account order).
    lctos->SetRecNo(fa->second.first);
    for (int n = fa->second.first; n <= fa->second.second && !lctos->Eof(); ++n, lctos->Next()) {
      const bool debito = lLado->AsInteger() == 1;
      const TDateTime dia = DateOf(lData->AsDateTime());
      double v = 0;
      switch (modo) {
        case TnModoValor::Reais: v = fValor->AsFloat(); break;
        case TnModoValor::Conversao: v = taxas.Converter(fValor->AsFloat(), dia, &desatualizada); break;
        case TnModoValor::Funcional:
          v = !fMoeda->IsNull() ? fMoeda->AsFloat() : taxas.Converter(fValor->AsFloat(), dia, &desatualizada);
          break;
        case TnModoValor::FuncionalEmReais:
          v = !fMoeda->IsNull() ? taxas.ConverterParaReais(fMoeda->AsFloat(), dia, &desatualizada) : fValor->AsFloat();
          break;
      }
      const int64_t cent = std::llround(v * 100.0);
      const double antesLcto = double(saldo * c.Natureza) / 100.0;
      saldo += debito ? cent : -cent;
      TextoSaldo(saldo, c.Natureza, tDeb, tCred);
      linha.clear();
      linha.emplace_back(static_cast<long long>(c.Codigo));
      linha.emplace_back(c.Classif);
      linha.emplace_back(c.Descr);
      linha.push_back(Variant::Date(dia));
      linha.emplace_back(Nutil::MontarHist(lHist->AsString(), lCompl->AsString()));
      linha.emplace_back(lContra->IsNull() ? std::string() : lContra->AsString());
      linha.emplace_back(lApelido->AsString());
      linha.emplace_back(lOrigem->AsString());
      linha.emplace_back(lDescrOrigem->AsString());
      linha.emplace_back(static_cast<long long>(lChave->AsLargeInt()));
      linha.emplace_back(lDocumento->AsString());
      linha.emplace_back(antesLcto);
      linha.emplace_back(debito ? double(cent) / 100.0 : 0.0);
      linha.emplace_back(debito ? 0.0 : double(cent) / 100.0);
      linha.emplace_back(std::move(tDeb));
      linha.emplace_back(std::move(tCred));
      linha.push_back(lEstab->IsNull() ? Variant() : Variant(lEstab->AsInteger()));
      res->BulkAppend(std::move(linha));
    }
  }
  res->EndBulkLoad();
  Param("pUsouValorCotacaoInvalida")->SetValue(desatualizada ? "1" : "0");
  Param("pImplSaldoMoedaInvalida")->SetValue(saldos.ImplantadoSemMoeda ? "1" : "0");
  cancelou(4);
}

}  // namespace nrw
