// The data of the statement of retained earnings: the company's profit and
// loss accounts, their balances from the balance provider, the counterpart
// analysis (one grouped statement per profit or loss account, the entry
// statement prepared once and re-run per counterpart) and the currency.
#include <algorithm>

#include "host/books/opcoes.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhsfuncoes.h"
#include "reports/statements/nRptRetainedEarnings/nRptRetainedEarnings.h"

namespace nrw {

namespace {

// The branch condition of the entry statements ("" without a branch).
std::string FiltroEstab(TnpqPowerParam* p) {
  const std::string estab = Trim(p->GetValues("pCodigoEstab"));
  // The trailing blank lets the next piece of SQL, such as "union all", follow directly.
  return estab.empty() ? std::string() : Nutilinclusao::FilterInterval({"L.CODIGOESTAB"}, estab, {1}, true, 0) + " ";
}

// Prepared at its first use, re-run for the next key.
void Executar(std::unique_ptr<TnClientDataSet>& q, const std::string& sql, const Variant& valores) {
  // The SQL text is used only at the first call; later calls just change the values. A statement
  // whose text may change during the run must compare its text first, as Lancamentos does.
  if (!q) q.reset(Nutildb::ExecutarSQL(sql, valores, true, true, 10, "", nullptr, true));
  else Nutildb::RefreshSQL(q.get(), valores, true);
}

}  // namespace

// Prepares a balance provider for one period. The caller owns the result, and the period stays
// fixed for the provider's life, so the current and previous periods need one each.
TnDMPowerParam* TnRptRetainedEarnings::CriarDMSaldos(TDateTime dataInicial, TDateTime dataFinal) {
  TnpqPowerParam* p = Report->GetParams();
  TnDMPowerParam* dm = Nutilform::CriarDMNovo("TnCtbDPGerarSaldoCtbIndividual", nullptr);
  dm->Inicializar();
  // Left blank here; Saldos fills in the company before each execution.
  dm->Param("pCodigoEmpresa")->SetValue("");
  dm->Param("pCodigoEstab")->SetValue(p->GetValues("pCodigoEstab"));
  dm->Param("pDataInicial")->SetValue(DateToStr(dataInicial));
  dm->Param("pDataFinal")->SetValue(DateToStr(dataFinal));
  dm->Param("pCodigoIdioma")->SetValue(p->GetValues("pCodigoIdioma"));
  dm->Param("pCodigoMoeda")->SetValue(p->GetValues("pCodigoMoeda"));
  dm->Param("pValidarPeriodoIFRS")->SetValue("0");
  dm->Param("pListarContasMovimentoZero")->SetValue("0");
  return dm;
}

// Decides for each company whether its balances come in the functional currency. The flag affects
// both the SQL texts, which then include the currency closings, and ConverterValor, so it must be
// settled before they are used.
bool TnRptRetainedEarnings::VerificarMoedaFuncional(int empresa) {
  FGerarSaldoMoedaFuncional = false;
  // Currency 0 means no conversion, so there is no option to look up.
  if (FCodigoMoeda == 0) return true;
  try {
    FGerarSaldoMoedaFuncional = Nutilopcaomoedafuncional_u::ControleOpcaoMoedaFuncional().TemFilialComOpcaoValida(
        empresa, FCodigoMoeda, Trim(Report->GetParams()->GetValues("pCodigoEstab")), FDataInicialAtu, FDataFinalAtu);
  } catch (const Exception& e) {
    // A failed lookup becomes a message, and false tells the caller that this company's currency
    // could not be settled. The flag keeps the false set at the start.
    Report->MsgMensagem(0, e.Message);
    return false;
  }
  return true;
}

double TnRptRetainedEarnings::ConverterValor(double valor, TDateTime data) {
  // The value goes back unchanged when no currency was chosen, when it is already in the
  // functional currency, or when the currency needs no conversion. Converting a functional amount
  // again would apply the rate twice.
  if (FCodigoMoeda == 0 || FGerarSaldoMoedaFuncional || !Nutilmoeda_u::PrecisaConverter(FCodigoMoeda)) return valor;
  // The rates are loaded at the first value that needs them and reused afterwards.
  if (!FCotacoes.Carregada()) FCotacoes.Carregar(FCodigoMoeda);
  return FCotacoes.Converter(valor, data);
}

// ---------------------------------------------------------------------------
// SQL texts

std::string TnRptRetainedEarnings::MontarSQLLancamentos() {
  // Builds the entries between the profit or loss account and one counterpart, in two halves: "D"
  // where the profit or loss account is debited, "C" where it is credited. The second half's
  // parameters end in 2 so that their names differ, and Lancamentos therefore passes the same five
  // values twice.
  const std::string c = CampoValor(), e = FiltroEstab(Report->GetParams());
  auto parte = [&](const char* origem, const char* sufixo, const char* ladoPL, const char* ladoContra) {
    return std::string("select cast('") + origem + "' as varchar(1)) ORIGEM, L.DATALCTOCTB, L.CONTACTBDEB, " +
           "L.CONTACTBCRED, L.CODIGOHISTCTB, L.COMPLHIST, L." + c + " VALORLCTOCTB, H.DESCRHISTCTB from LCTOCTB L " +
           "left join HISTORICOCTB H ON L.CODIGOHISTCTB = H.CODIGOHISTCTB where L.DATALCTOCTB BETWEEN :pDataInicial" +
           sufixo + " and :pDataFinal" + sufixo + " and L.CODIGOEMPRESA = :pCodigoEmpresa" + sufixo + " and L." + ladoPL +
           " = :pContaLucPrej" + sufixo + " and L." + ladoContra + " = :pContaLcto" + sufixo + " and L." + c + " > 0 " + e;
  };
  std::string sql = parte("D", "", "CONTACTBDEB", "CONTACTBCRED") + "union all " +
                    parte("C", "2", "CONTACTBCRED", "CONTACTBDEB");
  // The closings in currency repeat the parameter names of the two halves above, so they bring no
  // new name to fill.
  if (FGerarSaldoMoedaFuncional) sql += " union all " + MontarSQLZeramentos();
  // Column 2 is the entry date in each half; ordering by position works across the union, whose
  // source columns have different names.
  return sql + " order by 2 ";
}

// Same columns and same order as the entries of MontarSQLLancamentos, with the date and value
// renamed to match, because the two are joined by a union. A change to one select list must be
// made in the other.
std::string TnRptRetainedEarnings::MontarSQLZeramentos() {
  const std::string e = FiltroEstab(Report->GetParams());
  auto parte = [&](const char* origem, const char* sufixo, const char* ladoPL, const char* ladoContra) {
    return std::string("select CAST('") + origem + "' as varChar(1)) Origem, L.DATAZERAMENTO DATALCTOCTB, " +
           "L.CONTACTBDEB, L.CONTACTBCRED, L.CODIGOHISTCTB, L.COMPLHIST, L.VALORZERAMENTO ValorLctoCtb, " +
           "H.DESCRHISTCTB from ZERAMENTOCTBMOEDA L left join HISTORICOCTB H on L.CODIGOHISTCTB = H.CODIGOHISTCTB " +
           "where L.DATAZERAMENTO between :pDataInicial" + sufixo + " and :pDataFinal" + sufixo +
           " and L.CODIGOEMPRESA = :pCodigoEmpresa" + sufixo + " and L." + ladoPL + " = :pContaLucPrej" + sufixo +
           " and L." + ladoContra + " = :pContaLcto" + sufixo + " " + e;
  };
  return parte("D", "", "CONTACTBDEB", "CONTACTBCRED") + "union all " + parte("C", "2", "CONTACTBCRED", "CONTACTBDEB");
}

namespace {

// One side of the counterpart statement over a table of entries: the
// counterparts credited (group "C") or debited ("D") while the profit or
// loss account takes the other side. The language's text stands before
// "where" with a blank between them.
std::string ParteContrapartidas(const char* origem, const std::string& tabela, const std::string& data,
                                const std::string& valor, const char* ladoContra, const char* ladoPL,
                                const std::string& idioma, const std::string& filial) {
  // The left joins keep entries whose counterpart is null or absent from the chart of accounts,
  // and the null ones form a group of their own that AnalisarContrapartidas handles apart. The
  // description falls back to the chart's own when the language has none.
  return std::string("select Cast('") + origem + "' as VarChar(1)) ORIGEM, L." + ladoContra + " CONTACTB, " +
         "P.TIPOCONTA, P.CLASSIFCONTA, coalesce(I.DESCRCONTA, P.DESCRCONTA) DESCRCONTA, sum(" + Nutildb::ValorSql("L." + valor) +
         ") VALORLCTOCTB from " + tabela + " L left outer join PLANOESPEC P on L.CODIGOEMPRESA = P.CODIGOEMPRESA " +
         "and L." + ladoContra + " = P.CONTACTB left join PLANOESPECIDIOMA I  on I.CODIGOEMPRESA = P.CODIGOEMPRESA " +
         " and I.CONTACTB = P.CONTACTB  and I.CODIGOIDIOMA = " + idioma + " where L.CODIGOEMPRESA = :pCodigoEmpresa " +
         "and L." + ladoPL + " = :pContaCtb and L." + data + " between :pDataInicial and :pDataFinal " + filial + " " +
         "group by L." + ladoContra + ", P.TIPOCONTA, P.CLASSIFCONTA, coalesce(I.DESCRCONTA, P.DESCRCONTA) ";
}

}  // namespace

// Language and branch are written into the text instead of being parameters, so the text itself
// changes with them. AnalisarContrapartidas compares it with the prepared one for that reason.
std::string TnRptRetainedEarnings::MontarSQLContrapartidas() {
  const std::string idioma = Nutil::ValorParaSQL(Variant(static_cast<long long>(FCodigoIdioma)), ftInteger);
  const std::string valor = CampoValor();
  std::string sql =
      ParteContrapartidas("C", "LCTOCTB", "DATALCTOCTB", valor, "CONTACTBCRED", "CONTACTBDEB", idioma, FFilialInclusion) +
      "union all " +
      ParteContrapartidas("D", "LCTOCTB", "DATALCTOCTB", valor, "CONTACTBDEB", "CONTACTBCRED", idioma, FFilialInclusion);
  if (FGerarSaldoMoedaFuncional) sql += " union all " + MontarSQLContrapartidasZeramento();
  // Orders by classification, account type and account. A counterpart that was both debited and
  // credited therefore has its rows side by side, which AnalisarContrapartidas needs to skip the
  // repeats.
  return sql + "order by 4, 3, 2 desc ";
}

std::string TnRptRetainedEarnings::MontarSQLContrapartidasZeramento() {
  const std::string idioma = Nutil::ValorParaSQL(Variant(static_cast<long long>(FCodigoIdioma)), ftInteger);
  return ParteContrapartidas("C", "ZERAMENTOCTBMOEDA", "DATAZERAMENTO", "VALORZERAMENTO", "CONTACTBCRED", "CONTACTBDEB",
                             idioma, FFilialInclusion) +
         "union all " +
         ParteContrapartidas("D", "ZERAMENTOCTBMOEDA", "DATAZERAMENTO", "VALORZERAMENTO", "CONTACTBDEB", "CONTACTBCRED",
                             idioma, FFilialInclusion);
}

// ---------------------------------------------------------------------------
// the company's data

bool TnRptRetainedEarnings::ContasLucroPrejuizo(int empresa, const std::string& nome) {
  // Finds the company's profit account (type 4) and loss account (type 5). The statement needs
  // both, so the result is false if either is missing.
  Executar(FQryConfig,
           " select D.ContaCtb, D.TipoConta from DefPlanoEspec D where D.CodigoEmpresa = :pCodigoEmpresa and "
           "D.TipoConta in (4, 5) order by D.TipoConta desc ",
           VarArrayOf({empresa}));
  // -1 marks an account not configured. Both are reset first so that the accounts of the company
  // before do not remain.
  FContaLucro = FContaPrejuizo = -1;
  for (FQryConfig->First(); !FQryConfig->Eof(); FQryConfig->Next()) {
    const int tipo = FQryConfig->Fields(1)->AsInteger();
    if (tipo == 4) FContaLucro = FQryConfig->Fields(0)->AsFloat();
    if (tipo == 5) FContaPrejuizo = FQryConfig->Fields(0)->AsFloat();
  }
  const std::string prefixo = "Empresa: " + FormatFloat("0000", empresa) + " " + nome;
  // The two checks are separate so that a company lacking both accounts gets both messages in one
  // run.
  if (FContaLucro == -1) Report->MsgMensagem(0, prefixo + " - Falta configurar Conta Contábil Lucro!");
  if (FContaPrejuizo == -1) Report->MsgMensagem(0, prefixo + " - Falta configurar Conta Contábil Prejuízo!");
  return FContaLucro != -1 && FContaPrejuizo != -1;
}

// Runs the balance provider for each period and works out the opening balance. The provider's rows
// stay loaded afterwards, and AnalisarContrapartidas reads them, so it must come after this call
// for the same company.
bool TnRptRetainedEarnings::Saldos(int empresa) {
  auto rodar = [&](std::unique_ptr<TnDMPowerParam>& dm, TDateTime ini, TDateTime fim, double& abertura,
                   balanco::TResultadoAberto& resultado) {
    if (!dm) dm.reset(CriarDMSaldos(ini, fim));
    dm->Param("pCodigoEmpresa")->SetValue(IntToStr(empresa));
    dm->Executar();
    TnClientDataSet* r = dm->ClientDataSet();
    // The result not yet closed at the start opens with the accumulated
    // profits; its movement gets a line of its own.
    resultado = balanco::ResultadoNaoEncerrado(r, empresa);
    abertura = resultado.Anterior;
    TField* conta = r->FieldByName("CONTACTB");
    TField* ant = r->FieldByName("SALDOANTERIOR");
    for (r->First(); !r->Eof(); r->Next()) {
      const double c = conta->AsFloat();
      // The opening balance is the result not yet closed plus the previous balances of the two
      // accounts. With 100 not closed, 250 in the profit account and -50 in the loss account it is
      // 300.
      if (c == FContaLucro || c == FContaPrejuizo) abertura += ant->AsFloat();
    }
    return dm->GetPropertyValue("ExisteMovimento").AsBoolean();
  };
  bool movimento = rodar(FDMAtu, FDataInicialAtu, FDataFinalAtu, FSaldoInicial, FResultado);
  // Cleared even without the comparison, so that the previous company's figures do not remain.
  FResultadoAnt = {};
  // The call stands before `|| movimento` on purpose: the other way round, movement in the current
  // period would skip the previous period's run and leave its balances unfilled. Movement in
  // either period is enough for true.
  if (FInclPerAnt)
    movimento = rodar(FDMAnt, FDataInicialAnt, FDataFinalAnt, FSaldoInicialAnt, FResultadoAnt) || movimento;
  return movimento;
}

// Returns the entries between one account and one counterpart. The query belongs to FQryLanc and
// is refilled by the next call, so the caller must finish reading it before calling again.
TnClientDataSet* TnRptRetainedEarnings::Lancamentos(int empresa, double contaLucPrej, double contrapartida,
                                                    TDateTime ini, TDateTime fim) {
  const Variant valores = VarArrayOf({Variant::Date(ini), Variant::Date(fim), empresa, contaLucPrej, contrapartida,
                                      Variant::Date(ini), Variant::Date(fim), empresa, contaLucPrej, contrapartida});
  // Prepared again only when the text has changed; otherwise the same statement runs with new
  // values, which matters because it runs once per counterpart.
  if (!FQryLanc || FSqlLancPreparado != FSqlLancamentos) {
    FQryLanc.reset(Nutildb::ExecutarSQL(FSqlLancamentos, valores, false, true, 10, "", nullptr, true));
    FSqlLancPreparado = FSqlLancamentos;
  } else {
    Nutildb::RefreshSQL(FQryLanc.get(), valores, true);
  }
  return FQryLanc.get();
}

// Fills FContrapartidas for one period with the movement of each counterpart of the profit and
// loss accounts. The previous period may be asked for only if Saldos has run it, since its
// provider does not exist otherwise.
void TnRptRetainedEarnings::AnalisarContrapartidas(int empresa, bool anterior) {
  TnDMPowerParam* dm = anterior ? FDMAnt.get() : FDMAtu.get();
  const TDateTime ini = anterior ? FDataInicialAnt : FDataInicialAtu, fim = anterior ? FDataFinalAnt : FDataFinalAtu;
  std::unique_ptr<TnClientDataSet>& qry = anterior ? FQryContraAnt : FQryContraAtu;
  const std::string sql = MontarSQLContrapartidas();
  TnClientDataSet* r = dm->ClientDataSet();
  TField* fConta = r->FieldByName("CONTACTB");
  TField* fClassif = r->FieldByName("CLASSIFCONTA");
  TField* fAnt = r->FieldByName("SALDOANTERIOR");
  TField* fDeb = r->FieldByName("DEBITO");
  TField* fCred = r->FieldByName("CREDITO");
  // The rows of the two accounts, read before the queries move nothing of the provider.
  struct TConta {
    double Conta;
    std::string Classif;
  };
  std::vector<TConta> contas;
  for (r->First(); !r->Eof(); r->Next()) {
    const double a = fConta->AsFloat();
    if (a != FContaLucro && a != FContaPrejuizo) continue;
    // An account without previous balance, debits or credits is dropped here, which saves its
    // queries.
    if (fAnt->AsFloat() == 0 && fDeb->AsFloat() == 0 && fCred->AsFloat() == 0) continue;
    contas.push_back({a, fClassif->AsString()});
  }
  for (const TConta& conta : contas) {
    const double a = conta.Conta;
    // The first digit of the classification picks the account's nature from FNaturezas: a
    // classification starting with 3 takes the third entry, at index 2. An empty or non-numeric
    // start counts as 1, and a digit beyond the list gives nature 1.
    const int g = StrToIntDef(conta.Classif.substr(0, 1), 1);
    const int natureza = g >= 1 && g <= int(FNaturezas.size()) ? FNaturezas[std::size_t(g - 1)] : 1;
    // The side that adds to the movement: debit for nature 1, credit for the others.
    const std::string lado = natureza == 1 ? "D" : "C";
    const Variant valores = VarArrayOf({empresa, a, Variant::Date(ini), Variant::Date(fim)});
    // Each period has its own query and therefore its own record of the prepared text.
    std::string& preparado = FSqlContraPreparado[anterior ? 1 : 0];
    if (!qry || preparado != sql) {
      qry.reset(Nutildb::ExecutarSQL(sql, valores, true, true, 10, "", nullptr, true));
      preparado = sql;
    } else {
      Nutildb::RefreshSQL(qry.get(), valores, true);
    }
    TField* fOrigem = qry->Fields(0);
    TField* fContra = qry->Fields(1);
    TField* fTipo = qry->Fields(2);
    TField* fClassifC = qry->Fields(3);
    TField* fDescr = qry->Fields(4);
    TField* fValor = qry->Fields(5);
    bool temAnterior = false;
    double anteriorConta = 0;
    // The rows are read first: the entry query runs meanwhile.
    struct TLinha {
      bool Nula;
      double Conta;
      int Tipo;
      std::string Classif, Descr, Origem;
      double Valor;
    };
    std::vector<TLinha> linhas;
    for (qry->First(); !qry->Eof(); qry->Next())
      linhas.push_back({fContra->IsNull(), fContra->AsFloat(), fTipo->AsInteger(), fClassifC->AsString(),
                        fDescr->AsString(), fOrigem->AsString(), fValor->AsFloat()});
    for (const TLinha& l : linhas) {
      // Entries without a counterpart cannot be listed under an account, so they are kept by
      // profit or loss account. Their sum covers many dates, so it is converted at the period's
      // last day.
      if (l.Nula) {
        TSemContrapartida& s = FSemContrapartida[a];
        (anterior ? s.ValorAnt : s.ValorAtu) += ConverterValor(l.Valor, fim);
        continue;
      }
      // Debit and credit rows of one counterpart come one after the other, and Lancamentos already
      // brings both sides. Without this skip the movement would be counted twice.
      if (temAnterior && l.Conta == anteriorConta) continue;
      temAnterior = true;
      anteriorConta = l.Conta;
      const double c = l.Conta;
      TnClientDataSet* lanc = Lancamentos(empresa, a, c, ini, fim);
      TField* lOrigem = lanc->FieldByName("ORIGEM");
      TField* lData = lanc->FieldByName("DATALCTOCTB");
      TField* lValor = lanc->FieldByName("VALORLCTOCTB");
      double m = 0;
      for (lanc->First(); !lanc->Eof(); lanc->Next()) {
        // Each entry is converted at its own date before it is added, which a grouped sum would
        // not allow.
        const double v = ConverterValor(lValor->AsFloat(), lData->AsDateTime());
        // Entries on the account's own side add and the others subtract. With side "C", a credit
        // of 500 and a debit of 120 give a movement of 380.
        m += Trim(lOrigem->AsString()) == lado ? v : -v;
      }
      // The list holds one item per counterpart, shared by the profit account, the loss account
      // and both periods. A counterpart found again adds to its item instead of printing as a
      // second line.
      auto it = std::find_if(FContrapartidas.begin(), FContrapartidas.end(),
                             [&](const TContrapartida& x) { return x.ContaCtb == c; });
      if (it != FContrapartidas.end()) {
        if (a == FContaLucro) {
          if (it->ContaLucro == -1) it->ContaLucro = a;
          else if (it->ContaPrejuizo == -1) it->ContaPrejuizo = a;
        } else {
          if (it->ContaPrejuizo == -1) it->ContaPrejuizo = a;
          else if (it->ContaLucro == -1) it->ContaLucro = a;
        }
        (anterior ? it->MovimentoAnt : it->MovimentoAtu) += m;
      } else {
        TContrapartida n;
        if (a == FContaLucro) n.ContaLucro = a;
        else n.ContaPrejuizo = a;
        // Nature, description and origin come from the first time the counterpart is met; later
        // finds leave them as they are.
        n.Natureza = natureza;
        n.ContaCtb = c;
        n.TipoConta = l.Tipo;
        n.Classificacao = l.Classif;
        n.Descricao = l.Descr;
        (anterior ? n.MovimentoAnt : n.MovimentoAtu) = m;
        n.Origem = l.Origem;
        FContrapartidas.push_back(n);
      }
    }
  }
}

// A counterpart that is itself the profit or loss account, as in a transfer between the two,
// prints only when FImpLctoLucPrej asks for it. Such items stay in the list and are only marked.
void TnRptRetainedEarnings::MarcarImpressao() {
  for (TContrapartida& c : FContrapartidas)
    c.Imprime = FImpLctoLucPrej || (c.ContaCtb != FContaLucro && c.ContaCtb != FContaPrejuizo);
}

// Adds the heading account above each counterpart. It works from the counterparts already
// gathered, so it must follow AnalisarContrapartidas for the periods in use.
void TnRptRetainedEarnings::AdicionarSinteticas(int empresa) {
  Executar(FQrySinteticas,
           " select P.CONTACTB  ,P.TIPOCONTA  ,P.CLASSIFCONTA  ,coalesce(I.DESCRCONTA, P.DESCRCONTA) DESCRCONTA  "
           "from PLANOESPEC P  left join PLANOESPECIDIOMA I  on I.CODIGOEMPRESA = P.CODIGOEMPRESA  and I.CONTACTB = "
           "P.CONTACTB  and I.CODIGOIDIOMA = " +
               Nutil::ValorParaSQL(Variant(static_cast<long long>(FCodigoIdioma)), ftInteger) +
               " where P.CODIGOEMPRESA = :pCodigoEmpresa  and P.TIPOCONTA = 1  order by P.CLASSIFCONTA ",
           VarArrayOf({empresa}));
  struct TSint {
    double Conta;
    int Tipo;
    std::string Descr;
  };
  // Keyed by classification, as the parent is searched by it; if two accounts share one, the first
  // is kept.
  std::map<std::string, TSint> sinteticas;
  for (FQrySinteticas->First(); !FQrySinteticas->Eof(); FQrySinteticas->Next())
    sinteticas.emplace(FQrySinteticas->Fields(2)->AsString(),
                       TSint{FQrySinteticas->Fields(0)->AsFloat(), FQrySinteticas->Fields(1)->AsInteger(),
                             FQrySinteticas->Fields(3)->AsString()});
  // A sorted copy is walked, so the order of FContrapartidas itself is not disturbed.
  std::vector<TContrapartida> porConta = FContrapartidas;
  std::stable_sort(porConta.begin(), porConta.end(),
                   [](const TContrapartida& x, const TContrapartida& y) { return x.ContaCtb < y.ContaCtb; });
  std::vector<TContrapartida> novas;
  std::string lembrada;
  for (const TContrapartida& c : porConta) {
    if (c.Classificacao == lembrada) continue;
    // A counterpart that will not print must not bring in a heading with nothing under it.
    if (!FImpLctoLucPrej && (c.ContaCtb == FContaLucro || c.ContaCtb == FContaPrejuizo)) continue;
    std::string pai = Zhsfuncoes_u::RetirarUltimoNivelClassificacao(c.Classificacao);
    // Only the level directly above is looked for. If no heading account has that classification,
    // the counterpart's own is tried, and failing that no heading is added.
    auto it = sinteticas.find(pai);
    if (it == sinteticas.end()) it = sinteticas.find(c.Classificacao);
    if (it != sinteticas.end()) {
      TContrapartida s;
      // The heading takes over the links to the profit and loss accounts from its counterpart; no
      // movement is given to it here.
      s.ContaLucro = c.ContaLucro;
      s.ContaPrejuizo = c.ContaPrejuizo;
      s.ContaCtb = it->second.Conta;
      s.TipoConta = it->second.Tipo;
      s.Classificacao = it->first;
      s.Descricao = it->second.Descr;
      s.Imprime = true;
      novas.push_back(s);
    }
    lembrada = c.Classificacao;
  }
  // Two counterparts under one parent both propose it. The check runs against the list as it
  // grows, so the second proposal is dropped, as is a heading that was already a counterpart.
  for (const TContrapartida& s : novas)
    if (std::none_of(FContrapartidas.begin(), FContrapartidas.end(),
                     [&](const TContrapartida& x) { return x.ContaCtb == s.ContaCtb; }))
      FContrapartidas.push_back(s);
}

}  // namespace nrw
