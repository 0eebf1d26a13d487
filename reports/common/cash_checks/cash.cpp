#include "reports/common/cash_checks/cash.h"

#include <algorithm>
#include <cmath>

#include "host/books/utilmoeda.h"
#include "host/core/nutil.h"
#include "host/data/cursor.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhconsts.h"
#include "host/ledger/zhsfuncoes.h"

namespace nrw::caixa {

namespace {
Variant Inteiro(int64_t v) { return Variant(static_cast<long long>(v)); }

std::string CondicaoEstab(const std::string& coluna, const std::string& estabs) {
  if (Trim(estabs).empty()) return "";
  return Nutilinclusao::FilterInterval({coluna}, Trim(estabs), {1}, true, 6) + " ";
}
}  // namespace

std::unique_ptr<TnClientDataSet> Empresas(const std::string& empresas) {
  std::string sql = "select CODIGOEMPRESA, NOMEEMPRESA from EMPRESA where 0 = 0 ";
  if (!Trim(empresas).empty())
    sql += Nutilinclusao::FilterInterval({"CODIGOEMPRESA"}, Trim(empresas), {1}, true, 3) + "\r\n";
  return Nutildb::Query(sql + "order by 1");
}

TFiltroAtivo LerFiltroAtivo(TnrwReport* report, TDateTime data) {
  TFiltroAtivo f;
  if (!Nctbsfuncoes_u::FiltroLctoCtbAtivo(data)) return f;
  report->MsgMensagem(1, Zhconsts::nCtbSRelatorioFiltrosAtivos);
  const Nctbsfuncoes_u::TnFiltroLctoCtb lido = Nctbsfuncoes_u::LerFiltroLctoCtb();
  f.Ativo = true;
  f.DataInicial = lido.DataInicial;
  f.DataFinal = lido.DataFinal;
  Nctbsfuncoes_u::CarregarFiltroLctoCtbAtivo(f.DataInicial, f.DataFinal, f.Origens);
  f.Origens = UpperCase(f.Origens);
  return f;
}

// An origin is left out when it is one of the filter's codes (a code is
// compared whole: "N" is not taken for "LN").
bool TFiltroAtivo::Exclui(TDateTime dia, const std::string& origem) const {
  if (!Ativo) return false;
  const double d = std::floor(dia);
  if (d < std::floor(DataInicial) || d > std::floor(DataFinal)) return false;
  const std::string o = UpperCase(Trim(origem));
  if (o.empty()) return false;
  for (const std::string& c : Nutil::StrToStrArray(StringReplaceAll(Origens, ",", ";"), ";"))
    if (Trim(c) == o) return true;
  return false;
}

namespace {
// The sums of each listed account over the days before `ate`, and from `de`
// on when `de` is given.
TSomasPorConta SomasAte(int empresa, const std::string& contas, const std::string& estabs, const TDateTime* de,
                        TDateTime ate, const TFiltroAtivo& filtro) {
  TSomasPorConta out;
  if (contas.empty()) return out;
  const std::string contasLn = Nutilinclusao::FilterInterval({"CONTACTB"}, contas, {1}, false, 0);
  const std::string desde = de ? " and DATASALDO >= :pDataDe" : "";
  // The implanted balances carry the pseudo-origin "SI": the filter may
  // leave out those of its days.
  std::string semSI;
  if (filtro.Exclui(filtro.DataInicial, "SI"))
    semSI = " and not (DATASALDO between :pFiltroIni and :pFiltroFim)";
  // The implanted balances are read row by row (an amount or a nature that
  // is not a number, summed by the statement, would count as nothing; read,
  // it is refused naming its row), ahead of the one row of the stored daily
  // sums, so that their columns take the implanted table's kinds.
  const std::string sql =
      "select 1 as K, CONTACTB, null as D, null as C, NATUREZASALDO, VALORSALDO from SALDOIMPLANTADO where "
      "CODIGOEMPRESA = :pCodigoEmpresa and DATASALDO < :pDataInicial" + desde + " and CODIGOMOEDA in (0, 1) and " +
      contasLn + " " + CondicaoEstab("CODIGOESTAB", estabs) + semSI +
      " union all select 0, CONTACTB, sum(" + Nutildb::ValorSql("VALORDEB") + "), sum(" + Nutildb::ValorSql("VALORCRED") + "), null, null from SALDOCTB where CODIGOEMPRESA = "
      ":pCodigoEmpresa and DATASALDO < :pDataInicial" + desde + " and TIPOLANCAMENTO = " +
      Nutil::ValorParaSQL(Variant(std::string("LN")), ftString) + " and " + contasLn + " " +
      CondicaoEstab("CODIGOESTAB", estabs) + "group by CONTACTB";
  VariantArray v = {Inteiro(empresa), Variant::Date(std::floor(ate))};
  if (de) v.push_back(Variant::Date(std::floor(*de)));
  if (!semSI.empty()) {
    v.push_back(Variant::Date(std::floor(filtro.DataInicial)));
    v.push_back(Variant::Date(std::floor(filtro.DataFinal)));
  }
  auto ds = Nutildb::Query(sql, VarArrayOf(v));
  // K 0 sums the stored daily sums of an account, K 1 is one implanted
  // balance; each table's sums over the accounts hold within what an amount
  // column holds.
  const char* tabelas[] = {"saldos diários (SALDOCTB, VALORDEB e VALORCRED)",
                           "saldos implantados (SALDOIMPLANTADO, VALORSALDO)"};
  TSomas porTabela[2];
  for (ds->First(); !ds->Eof(); ds->Next()) {
    const int k = std::clamp(ds->Fields(0)->AsInteger(), 0, 1);
    auto onde = [&] {
      return std::string(tabelas[k]) + " da empresa " + std::to_string(empresa) + ", contas " + contas;
    };
    TSomas& s = out[ds->Fields(1)->AsLargeInt()];
    auto somar = [&](int lado, TField* f) {
      const int64_t c = ValorEmCentavos(f->AsFloat(), onde);
      SomarCentavos(lado == 0 ? porTabela[k].Deb : porTabela[k].Cred, c, onde);
      ConferirSoma(lado == 0 ? porTabela[k].Deb : porTabela[k].Cred, onde);
      SomarCentavos(lado == 0 ? s.Deb : s.Cred, c, onde);
    };
    if (k == 0) {
      for (int lado = 0; lado < 2; ++lado)
        if (!ds->Fields(2 + lado)->IsNull()) somar(lado, ds->Fields(2 + lado));
      continue;
    }
    if (ds->Fields(5)->IsNull()) continue;
    const bool credito = !ds->Fields(4)->IsNull() && ds->Fields(4)->AsInteger() < 0;
    somar(credito ? 1 : 0, ds->Fields(5));
  }
  return out;
}

TSomas Total(int empresa, const std::string& contas, const TSomasPorConta& porConta) {
  TSomas t;
  auto onde = [&] { return "saldos diários (SALDOCTB) da empresa " + std::to_string(empresa) + ", contas " + contas; };
  for (const auto& [conta, s] : porConta) {
    SomarCentavos(t.Deb, s.Deb, onde);
    SomarCentavos(t.Cred, s.Cred, onde);
  }
  return t;
}
}  // namespace

TSomas SomasAnteriores(int empresa, const std::string& contas, const std::string& estabs, TDateTime dia,
                       const TFiltroAtivo& filtro) {
  return Total(empresa, contas, SomasAte(empresa, contas, estabs, nullptr, dia, filtro));
}

TSomas TSomasPorMes::Antes(TDateTime dia) {
  dia = std::floor(dia);
  if (!FLido || dia < FDia) {
    FPorConta = SomasAte(FEmpresa, FContas, FEstabs, nullptr, dia, FFiltro);
    FLido = true;
    FDia = dia;
  } else if (dia > FDia) {
    // Only the days since the day asked before are read.
    auto onde = [&] {
      return "saldos diários (SALDOCTB) da empresa " + std::to_string(FEmpresa) + ", contas " + FContas;
    };
    for (const auto& [conta, s] : SomasAte(FEmpresa, FContas, FEstabs, &FDia, dia, FFiltro)) {
      TSomas& t = FPorConta[conta];
      SomarCentavos(t.Deb, s.Deb, onde);
      SomarCentavos(t.Cred, s.Cred, onde);
    }
    FDia = dia;
  }
  return Total(FEmpresa, FContas, FPorConta);
}

int NaturezaPrimeiraConta(TnClientDataSet*& cache, int empresa, const std::string& contas) {
  const std::vector<std::string> lista = Nutil::StrToStrArray(contas, ";");
  if (lista.empty() || Trim(lista[0]).empty()) return 1;
  const int n = Nctbsfuncoes_u::BuscarNaturezaGrupoCtb(cache, empresa, StrToFloatDef(Trim(lista[0]), 0), "", true);
  return n == -1 ? -1 : 1;
}

std::string SqlLancamentos(const TSqlLctos& s) {
  auto lado = [&](const char* origem, const char* conta, const char* outra) {
    std::string sql = std::string("select CAST('") + origem +
                      "' as varChar(1)) ORIGEM, l.CODIGOEMPRESA, l.DATALCTOCTB, l.VALORLCTOCTB, h.DESCRHISTCTB, "
                      "l.COMPLHIST, l.CHAVELCTOCTB, l.CODIGOORIGLCTOCTB, l." + conta + " CONTACTB, l." + outra +
                      " CONTRAPARTIDA, r.CODIGOIMOVEL, r.NOMEIMOVEL from LCTOCTB l left join HISTORICOCTB h on "
                      "l.CODIGOHISTCTB = h.CODIGOHISTCTB left join LCTOCTBQ100 q on l.CODIGOEMPRESA = "
                      "q.CODIGOEMPRESA and l.CHAVELCTOCTB = q.CHAVELCTOCTB left join IMOVELRURALPESSOAFISICA r on "
                      "q.CODIGOIMOVEL = r.CODIGOIMOVEL where l.DATALCTOCTB >= :pDataInicial and l.DATALCTOCTB < :pDiaSeguinte "
                      "and l.CODIGOEMPRESA = :pCodigoEmpresa and " +
                      (s.ContaMarcador ? std::string("l.") + conta + " = :pContaCtb"
                                       : Nutilinclusao::FilterInterval({std::string("l.") + conta}, s.Contas, {1}, false, 0)) +
                      " ";
    return sql + CondicaoEstab("l.CODIGOESTAB", s.Estabs);
  };
  // The two sides never hold the same row (their side letters differ).
  std::string sql = lado("D", "CONTACTBDEB", "CONTACTBCRED") + "union all " + lado("C", "CONTACTBCRED", "CONTACTBDEB");
  // SQLite, asked for the union of a list of accounts in date order, reads
  // each side through an index by date and looks up every entry of the
  // company in the period to test its account; the union read first (each
  // side through its accounts' index) and then sorted reads only the listed
  // accounts' entries. The order is the same: no two rows share a date, side
  // and key. (One account's entries come in date order from its index.)
  if (!s.ContaMarcador && nDMConexao::HasConnection() && nDMConexao::Connection()->Engine() == "sqlite")
    sql = "with X as materialized (" + sql + ") select * from X ";
  sql += "order by 3, ";
  if (s.Imovel) sql += "11, ";
  sql += s.Natureza == 1 ? "1 desc" : "1";
  if (s.ContaAntesChave) sql += ", 9";
  return sql + ", 7";
}

void NomearMoeda(TnrwReport* report, int codigoMoeda) {
  TnpqPowerParam* p = report->GetParams();
  p->SetValues("pValoresExpressos", Nutilmoeda_u::PrecisaConverter(codigoMoeda)
                                        ? Nutilmoeda_u::TextoValoresExpressosParametro(p, codigoMoeda)
                                        : std::string());
}

std::string Valor(double v) { return FormatFloat("##,###,##0.00", v); }

std::string ValorCentavos(int64_t centavos) { return Valor(static_cast<double>(centavos) / 100); }

std::string OndeLancamento(int empresa, const std::string& chave) {
  return "lançamentos contábeis (LCTOCTB) da empresa " + std::to_string(empresa) + ", chave " + chave +
         ", coluna VALORLCTOCTB";
}

void TFaixa::Incluir(const TFaixa& f) {
  if (f.Vazia) return;
  if (Vazia) {
    *this = f;
    return;
  }
  Ini = std::min(Ini, f.Ini);
  Fim = std::max(Fim, f.Fim);
}

std::map<int64_t, TFaixa> FaixasPorConta(int empresa, const std::string& contas, TDateTime ini, TDateTime fim) {
  std::map<int64_t, TFaixa> out;
  if (Trim(contas).empty()) return out;
  // Each side reads the company's index by account and date, so only the
  // listed accounts' entries of the period are seen.
  auto lado = [&](const char* coluna) {
    return std::string("select ") + coluna + " CONTA, min(DATALCTOCTB) INI, max(DATALCTOCTB) FIM from LCTOCTB where "
           "CODIGOEMPRESA = :pCodigoEmpresa and DATALCTOCTB >= :pDataInicial and DATALCTOCTB < :pDiaSeguinte and " +
           Nutilinclusao::FilterInterval({coluna}, contas, {1}, false, 0) + " group by " + coluna;
  };
  const Variant e = Inteiro(empresa), i = Variant::Date(std::floor(ini)), f = Variant::Date(DiaSeguinte(fim));
  auto ds = Nutildb::Query(lado("CONTACTBDEB") + " union all " + lado("CONTACTBCRED"), VarArrayOf({e, i, f}));
  for (ds->First(); !ds->Eof(); ds->Next()) {
    if (ds->Fields(0)->IsNull() || ds->Fields(1)->IsNull()) continue;
    TFaixa fx;
    fx.Vazia = false;
    fx.Ini = std::floor(ds->Fields(1)->AsDateTime());
    fx.Fim = std::floor(ds->Fields(2)->AsDateTime());
    out[ds->Fields(0)->AsLargeInt()].Incluir(fx);
  }
  return out;
}

TFaixa FaixaDasContas(const std::map<int64_t, TFaixa>& faixas) {
  TFaixa f;
  for (const auto& [conta, fx] : faixas) f.Incluir(fx);
  return f;
}

TCamposLcto::TCamposLcto(TnClientDataSet* ds)
    : Origem(ds->FieldByName("ORIGEM")), Data(ds->FieldByName("DATALCTOCTB")), Valor(ds->FieldByName("VALORLCTOCTB")),
      Hist(ds->FieldByName("DESCRHISTCTB")), Compl(ds->FieldByName("COMPLHIST")), Chave(ds->FieldByName("CHAVELCTOCTB")),
      CodOrigem(ds->FieldByName("CODIGOORIGLCTOCTB")), Conta(ds->FieldByName("CONTACTB")),
      Contra(ds->FieldByName("CONTRAPARTIDA")), Imovel(ds->FieldByName("CODIGOIMOVEL")),
      NomeImovel(ds->FieldByName("NOMEIMOVEL")) {}

bool PercorrerMeses(const std::string& sql, const VariantArray& valores, TDateTime ini, TDateTime fim,
                    const TFaixa& faixa, const TFiltroAtivo& filtro,
                    const std::function<bool(const TCamposLcto&, int64_t lidas)>& linha) {
  // Months without entries are not read one by one: the walk spans the days
  // that hold the accounts' entries, so a date typed centuries away costs
  // nothing.
  if (faixa.Vazia) return true;
  ini = std::max(ini, faixa.Ini);
  fim = std::min(fim, faixa.Fim);
  if (std::floor(ini) > std::floor(fim)) return true;
  std::unique_ptr<TnClientDataSet> meses = Zhsfuncoes_u::GerarDataPeriodo(std::floor(ini), std::floor(fim), 3);
  for (meses->First(); !meses->Eof(); meses->Next()) {
    // The month's last day read whole (before the next): a day stored with
    // more after it is read, and refused by name.
    VariantArray v = {Variant::Date(meses->Fields(0)->AsDateTime()),
                      Variant::Date(DiaSeguinte(meses->Fields(1)->AsDateTime()))};
    v.insert(v.end(), valores.begin(), valores.end());
    // One month of entries at a time, read in blocks.
    Nutildb::TnLeituraEmBlocos leitura(sql, VarArrayOf(v));
    TnClientDataSet* ds = leitura.Tabela();
    if (ds->Eof()) continue;
    const TCamposLcto campos(ds);
    for (; !ds->Eof(); leitura.Next()) {
      if (filtro.Exclui(std::floor(campos.Data->AsDateTime()), campos.CodOrigem->AsString())) continue;
      if (!linha(campos, leitura.Lidas())) return false;
    }
  }
  return true;
}

// ------------------------------------------------------------------ the cash books' base

TnLivroCaixaBase::~TnLivroCaixaBase() { Liberar(); }

void TnLivroCaixaBase::Preparar(bool chave) {
  for (const char* nome : {"Et_Chave", "Et_ChaveDet"})
    if (TnpqLabel* l = Report->LabelByName(nome)) l->Visible = chave;
  Report->OnAfterSection = [this](TObject*, int secao) {
    if (secao == 1 && FCabecalho) FCabecalho->ImpressaoCabecalho();
  };
}

void TnLivroCaixaBase::Liberar() {
  if (Report) Report->OnAfterSection = nullptr;
  Nutildb::DestruirSQL(curNaturezaGrupoConta);
  FContaCtb.reset();
  FCabecalho.reset();
}

double TnLivroCaixaBase::ConverterMoeda(double valor, TDateTime data, bool negativoConverte) const {
  if (FCodigoMoeda == 0 || (FCodigoMoeda < 0 && !negativoConverte)) return valor;
  return Nutilcotacao_u::ControleCotacao().DadosCotacao(FCodigoMoeda, data).ConverterValorEmMoeda(valor);
}

// ------------------------------------------------------------------ the day engine

TnDiaCaixa::TnDiaCaixa(TnrwReport* report, TOpcoes opcoes) : FReport(report), FOpcoes(std::move(opcoes)) {}

void TnDiaCaixa::Par(const char* nome, const std::string& valor) { FReport->GetParams()->SetValues(nome, valor); }

void TnDiaCaixa::Empresa(int empresa, const std::string& contas, int natureza, const std::string& estabs,
                         const TFiltroAtivo& filtro, TDateTime ini, TDateTime fim) {
  FEmpresa = empresa;
  FContas = contas;
  FNatureza = natureza;
  FEstabs = estabs;
  FFiltro = filtro;
  FListadas.clear();
  for (const std::string& c : Nutil::StrToStrArray(contas, ";"))
    if (!Trim(c).empty()) FListadas.insert(static_cast<int64_t>(StrToFloatDef(Trim(c), 0)));
  FFaixa = FListadas.empty() ? TFaixa() : FaixaDasContas(FaixasPorConta(empresa, contas, ini, fim));
  FDescricoes.clear();
  if (!FOpcoes.ContraPartida) return;
  // The chart's descriptions in the report's language, read once.
  auto ds = Nutildb::Query(
      "select P.CONTACTB, coalesce(I.DESCRCONTA, P.DESCRCONTA), P.TIPOCONTA from PLANOESPEC P left join "
      "PLANOESPECIDIOMA I on I.CODIGOEMPRESA = P.CODIGOEMPRESA and I.CONTACTB = P.CONTACTB and I.CODIGOIDIOMA = "
      ":pCodigoIdioma where P.CODIGOEMPRESA = :pCodigoEmpresa",
      VarArrayOf({Inteiro(FOpcoes.CodigoIdioma), Inteiro(empresa)}));
  FPlano.clear();
  for (ds->First(); !ds->Eof(); ds->Next()) {
    FPlano.insert(ds->Fields(0)->AsLargeInt());
    if (!FOpcoes.SomenteAnaliticas || ds->Fields(2)->AsInteger() == 2)
      FDescricoes[ds->Fields(0)->AsLargeInt()] = ds->Fields(1)->AsString();
  }
}

// The day is a group kept whole on a page when it fits one (the engine's
// keeping); a property heading (level 2) and a counterpart heading (level 3)
// open groups inside it, which a page that opens inside them names again.
void TnDiaCaixa::AbrirDia(TDateTime dia) {
  FDiaAberto = true;
  FDia = std::floor(dia);
  FDeb = FCred = 0;
  const std::string texto = FormatDateTime(" d \"de\" mmmm \"de\" yyyy", FDia);
  FReport->AbrirGrupo(1, {9, "R1", texto, {}});
  Par("R1", texto);
  FReport->RepPrintSection(9);
}

void TnDiaCaixa::TituloGrupo(const std::string& texto, bool imovel) {
  FReport->AbrirGrupo(imovel ? 2 : 3, {12, "R1", texto, {}}, false);
  Par("R1", texto);
  FReport->RepPrintSection(12);
}

std::function<std::string()> TnDiaCaixa::Onde(const char* figura) const {
  return [this, figura] {
    return "livro caixa da empresa " + std::to_string(FEmpresa) + ", " + figura + " do dia " +
           FormatDateTime("dd/mm/yyyy", FDia);
  };
}

void TnDiaCaixa::FecharDia(int64_t& saldo) {
  // Every figure of the block, the balance after the day and the sums of
  // both columns, within what an amount column holds before it prints.
  const int64_t anterior = saldo;
  int64_t atual = anterior;
  SomarImpresso(atual, FDeb - FCred, Onde("saldo atual"));
  int64_t somaDeb = FDeb, somaCred = FCred;
  // The balance before the day: debit when above nothing, else credit.
  SomarImpresso(anterior > 0 ? somaDeb : somaCred, anterior > 0 ? anterior : -anterior, Onde("somas"));
  // The balance after it goes on the opposite column: credit when nothing or above.
  SomarImpresso(atual >= 0 ? somaCred : somaDeb, atual >= 0 ? atual : -atual, Onde("somas"));

  struct TLinhaFecho {
    std::string Texto, Deb, Cred;
  };
  const TLinhaFecho linhas[] = {
      {"Totais do dia " + FormatDateTime("dd/mm/yyyy", FDia), ValorCentavos(FDeb), ValorCentavos(FCred)},
      anterior > 0 ? TLinhaFecho{"Saldo anterior", ValorCentavos(anterior), " "}
                   : TLinhaFecho{"Saldo anterior", " ", ValorCentavos(-anterior)},
      atual >= 0 ? TLinhaFecho{"Saldo atual", " ", ValorCentavos(atual)}
                 : TLinhaFecho{"Saldo atual", ValorCentavos(-atual), " "},
      {"Somas", ValorCentavos(somaDeb), ValorCentavos(somaCred)}};
  auto valores = [&](const TLinhaFecho& l) {
    Par("R1", l.Texto);
    Par("R2", l.Deb);
    Par("R3", l.Cred);
    Par("R4", "");
  };
  // The closing block is the day's, not its last property's or
  // counterpart's: a page it opens names the day alone. It is kept whole.
  FReport->FecharGrupo(2);
  FReport->AbrirGrupo(2, {});
  FReport->RepPrintSection(11);
  for (const TLinhaFecho& l : linhas) {
    valores(l);
    FReport->RepPrintSection(8);
  }
  FReport->RepPrintSection(10);
  FReport->FecharGrupos();
  saldo = atual;
  FDeb = FCred = 0;
  FDiaAberto = false;
  if (FOpcoes.QuebraDiaria) FReport->SetCSLIsPageEnd(true);
}

TnDiaCaixa::TResultado TnDiaCaixa::Imprimir(TDateTime ini, TDateTime fim, int64_t& saldo,
                                            const std::function<void()>& antesDaPrimeira) {
  FDiaAberto = false;
  FContraPartida = -1;
  FImovel = -1;
  FReport->FecharGrupos();
  if (FListadas.empty()) return Vazio;
  TSqlLctos q;
  q.Contas = FContas;
  q.Estabs = FEstabs;
  q.Natureza = FNatureza;
  q.ContaAntesChave = FOpcoes.ContaAntesChave;
  q.Imovel = FOpcoes.Imovel;
  const std::string sql = SqlLancamentos(q);
  bool impresso = false;
  int linhas = 0;
  const bool inteiro = PercorrerMeses(sql, {Variant(static_cast<long long>(FEmpresa))}, ini, fim, FFaixa, FFiltro,
                                      [&](const TCamposLcto& c, int64_t lidas) {
    const TDateTime dia = std::floor(c.Data->AsDateTime());
    const bool transferencia = !c.Contra->IsNull() && FListadas.count(c.Conta->AsLargeInt()) &&
                               FListadas.count(c.Contra->AsLargeInt());
    if (!transferencia) {
      if (FDiaAberto && dia != FDia) FecharDia(saldo);
      if (!impresso) {
        impresso = true;
        if (antesDaPrimeira) antesDaPrimeira();
      }
      bool abriu = false;
      if (!FDiaAberto) {
        AbrirDia(dia);
        abriu = true;
      }
      if (FOpcoes.Imovel) {
        const bool nulo = c.Imovel->IsNull();
        const int64_t imovel = nulo ? 0 : c.Imovel->AsLargeInt();
        if (abriu || imovel != FImovel || nulo != FImovelNulo) {
          FImovel = imovel;
          FImovelNulo = nulo;
          // A counterpart heading may follow it.
          TituloGrupo(nulo ? std::string("Lançamento sem Imóvel informado")
                           : std::to_string(imovel) + " " + c.NomeImovel->AsString(),
                      true);
        }
      }
      if (FOpcoes.ContraPartida && !c.Contra->IsNull()) {
        const int64_t contra = c.Contra->AsLargeInt();
        if (abriu || contra != FContraPartida) {
          // A counterpart the chart lacks is refused by name, not headed
          // with its code alone.
          if (!FPlano.count(contra)) Zhsfuncoes_u::RecusarContaForaDoPlano(FEmpresa, contra, c.Chave->AsLargeInt());
          FContraPartida = contra;
          auto it = FDescricoes.find(contra);
          TituloGrupo(FOpcoes.RecuoContraPartida + std::to_string(contra) + " " +
                          (it == FDescricoes.end() ? std::string() : it->second),
                      false);
        }
      }
      // The amount as booked, then as it prints (a share of its whole
      // cents, converted), each within what an amount column holds, or
      // refused naming the entry.
      auto onde = [&] { return OndeLancamento(FEmpresa, c.Chave->AsString()); };
      double v = c.Valor->AsFloat();
      const int64_t inteiro = ValorEmCentavos(v, onde);
      if (!FOpcoes.Cotas.Inteira()) v = static_cast<double>(FOpcoes.Cotas.De(inteiro)) / 100;
      if (FOpcoes.Converter) v = FOpcoes.Converter(v);
      const int64_t centavos = Centavos(v, onde);
      Par("R1", Nutil::MontarHist(c.Hist->AsString(), c.Compl->AsString()));
      if (Trim(c.Origem->AsString()) == "C") {
        Par("R2", " ");
        Par("R3", ValorCentavos(centavos));
        SomarImpresso(FCred, centavos, Onde("totais"));
      } else {
        Par("R2", ValorCentavos(centavos));
        Par("R3", " ");
        SomarImpresso(FDeb, centavos, Onde("totais"));
      }
      Par("R4", c.Chave->AsString());
      FReport->RepPrintSection(8);
      Par("R4", "");
    }
    ++linhas;
    return !FReport->CSLShowProgress(linhas, int(std::max<int64_t>(lidas, linhas)));
  });
  if (!inteiro) {
    // The lines read print, without the open day's closing block.
    FReport->FecharGrupos();
    return Cancelado;
  }
  if (FDiaAberto) FecharDia(saldo);
  return impresso ? Impresso : Vazio;
}

}  // namespace nrw::caixa
