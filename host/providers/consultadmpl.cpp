/*
 * Builds a columns-and-lines table in cents: the chart and the company's configuration yield
 * components, each analytic account is tied to at most one of them, and every period block is
 * computed against that mapping. Executar drives it all; the balance provider held in TImpl gives
 * opening and closing figures, while a union statement over the entries explains the change
 * between them by counterpart. What the entries do not explain is posted as a residue, so each
 * column closes on the provider's balance. Both tables are rebuilt on each run that gets past
 * reading the chart and components, because the fields of DatasetDados depend on the components
 * found.
 */
#include "host/providers/consultadmpl.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "host/books/moeda.h"
#include "host/core/centavos.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nutilctb.h"
#include "host/providers/parametrosdp.h"

namespace nrw {

namespace P = Nparametrosdp_u;

namespace {

// Single source of the parameter names and defaults: the constructor declares from it and
// Inicializar restores from it, so a parameter added here reaches both.
const std::vector<std::pair<const char*, const char*>>& Padroes() {
  static const std::vector<std::pair<const char*, const char*>> p = {
      {"pEhRelatorio", "1"},   {"pTipoSaldo", "0"},      {"pDataInicial", ""},  {"pDataFinal", ""},
      {"pIncluirPeriodoAnterior", "0"}, {"pDataInicialAnt", ""}, {"pDataFinalAnt", ""},
      {"pCodigoEmpresa", ""},  {"pCodigoEstab", ""},     {"pCodigoMoeda", "0"}};
  return p;
}

// Kinds of movement, in the order of the lines.
enum TTipoMutacao { tmAjustes, tmCapital, tmResultado, tmTransferencia, tmDistribuicao, tmOutras, tmQtd };
// Indexed by TTipoMutacao, so the texts must stay in the order of the enum. The lines are written
// in that order too, which makes moving an enumerator change the printed sequence.
const char* const kHistoricos[tmQtd] = {"Ajustes de exercícios anteriores", "Integralização de capital",
                                        "Resultado do período", "Transferências entre componentes",
                                        "Destinações e distribuições", "Outras mutações"};

// Ordem does double duty: it is the value stored in DatasetPlano and the name of the component's
// field in DatasetDados. Visivel is only passed on to DatasetPlano; a component with 0 still gets
// its column and counts in Total.
struct TComponente {
  std::string Tipo, Item, Classif, Ordem;
  int Visivel = 1;
};

// Tests whole classification levels, not mere text prefixes: "2.3" covers "2.3" and "2.3.1", but
// not "2.30", because the character after the prefix must be a dot. An empty component
// classification covers nothing.
bool Cobre(const std::string& classifComp, const std::string& classifConta) {
  if (classifComp.empty()) return false;
  if (classifConta == classifComp) return true;
  return classifConta.size() > classifComp.size() && classifConta.compare(0, classifComp.size(), classifComp) == 0 &&
         classifConta[classifComp.size()] == '.';
}

// Amounts are added as whole cents, so the later comparison of opening plus movements with the
// closing balance can be exact.
int64_t Centavos(double v) {
  return ValorEmCentavos(v, [] { return std::string("saldos do patrimônio líquido (SALDOCTB)"); });
}

std::string TextoValor(int64_t centavos) { return FormatFloat("0.00", double(centavos) / 100.0); }

}  // namespace

// The provider is kept between runs and blocks; its parameters are reset before each use, so
// nothing from an earlier block carries over.
struct TnCtbDPConsultaDMPL::TImpl {
  std::unique_ptr<TnDMPowerParam> Saldos;  // the balance provider, one per life
};

TnCtbDPConsultaDMPL::TnCtbDPConsultaDMPL() : F(std::make_unique<TImpl>()) {
  DeclararParametros(Padroes());
  AddComponent("DatasetDados", std::make_unique<TnClientDataSet>());
  AddComponent("DatasetPlano", std::make_unique<TnClientDataSet>());
}

TnCtbDPConsultaDMPL::~TnCtbDPConsultaDMPL() = default;

// Resets parameters only. The two tables keep their rows and the balance provider stays created
// until the next Executar or the destructor.
void TnCtbDPConsultaDMPL::Inicializar() {
  RestaurarPadroes(Padroes());
}

// May be called again without effect on an existing provider. Executar calls it when the caller
// did not.
void TnCtbDPConsultaDMPL::Preparar() {
  if (!F->Saldos) F->Saldos.reset(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoCtbIndividual", nullptr));
  FPreparado = true;
}

Variant TnCtbDPConsultaDMPL::GetPropertyValue(const std::string& name) {
  if (SameText(name, "DatasetDados")) return Variant(static_cast<long long>(DatasetDados()->Handle()));
  if (SameText(name, "DatasetPlano")) return Variant(static_cast<long long>(DatasetPlano()->Handle()));
  if (SameText(name, "ExisteMovimento")) return Variant(FExisteMovimento);
  return TnDMPowerParam::GetPropertyValue(name);
}

// Works in three stages: resolve components and account mapping, rebuild the tables, then fill one
// block per period. Without components it ends after the second stage, with both tables open and
// no rows.
void TnCtbDPConsultaDMPL::Executar() {
  if (!FPreparado) Preparar();
  Interrompido = false;
  FExisteMovimento = false;
  const TnpqPowerParam& p = FParams;
  const int empresa = P::Inteiro(p, "pCodigoEmpresa", 0);
  const std::string estab = P::Intervalo(p, "pCodigoEstab");
  const int moeda = P::Inteiro(p, "pCodigoMoeda", 0);
  const int tipoSaldo = P::Inteiro(p, "pTipoSaldo", 0);
  const P::TnData ini = P::Data(p, "pDataInicial", true), fim = P::Data(p, "pDataFinal", false);
  const bool anterior = P::Flag(p, "pIncluirPeriodoAnterior", false);
  std::vector<std::pair<TDateTime, TDateTime>> blocos;
  // Pushed before the current period because the blocks are written in vector order.
  if (anterior)
    blocos.push_back({P::Data(p, "pDataInicialAnt", true).Valor, P::Data(p, "pDataFinalAnt", false).Valor});
  blocos.push_back({ini.Valor, fim.Valor});

  // ---- the chart, the roles and the components
  Nutilctb_u::TnUtilCtb plano;
  plano.SetCodigoEmpresa(empresa);
  std::string classifPL;
  // Negative means that no profit account was named; the lookup of its component is then skipped.
  double contaLucro = -1;
  {
    std::unique_ptr<TnClientDataSet> def(Nutildb::ExecutarSQL(
        "select TIPOCONTA, CONTACTB from DEFPLANOESPEC where CODIGOEMPRESA = :pCodigoEmpresa and TIPOCONTA in (1, 4, 7) "
        "order by TIPOCONTA",
        VarArrayOf({empresa})));
    // Relies on the order by TIPOCONTA: role 1 arrives first and role 4 overwrites it. With rows
    // (1, 300) and (4, 410), contaLucro ends as 410; with role 1 alone it stays 300. For role 7
    // the first non-empty classification is kept.
    for (def->First(); !def->Eof(); def->Next()) {
      const int tipo = def->Fields(0)->AsInteger();
      const double conta = def->Fields(1)->AsFloat();
      if (tipo == 7 && classifPL.empty()) classifPL = plano.DadosConta(conta).ClassifConta;
      if (tipo == 1 && contaLucro < 0) contaLucro = conta;
      if (tipo == 4) contaLucro = conta;
    }
  }
  std::vector<TComponente> comps;
  {
    std::unique_ptr<TnClientDataSet> cfg(Nutildb::ExecutarSQL(
        "select ORDEM, DESCRICAOTIPOCONTA, DESCRICAOITEM, CLASSIFCONTA, VISIVEL from CFGDMPL "
        "where CODIGOEMPRESA = :pCodigoEmpresa order by ORDEM",
        VarArrayOf({empresa})));
    for (cfg->First(); !cfg->Eof(); cfg->Next()) {
      TComponente c;
      c.Ordem = IntToStr(cfg->Fields(0)->AsInteger());
      c.Tipo = cfg->Fields(1)->AsString();
      c.Item = cfg->Fields(2)->AsString();
      c.Classif = Trim(cfg->Fields(3)->AsString());
      // A null VISIVEL counts as visible, the same value as the default of TComponente.
      c.Visivel = cfg->Fields(4)->IsNull() ? 1 : cfg->Fields(4)->AsInteger();
      comps.push_back(c);
    }
  }
  if (comps.empty() && !classifPL.empty()) {
    // One component per analytic account under each second-level account.
    const int nivelGrupo = int(std::count(classifPL.begin(), classifPL.end(), '.')) + 1;
    std::string grupo;
    // Depends on the chart listing a parent before its children: grupo holds the last account seen
    // at the level just below the equity group.
    for (const Nutilctb_u::TnDadosConta& c : plano.Contas()) {
      if (!Cobre(classifPL, c.ClassifConta) || c.ClassifConta == classifPL) continue;
      const int nivel = int(std::count(c.ClassifConta.begin(), c.ClassifConta.end(), '.')) + 1;
      if (nivel == nivelGrupo + 1) grupo = c.DescrConta;
      if (c.TipoConta != 2) continue;
      TComponente k;
      k.Ordem = IntToStr(int(comps.size()) + 1);
      // An analytic account directly at that level has no parent to name it and serves as its own
      // group.
      k.Tipo = nivel == nivelGrupo + 1 ? c.DescrConta : grupo;
      k.Item = c.DescrConta;
      k.Classif = c.ClassifConta;
      comps.push_back(k);
    }
  }
  // Equity accounts -> component (the longest classification that covers it).
  std::map<double, int> compConta;
  for (const Nutilctb_u::TnDadosConta& c : plano.Contas()) {
    if (c.TipoConta != 2) continue;
    int melhor = -1;
    for (std::size_t i = 0; i < comps.size(); ++i)
      if (Cobre(comps[i].Classif, c.ClassifConta) &&
          (melhor < 0 || comps[i].Classif.size() > comps[std::size_t(melhor)].Classif.size()))
        melhor = int(i);
    if (melhor >= 0) compConta[double(c.ContaCtb)] = melhor;
  }
  // The -1 for an empty list is never used as an index, because the run returns before the blocks
  // when there are no components.
  int compLucros = comps.empty() ? -1 : int(comps.size()) - 1;
  if (contaLucro >= 0) {
    auto it = compConta.find(contaLucro);
    if (it != compConta.end()) compLucros = it->second;
  }

  // ---- the result tables
  TnClientDataSet* planoDs = DatasetPlano();
  planoDs->Close();
  planoDs->FieldDefs().Clear();
  planoDs->FieldDefs().Add("visivel", ftInteger);
  planoDs->FieldDefs().Add("DESCRICAOTIPOCONTA", ftString, 60);
  planoDs->FieldDefs().Add("DESCRICAOITEM", ftString, 60);
  planoDs->FieldDefs().Add("ORDEM", ftString, 10);
  planoDs->FieldDefs().Add("CLASSIFCONTA", ftString, 30);
  planoDs->CreateDataSet();
  planoDs->SetLogChanges(false);
  for (const TComponente& c : comps)
    planoDs->AppendRecord({Variant(c.Visivel), Variant(c.Tipo), Variant(c.Item), Variant(c.Ordem), Variant(c.Classif)});
  TnClientDataSet* dados = DatasetDados();
  dados->Close();
  dados->FieldDefs().Clear();
  dados->FieldDefs().Add("Historico", ftString, 100);
  // Field order is the contract with linha, which appends its values by position: text, one amount
  // per component, total.
  for (const TComponente& c : comps) dados->FieldDefs().Add(c.Ordem, ftString, 30);
  dados->FieldDefs().Add("Total", ftString, 30);
  dados->CreateDataSet();
  dados->SetLogChanges(false);
  planoDs->First();
  if (comps.empty()) return;

  // ---- amounts: functional amounts, converted amounts or reais
  const bool converter = Nutilmoeda_u::PrecisaConverter(moeda);
  // Functional amounts are read as stored, so the rate table is loaded only for the other
  // conversions, the same condition under which Converter is called below.
  bool funcional = false;
  Nutilmoeda_u::TnTabelaCotacao taxas;
  if (converter) {
    Nutilmoeda_u::TnOpcaoMoedaFuncional o = Nutilmoeda_u::LerOpcaoMoedaFuncional(empresa);
    funcional = o.UsaMoedaFuncional && o.CodigoMoeda == moeda;
    if (!funcional) taxas.Carregar(moeda);
  }
  const std::string campo = funcional ? "VALORLCTOMOEDA" : "VALORLCTOCTB";

  // The equity accounts as host-formatted numbers.
  std::string lista;
  // Goes into the text of the IN clause. With no accounts the list would be empty and the
  // statement invalid, so the query runs only when lista has content.
  for (const auto& [conta, comp] : compConta) {
    (void)comp;
    lista += (lista.empty() ? "" : ", ") + FormatFloat("0", conta);
  }
  const std::string filtroEstab =
      estab.empty() ? std::string() : Nutilinclusao::FilterInterval({"L.CODIGOESTAB"}, estab, {1}, true, 0);
  // The coalesce keeps entries without an origin: a null compared with 'AI' would be neither true
  // nor false and the row would be dropped.
  const std::string filtroOrigem = tipoSaldo == 1 ? " and coalesce(L.CODIGOORIGLCTOCTB, '') <> 'AI' " : " ";
  // Builds one side of the movement: contaPL is the equity column, contra the opposite one, sinal
  // the sign of the sum. The reader takes the columns by position (CONTAPL, CONTRA, AJUSTE, DIA,
  // VALOR), so the parts of the union must keep this order. The day is selected and grouped only
  // when a daily rate is needed; otherwise a single row covers the whole period. Tables without an
  // origin column pass origem as false and get a constant 0 for AJUSTE.
  auto lado = [&](const char* tabela, const char* data, const char* valor, const char* contaPL, const char* contra,
                  const char* sinal, bool origem) {
    const std::string ajuste = origem ? "case when L.CODIGOORIGLCTOCTB = 'AA' then 1 else 0 end" : "0";
    const bool porDia = converter && !funcional;
    return std::string("select L.") + contaPL + " CONTAPL, L." + contra + " CONTRA, " + ajuste + " AJUSTE, " +
           (porDia ? std::string("L.") + data : std::string("null")) + " DIA, sum(" + sinal + Nutildb::ValorSql(std::string("L.") + valor) +
           ") VALOR from " + tabela + " L where L.CODIGOEMPRESA = :pCodigoEmpresa and L." + contaPL + " in (" + lista +
           ") and L." + data + " between :pDataInicial and :pDataFinal" + filtroEstab +
           (origem ? filtroOrigem : std::string(" ")) + "group by L." + contaPL + ", L." + contra +
           (origem ? ", " + ajuste : std::string()) + (porDia ? std::string(", L.") + data : std::string()) + " ";
  };
  // Credits to equity count as positive, debits as negative. An entry between two equity accounts
  // appears in both parts, for example +100 in one component and -100 in the other, and leaves
  // Total unchanged.
  std::string sql = lado("LCTOCTB", "DATALCTOCTB", campo.c_str(), "CONTACTBCRED", "CONTACTBDEB", "", true) +
                    "union all " +
                    lado("LCTOCTB", "DATALCTOCTB", campo.c_str(), "CONTACTBDEB", "CONTACTBCRED", "-", true);
  if (funcional)
    sql += "union all " + lado("ZERAMENTOCTBMOEDA", "DATAZERAMENTO", "VALORZERAMENTO", "CONTACTBCRED", "CONTACTBDEB", "", false) +
           "union all " + lado("ZERAMENTOCTBMOEDA", "DATAZERAMENTO", "VALORZERAMENTO", "CONTACTBDEB", "CONTACTBCRED", "-", false);

  TnDMPowerParam* saldos = F->Saldos.get();
  const std::size_t n = comps.size();
  for (const auto& [dIni, dFim] : blocos) {
    std::vector<int64_t> abertura(n, 0), fechamento(n, 0);
    // Indexed by kind, then by component. moveu is kept apart from the amounts, so a kind whose
    // entries cancel out still gets its line.
    std::vector<std::vector<int64_t>> mov(tmQtd, std::vector<int64_t>(n, 0));
    std::vector<bool> moveu(tmQtd, false);

    // Balances of every account from the balance provider.
    saldos->Inicializar();
    saldos->Param("pCodigoEmpresa")->SetValue(IntToStr(empresa));
    saldos->Param("pCodigoEstab")->SetValue(estab);
    saldos->Param("pDataInicial")->SetValue(DateToStr(dIni));
    saldos->Param("pDataFinal")->SetValue(DateToStr(dFim));
    saldos->Param("pCodigoMoeda")->SetValue(IntToStr(moeda));
    saldos->Param("pTipoSaldoCtb")->SetValue(IntToStr(tipoSaldo));
    saldos->Param("pTotalizarSintetica")->SetValue("0");
    saldos->Param("pListarContasMovimentoZero")->SetValue("0");
    saldos->Param("pValidarPeriodoIFRS")->SetValue("0");
    saldos->Executar();
    // Leaves the lines of blocks already finished in DatasetDados; the interrupted block has
    // written none.
    if (saldos->Interrompido) {
      Interrompido = true;
      return;
    }
    TnClientDataSet* r = saldos->ClientDataSet();
    TField* fConta = r->FieldByName("CONTACTB");
    TField* fAnt = r->FieldByName("SALDOANTERIOR");
    TField* fMov = r->FieldByName("MOVIMENTO");
    TField* fAtu = r->FieldByName("SALDOATUAL");
    TField* fEstab = r->FindField("CODIGOESTAB");
    int64_t resultadoAnt = 0, resultadoMov = 0;
    for (r->First(); !r->Eof(); r->Next()) {
      // Where the result has a branch column, only rows with branch 0 are taken, so an account is
      // not added again from its branch rows.
      if (fEstab && fEstab->AsInteger() != 0) continue;
      const double conta = fConta->AsFloat();
      const Nutilctb_u::TnDadosConta& dc = plano.DadosConta(conta);
      if (!dc.Encontrada || dc.TipoConta != 2) continue;
      // Credit-positive: the provider signs by the group's nature.
      const int credito = dc.NaturezaGrupo >= 0 ? -1 : 1;
      auto it = compConta.find(conta);
      if (it != compConta.end()) {
        // A negative group nature keeps the provider's sign and any other reverses it: 500.00 adds
        // 50000 cents in the first case and subtracts them in the second.
        abertura[std::size_t(it->second)] += credito * Centavos(fAnt->AsFloat());
        fechamento[std::size_t(it->second)] += credito * Centavos(fAtu->AsFloat());
      } else if (dc.TipoGrupo == 3) {
        // Reached only by accounts outside every component, so an account already mapped is not
        // counted twice.
        resultadoAnt += credito * Centavos(fAnt->AsFloat());
        resultadoMov += credito * Centavos(fMov->AsFloat());
      }
    }
    abertura[std::size_t(compLucros)] += resultadoAnt;
    fechamento[std::size_t(compLucros)] += resultadoAnt + resultadoMov;
    // Covers only the result still in the result accounts. If 1000.00 of revenue is closed into
    // equity within the period, resultadoMov is 0 and the closing entry brings the 1000.00 through
    // its result counterpart; if it is not closed, the amount comes from here.
    mov[tmResultado][std::size_t(compLucros)] += resultadoMov;
    if (resultadoMov != 0) moveu[tmResultado] = true;

    // Movements of the equity accounts by counterpart.
    if (!lista.empty()) {
      std::unique_ptr<TnClientDataSet> q(Nutildb::ExecutarSQL(
          sql, VarArrayOf({empresa, Variant::Date(dIni), Variant::Date(dFim)})));
      for (q->First(); !q->Eof(); q->Next()) {
        auto it = compConta.find(q->Fields(0)->AsFloat());
        if (it == compConta.end()) continue;
        double valor = q->Fields(4)->AsFloat();
        // The sum of a day is converted first and rounded afterwards.
        if (converter && !funcional) valor = taxas.Converter(valor, q->Fields(3)->AsDateTime());
        const int64_t v = Centavos(valor);
        if (v == 0) continue;
        int tipo = tmOutras;
        // The adjustment mark outranks the counterpart. Equity is tested next, ahead of the
        // groups, since an equity account may also belong to a liability group.
        if (q->Fields(2)->AsInteger() == 1) {
          tipo = tmAjustes;
        } else if (!q->Fields(1)->IsNull()) {
          const double contra = q->Fields(1)->AsFloat();
          const Nutilctb_u::TnDadosConta& dc = plano.DadosConta(contra);
          if (compConta.count(contra) || (!classifPL.empty() && dc.Encontrada && Cobre(classifPL, dc.ClassifConta)))
            tipo = tmTransferencia;
          else if (dc.Encontrada && dc.TipoGrupo == 3)
            tipo = tmResultado;
          else if (dc.Encontrada && dc.TipoGrupo == 1)
            tipo = tmCapital;
          else if (dc.Encontrada && dc.TipoGrupo == 2)
            tipo = tmDistribuicao;
        }
        mov[std::size_t(tipo)][std::size_t(it->second)] += v;
        moveu[std::size_t(tipo)] = true;
      }
    }
    // What opening plus movements leave unexplained.
    for (std::size_t c = 0; c < n; ++c) {
      int64_t soma = abertura[c];
      for (int t = 0; t < tmQtd; ++t) soma += mov[std::size_t(t)][c];
      // With opening 1000.00, movements 200.00 and closing 1250.00, the remaining 50.00 goes to
      // tmOutras and the column adds up again.
      if (soma != fechamento[c]) {
        mov[tmOutras][c] += fechamento[c] - soma;
        moveu[tmOutras] = true;
      }
    }

    auto linha = [&](const std::string& historico, const std::vector<int64_t>& valores) {
      std::vector<Variant> row;
      row.push_back(Variant(historico));
      int64_t total = 0;
      for (int64_t v : valores) {
        row.push_back(Variant(TextoValor(v)));
        total += v;
      }
      row.push_back(Variant(TextoValor(total)));
      dados->AppendRecord(row);
    };
    linha("Saldo em " + DateToStr(dIni), abertura);
    for (int t = 0; t < tmQtd; ++t)
      if (moveu[std::size_t(t)]) {
        // Opening and closing lines alone do not set this; one moved kind in either block is
        // enough.
        FExisteMovimento = true;
        linha(kHistoricos[t], mov[std::size_t(t)]);
      }
    linha("Saldo em " + DateToStr(dFim), fechamento);
  }
  dados->First();
}

NRW_REGISTER_DM(TnCtbDPConsultaDMPL)

}  // namespace nrw
