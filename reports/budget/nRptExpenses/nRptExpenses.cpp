/*
 * Prints, for each company of the run, the accounts under its operating-expense account.
 * ImprimirInterno reads the parameters into fields, opens the book's cursor and picks the model:
 * ImprimirPorConta lists accounts with their movement for the whole period, optionally split by
 * branch, while ImprimirMensal prints month lines and a total per account. Both walk that cursor,
 * and IniciarEmpresa points the shared provider at the company's account before each query. Lines
 * are built in report variables and then printed as sections, so a line must be filled before its
 * section is printed. The fields filled during a run are released when it ends.
 */
#include "reports/budget/nRptExpenses/nRptExpenses.h"

#include <algorithm>

#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhconsts.h"
#include "host/report/paramread.h"
#include "reports/common/catalogue/activecompany.h"

namespace nrw {

namespace {

const char* const kMascara = "##,###,##0.00";
const char* const kProvedor = "TnCtbDPGerarSaldoCtbIndividual";

TField* Campo(TnClientDataSet* ds, const char* nome) { return ds->FieldByName(nome); }

}  // namespace

// ---------------------------------------------------------------------------
// parameter form

void TnRptExpenses::DoParamChange(TObject*, TnpqParamItem* Param) {
  TnpqPowerParam* p = Report->GetParams();
  catalogo::LimparFilialLivroFolhaAoTrocarEmpresa(p, FOldCodEmpAtiva, true);
  // Param may be null, and the action may not exist yet. Just these two parameters re-evaluate
  // whether the action is enabled.
  if (Param && FConf.FAction &&
      (SameText(Param->Name(), "pInclLivroFol") || SameText(Param->Name(), "pImpRelCadaFilial")))
    FConf.FAction->Enabled = catalogo::TConfLivroFolha::HabilitarConfiguracaoLivroFolha(p);
}

void TnRptExpenses::DepoisConfigurar(TWinControl* Control) {
  TnrwBaseDll::DepoisConfigurar(Control);
  FConf.DepoisConfigurar(Report->GetParams(), Control);
}

// ---------------------------------------------------------------------------
// the run

void TnRptExpenses::ImprimirInterno() {
  TnpqPowerParam* p = Report->GetParams();
  // Blank or non-numeric text gives model 1; a number other than 1 runs the monthly model. It must
  // be read before the section table below, which picks its column heading by it.
  FModelo = StrToIntDef(Trim(p->GetValues("pModelo")), 1);
  const livro::TSecoesLivro s{{secPeriodo, secPeriodo, secPeriodoLivro, secPeriodoLivro},
                              "Etiqueta1;Etiqueta20",
                              {secLinha, secMes},
                              {FModelo == 1 ? int(secColunas) : int(secBloco)},
                              secBranco, secRecTexto, secRecData, secAssEspaco, secAssinaturas, secCancA, secCancB, "R1",
                              "Etiqueta1"};
  livro::TnLivro lv(Report, s, true);
  // What a run creates goes with it, whatever way it ends.
  struct TFim {
    // Declared after lv, so it is destroyed before it: FLivro is cleared while the book still
    // exists, on early returns and exceptions as well.
    TnRptExpenses* S;
    ~TFim() {
      S->FLivro = nullptr;
      // FDataSet only points at the provider's result, so it is dropped here without being freed,
      // ahead of the provider itself.
      S->FDataSet = nullptr;
      S->FClone.reset();
      Nutildb::ListCDSDestruir(S->FListDataSets.get());
      Nutildb::ListCDSDestruir(S->FAuxListDataSets.get());
      S->FListDataSets.reset();
      S->FAuxListDataSets.reset();
      S->FApelidos.reset();
      S->FListaTotalEmBaixo.reset();
      S->FDesdobramento.clear();
      S->FProvedor.reset();
    }
  } fim{this};
  FLivro = &lv;
  lv.LerParametros();
  FRelFilial = StrToIntDef(Trim(p->GetValues("pRelacionarFiliais")), 0);
  // Zero switches the zero-balance test on, so accounts may be left out; with another value the
  // accounts are listed without that test.
  FImpSaldoZero = InteiroEstrito(p, "pImpSaldoZero");
  FImpSintetica = InteiroEstrito(p, "pImpSintetica") == 1;
  FPularLinha = InteiroEstrito(p, "pPularLinha") == 1;
  FTotalEmBaixo = InteiroEstrito(p, "pTotalEmBaixo") == 1;
  FFiltroOrigem = Trim(p->GetValues("pFiltroOrigemLcto"));
  FCodigoIdioma = Trim(p->GetValues("pCodigoIdioma"));
  FCodigoMoeda = Trim(p->GetValues("pCodigoMoeda"));
  FSinteticaImpressa = FDesdobramentoComTotal = false;
  Report->MsgConfigurar({"Mensagem"});
  Report->MsgLimparListaMensagem();
  if (!lv.AbrirCursor(FConf.cdsConfLivroFolha.get())) return;
  lv.Preparar();
  if (FModelo == 1) ImprimirPorConta();
  else ImprimirMensal();
}

// Finds the account set up with TIPOCONTA 6 for the company and its classification in the chart of
// accounts. Only the first row is used. Without one, a message naming the company is issued and
// the result goes back with nothing filled in, which IniciarEmpresa turns into a skipped row.
TnRptExpenses::TContaDespesa TnRptExpenses::LerContaDespesa(int empresa) {
  TContaDespesa c;
  auto q = Nutildb::Query(
      "select D.CONTACTB ,P.CLASSIFCONTA from DEFPLANOESPEC D inner join PLANOESPEC P on D.CODIGOEMPRESA = "
      "P.CODIGOEMPRESA and D.CONTACTB = P.CONTACTB where D.CODIGOEMPRESA = :pCodigoEmpresa and D.TIPOCONTA = 6 ",
      VarArrayOf({Variant(empresa)}));
  q->First();
  if (q->Eof()) {
    Report->MsgMensagem(0, "Empresa: " + FormatFloat("0000", empresa) + " " + FLivro->NomeEmpresa() +
                               " - A Conta de Despesas Operacionais não foi configurada!");
    return c;
  }
  c.Existe = true;
  c.ContaCtb = q->Fields(0)->AsLargeInt();
  c.Classif = Trim(q->Fields(1)->AsString());
  return c;
}

// conta belongs to the caller and survives from one cursor row to the next, so the account is
// looked up again only when the company changes. False means the company has no expense account;
// the provider's parameters are then left untouched and the caller must not run it.
bool TnRptExpenses::IniciarEmpresa(TContaDespesa& conta, TnDMPowerParam* dm) {
  const int empresa = FLivro->Empresa();
  if (FLivro->EmpresaMudou()) {
    conta = LerContaDespesa(empresa);
    if (!conta.Existe) return false;
    FLivro->IniciarEmpresa();
    FLivro->LembrarEmpresa();
  }
  dm->Param("pCodigoEmpresa")->SetValue(IntToStr(empresa));
  dm->Param("pClassifConta")->SetValue(conta.Classif);
  return true;
}

void TnRptExpenses::FinalizarEmpresa() {
  FLivro->ImprimirAssinaturas(true, false);
  FLivro->CancelarRestoFolha();
}

// Rounding comes first, so -0.004 counts as zero and gets no parentheses. A negative amount is
// split over two variables: for -1234.5, R6 takes the opening parenthesis and the digits of
// 1234.50, and pParentMov takes the closing one. The other branch has to blank pParentMov, or the
// parenthesis of an earlier line would remain.
void TnRptExpenses::Valor(double v) {
  v = Nutil::RoundValor(v, 2);
  if (v < 0) {
    Var("pParentMov", ")");
    Var("R6", Format("(%s", {Variant(FormatFloat(kMascara, -v))}));
  } else {
    Var("pParentMov", "");
    Var("R6", Nrwutilapp::FormatValorCtb(v));
  }
}

// With totals below, an account of a type other than 2 gets no amount on its own line. R6 then
// stays as LimparLinha left it, so the line must be cleared before this call.
void TnRptExpenses::FormatarMovimento(int tipoConta, double movimento) {
  if (FTotalEmBaixo && tipoConta != 2) return;
  Valor(movimento);
}

// Report variables keep their values from one printed line to the next; without this, a line that
// sets no amount would show the previous one.
void TnRptExpenses::LimparLinha() {
  for (const char* v : {"R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8", "pParentMov"}) Var(v, "");
}

// linhas counts the heading itself plus the lines that must stay with it. The vector holds section
// and quantity pairs: 3 with a skipped line asks for two blanks and three lines. When they do not
// fit, the page is ended before the heading is printed.
void TnRptExpenses::ManterTituloComLinha(bool pularLinha, int linhas) {
  std::vector<int> pares;
  if (pularLinha) pares = {secBranco, linhas - 1};
  pares.insert(pares.end(), {secLinha, linhas});
  if (Report->HeadingNeedsNewPage(pares)) Report->SetCSLIsPageEnd(true);
}

// No blank line is printed when totals below have just been printed, and the room reserved for the
// heading leaves it out too. The flag is cleared after the test, so it affects one line only.
// FImprimiu tells ImprimirPorConta that the company has something to total and sign.
void TnRptExpenses::ImprimirLinha(bool pularLinha, bool titulo) {
  const bool depoisDeTotais = FListaTotalEmBaixo && FListaTotalEmBaixo->FImpTotalBaixo;
  // A synthetic account's first line may head lines of its own (an account's
  // total over its branches): the heading keeps two lines under it.
  if (titulo) ManterTituloComLinha(pularLinha && !depoisDeTotais, 3);
  if (pularLinha && !depoisDeTotais) Report->RepPrintSection(secBranco);
  if (FListaTotalEmBaixo) FListaTotalEmBaixo->FImpTotalBaixo = false;
  FImprimiu = true;
  FLivro->ExecutarCabecalho();
  Report->RepPrintSection(secLinha);
}

// ---------------------------------------------------------------------------
// model 1: the accounts with their movement

void TnRptExpenses::ImprimirPorConta() {
  TnpqPowerParam* p = Report->GetParams();
  livro::TnLivro& lv = *FLivro;
  FProvedor.reset(Nutilform::CriarDMNovo(kProvedor, nullptr));
  TnDMPowerParam* dm = FProvedor.get();
  dm->Inicializar();
  dm->Param("pDataInicial")->SetValue(DateToStr(lv.DataInicial));
  dm->Param("pDataFinal")->SetValue(DateToStr(lv.DataFinal));
  dm->Param("pCodigoEstab")->SetValue("");
  dm->Param("pValidarPeriodoIFRS")->SetValue("0");
  // The provider is asked for accounts without movement as well; whether they are listed is
  // decided here, through FImpSaldoZero.
  dm->Param("pListarContasMovimentoZero")->SetValue("1");
  dm->Param("pReferReport")->SetValue(IntToStr(Report->Handle()));
  dm->Param("pFiltroOrigemLcto")->SetValue(FFiltroOrigem);
  // A closed year shows what it spent: its closing entries stay out of the movement.
  dm->Param("pMovimentoSemEncerramento")->SetValue("1");
  dm->Param("pConsiderarFiltroLctoCtb")->SetValue("1");
  dm->Param("pCodigoIdioma")->SetValue(FCodigoIdioma);
  dm->Param("pCodigoMoeda")->SetValue(FCodigoMoeda);
  // The final date converts strictly here: a text that is no date ends the run.
  demonstracoes::AvisarFiltrosAtivos(Report, DataEstrita(p, "pDataFinal"), FFiltroOrigem);
  // Values 1 to 3 run the provider once per related branch and combine the results; with other
  // values each cursor row takes a single query.
  const bool relaciona = FRelFilial >= 1 && FRelFilial <= 3;
  if (relaciona) FApelidos = std::make_unique<TnApelidoEstab>();

  TnClientDataSet* cur = lv.Cursor();
  TContaDespesa conta;
  for (cur->First(); !cur->Eof(); cur->Next()) {
    std::string estab;
    if (!lv.LinhaImprime(estab)) continue;
    const int empresa = lv.Empresa();
    if (!IniciarEmpresa(conta, dm)) continue;
    // A new list per cursor row, so totals still pending from one company cannot be printed under
    // the next.
    if (FTotalEmBaixo) FListaTotalEmBaixo = std::make_unique<balancetes::TListaSomaAbaixo>();
    Nutildb::ListCDSDestruir(FListDataSets.get());
    Nutildb::ListCDSDestruir(FAuxListDataSets.get());
    FClone.reset();
    FDataSet = nullptr;
    if (relaciona) {
      if (!CarregarFiliais(empresa, estab, dm)) return;
      // Still null when there was no related branch to run, as it was cleared above.
      if (!FDataSet) continue;
      // The zero-balance test searches this copy for the rows of a subtree, while FDataSet keeps
      // its place in the listing. With related branches it is the copy of the last branch's
      // result.
      if (FImpSaldoZero == 0) FClone = FDataSet->Clone();
    } else {
      dm->Param("pCodigoEstab")->SetValue(lv.ImpRelCadaFilial ? estab : lv.CodigoEstab);
      dm->Executar();
      if (dm->Interrompido) return;
      FDataSet = dm->ClientDataSet();
      if (FImpSaldoZero == 0) FClone = FDataSet->Clone();
      if (!dm->GetPropertyValue("ExisteMovimento").AsBoolean()) continue;
    }
    if (FImpSintetica) Nrwutilapp::ImprimirSinteticas(FDataSet);
    FImprimiu = false;
    lv.ExecutarCabecalho();
    ImprimirContas(conta);
    // When no account was printed, the company gets neither a total nor signatures.
    if (!FImprimiu) continue;
    // The total: the movement of the operating-expense account in every branch result.
    double total = 0;
    auto somar = [&](TnClientDataSet* ds) {
      // The amount comes from the account's own row, not from the printed lines, so accounts left
      // out by the zero-balance test do not change it. With branch movements of 100, 200 and 50,
      // the first two come from the kept results, the last from FDataSet, and the total is 350.
      // Locate moves the cursors, so this must follow the listing.
      if (ds->Locate("CONTACTB", Variant(conta.ContaCtb))) total += Campo(ds, "MOVIMENTO")->AsFloat();
    };
    if (FListDataSets)
      for (int i = 0; i < FListDataSets->Count(); ++i) somar(FListDataSets->Item(i));
    somar(FDataSet);
    Report->RepPrintSection(secBranco);
    LimparLinha();
    Var("R3", "*** TOTAL DAS DESPESAS OPERACIONAIS: ");
    Var("R6", Nrwutilapp::FormatValorCtb(total));
    FLivro->ExecutarCabecalho();
    Report->RepPrintSection(secLinha);
    lv.ImprimirReconhecimento();
    FinalizarEmpresa();
  }
}

// Runs the provider once per branch, storing each result just before the next run replaces it. For
// branches 1, 2 and 3, the result of 1 is kept before 2 runs, that of 2 before 3 runs, and 3 stays
// in FDataSet. False means the run was interrupted, and the caller ends the report.
bool TnRptExpenses::CarregarFiliais(int empresa, const std::string& estab, TnDMPowerParam* dm) {
  FFiliais = FLivro->FiliaisRelacionadas(estab);
  FApelidos->Refresh(empresa);
  for (std::size_t i = 0; i < FFiliais.size(); ++i) {
    // Empty results are not kept, so a position in the lists may differ from the position in
    // FFiliais. The branch code is therefore stored as the key and read back in
    // ImprimirContaFiliais.
    if (i > 0 && FDataSet && !FDataSet->IsEmpty()) {
      const std::string chave = IntToStr(FFiliais[i - 1]);
      Nutildb::ListCDSPegar(FListDataSets, FDataSet, chave);
      // The same result goes into a second list, so that a row can be found in one and its subtree
      // searched in the other. Both lists must grow together, because ImprimirContas uses one
      // index for the two.
      Nutildb::ListCDSPegar(FAuxListDataSets, FDataSet, chave);
    }
    dm->Param("pCodigoEstab")->SetValue(IntToStr(FFiliais[i]));
    dm->Executar();
    if (dm->Interrompido) return false;
    FDataSet = dm->ClientDataSet();
  }
  // The kept results are searched by account.
  if (FListDataSets)
    for (int i = 0; i < FListDataSets->Count(); ++i) FListDataSets->Item(i)->SetIndexFieldNames("CONTACTB");
  return true;
}

// Clearing the flag lets the pending totals be checked once more for the new row.
void TnRptExpenses::ProximaConta(TnClientDataSet* ds) {
  ds->Next();
  FVerificouImpressaoLista = false;
}

void TnRptExpenses::ImprimirContas(const TContaDespesa& conta) {
  TnClientDataSet* ds = FDataSet;
  TField* fTipo = Campo(ds, "TIPOCONTA");
  TField* fClassif = Campo(ds, "CLASSIFCONTA");
  TField* fDescr = Campo(ds, "DESCRCONTA");
  TField* fMov = Campo(ds, "MOVIMENTO");
  TField* fConta = Campo(ds, "CONTACTB");
  const bool relaciona = FRelFilial >= 1 && FRelFilial <= 3;
  balancetes::TListaSomaAbaixo* lista = FListaTotalEmBaixo.get();
  // Prints the pending totals that a new synthetic account closes. It is called after moving to a
  // row and again before printing it; the flag makes the second call do nothing. The first row is
  // reached without a move, so for it only the call before printing applies.
  auto imprimirLista = [&] {
    if (!lista || ds->Eof() || fTipo->AsInteger() != 1 || FVerificouImpressaoLista) return;
    balancetes::ImprimirListaSomaAbaixo(*lista, ds, Report, "R6;pParentMov", "R3", secLinha);
    FVerificouImpressaoLista = true;
  };
  // The zero-balance test of one result's row (a synthetic row looks into
  // `copia`, the subtree's rows of that result).
  auto passa = [&](TnClientDataSet* r, TnClientDataSet* copia) {
    return Nrwutilapp::AvaliarContaSaldoZero(Campo(r, "TIPOCONTA")->AsInteger(), Campo(r, "CLASSIFCONTA")->AsString(),
                                             VarArrayOf({Variant(Campo(r, "MOVIMENTO")->AsFloat())}),
                                             VarArrayOf({Variant("MOVIMENTO")}), copia, "");
  };
  const int total = ds->RecordCount();
  int n = 0;
  FVerificouImpressaoLista = false;
  ds->First();
  while (!ds->Eof()) {
    // The operating-expense account itself is never listed.
    if (Trim(fClassif->AsString()) == conta.Classif) {
      ds->Next();
      continue;
    }
    const int tipo = fTipo->AsInteger();
    const std::string classif = Trim(fClassif->AsString());
    bool imprime = true;
    if (FImpSaldoZero == 0) {
      if (!relaciona) {
        imprime = passa(ds, FClone.get());
      } else {
        // The account is listed as soon as its row in one branch passes the test. The kept
        // branches are tried first, each against its own copy, then the current one, so an account
        // with movement in a single branch still appears.
        imprime = false;
        const Variant chave(fConta->AsLargeInt());
        for (int i = 0; FListDataSets && i < FListDataSets->Count() && !imprime; ++i) {
          TnClientDataSet* r = FListDataSets->Item(i);
          if (r->FindKey({chave})) imprime = passa(r, FAuxListDataSets->Item(i));
        }
        if (!imprime) imprime = passa(ds, FClone.get());
      }
    }
    if (imprime) {
      imprimirLista();
      LimparLinha();
      // Added after the pending totals were printed, so the account is not handled among those it
      // closes. With related branches, ImprimirContaFiliais adds it instead, with the sum over the
      // branches.
      if (lista && tipo == 1 && !relaciona) balancetes::IncluirListaSomaAbaixo(*lista, ds, true);
      // Four spaces per level: a classification of three levels is indented by 12.
      const int recuo = 4 * Nrwutilapp::QtdNiveis(classif);
      const bool pular = tipo == 1 && FPularLinha;
      Var("R3", std::string(std::size_t(recuo), ' ') + fDescr->AsString());
      if (!relaciona) {
        FormatarMovimento(tipo, fMov->AsFloat());
        ImprimirLinha(pular, tipo == 1);
        Var("pParentMov", "");
        Var("pParentAtual", "");
      } else {
        ImprimirContaFiliais(ds, recuo);
        // Lines are queued only for non-synthetic accounts in modes 2 and 3; after a synthetic
        // account the queue is empty.
        if ((FRelFilial == 2 || FRelFilial == 3) && !FDesdobramento.empty()) ImprimirDesdobramento(ds);
      }
      if (lista) lista->UltimaClassif = classif;
    }
    if (Report->CSLShowProgress(++n, total)) break;
    ProximaConta(ds);
    imprimirLista();
    // imprimirLista does nothing at the end of the data, so the totals still open after the last
    // account are printed here.
    if (lista && ds->Eof()) balancetes::ImprimirRestoDaLista(*lista, Report, "R6;pParentMov", "R3", secLinha);
  }
}

void TnRptExpenses::ImprimirContaFiliais(TnClientDataSet* ds, int recuo) {
  const int tipo = Campo(ds, "TIPOCONTA")->AsInteger();
  const std::string classif = Trim(Campo(ds, "CLASSIFCONTA")->AsString());
  const std::string descr = Campo(ds, "DESCRCONTA")->AsString();
  const Variant chave(Campo(ds, "CONTACTB")->AsLargeInt());
  // The results in order (the kept ones, the current one last) with their branch.
  struct TResultado {
    TnClientDataSet* Dados;
    int Filial;
  };
  std::vector<TResultado> resultados;
  for (int i = 0; FListDataSets && i < FListDataSets->Count(); ++i) {
    TnClientDataSet* r = FListDataSets->Item(i);
    // A kept branch whose result lacks this account is left out and adds nothing to the sum.
    if (r->FindKey({chave})) resultados.push_back({r, StrToIntDef(FListDataSets->Chave(i), 0)});
  }
  // The current result is that of the last branch, because CarregarFiliais does not move it to the
  // lists.
  resultados.push_back({ds, FFiliais.empty() ? 0 : FFiliais.back()});
  // A synthetic account gets one line for all branches: movements of 100 and -30 show 70. With
  // totals below, the sum goes to the list and the line carries the description alone.
  if (tipo == 1) {
    double soma = 0;
    for (const TResultado& r : resultados) soma += Campo(r.Dados, "MOVIMENTO")->AsFloat();
    if (!FTotalEmBaixo) Valor(soma);
    else balancetes::IncluirListaSomaAbaixoRelacaoFiliais(*FListaTotalEmBaixo, classif, descr, 0, 0, 0, soma, 0, true);
    ImprimirLinha(FPularLinha, true);
    FSinteticaImpressa = true;
    return;
  }
  // Despite its name, true means that branch lines failing the zero-balance test are dropped. No
  // copy is passed to the test, since an account of type 2 is judged by its own movement.
  const bool impSaldoZero = StrToIntDef(Trim(Report->GetParams()->GetValues("pImpSaldoZero")), 0) == 0;
  for (std::size_t i = 0; i < resultados.size(); ++i) {
    TnClientDataSet* r = resultados[i].Dados;
    const double mov = Campo(r, "MOVIMENTO")->AsFloat();
    if (impSaldoZero && !Nrwutilapp::AvaliarContaSaldoZero(2, classif, VarArrayOf({Variant(mov)}),
                                                           VarArrayOf({Variant("MOVIMENTO")}), nullptr, ""))
      continue;
    const std::string apelido = FApelidos->PegarApelidoEstab(resultados[i].Filial);
    const std::string texto = apelido + " - " + Campo(r, "DESCRCONTA")->AsString();
    if (FRelFilial == 1) {
      LimparLinha();
      Var("R3", std::string(std::size_t(recuo), ' ') + texto);
      FormatarMovimento(2, mov);
      ImprimirLinha(false);
    } else {
      // The position is an index from 0 up, which leaves -1 free to mark the total line in
      // ImprimirDesdobramento.
      FDesdobramento.push_back({int(i), classif, texto, mov});
    }
  }
}

void TnRptExpenses::ImprimirDesdobramento(TnClientDataSet* ds) {
  // In mode 3 a single branch line gets no total, which would only repeat its amount; branches of
  // 80 and 20 are headed by 100. Mode 2 prints the total even for one branch.
  const bool comTotal = !(FRelFilial == 3 && FDesdobramento.size() == 1);
  if (FRelFilial == 3) {
    // Separates a lone branch line from a preceding account that had a total.
    // FDesdobramentoComTotal still describes that earlier account here, so it may be updated only
    // after the test. A synthetic account printed in between makes the blank unnecessary.
    if (!comTotal && !FSinteticaImpressa && FDesdobramentoComTotal && FPularLinha) Report->RepPrintSection(secBranco);
    FDesdobramentoComTotal = comTotal;
  }
  FSinteticaImpressa = false;
  double soma = 0;
  // Summed before the total line is inserted, or the total would be counted twice.
  for (const TLinhaFilial& l : FDesdobramento) soma += l.Movimento;
  const std::string classif = Trim(Campo(ds, "CLASSIFCONTA")->AsString());
  const std::string descr = AnsiUpperCase(Campo(ds, "DESCRCONTA")->AsString());
  if (comTotal) FDesdobramento.insert(FDesdobramento.begin(), TLinhaFilial{-1, classif, descr, soma});
  for (const TLinhaFilial& l : FDesdobramento) {
    LimparLinha();
    // The account's total over its branches heads their lines.
    if (l.Posicao == -1) ManterTituloComLinha(FPularLinha, 2);
    if (l.Posicao == -1 && FPularLinha) Report->RepPrintSection(secBranco);
    Var("R3", std::string(std::size_t(4 * Nrwutilapp::QtdNiveis(l.Classif)), ' ') + l.Descr);
    // With totals below, the heading line has no amount; the sum follows the branch lines in a
    // line of its own.
    if (!(l.Posicao == -1 && FTotalEmBaixo)) Valor(l.Movimento);
    FImprimiu = true;
    FLivro->ExecutarCabecalho();
    Report->RepPrintSection(secLinha);
  }
  if (FTotalEmBaixo && comTotal) {
    LimparLinha();
    Var("R3", std::string(classif.size(), ' ') + "*** Total de " + descr);
    Valor(soma);
    Report->RepPrintSection(secLinha);
  }
  // The queue must be empty for the next account, which appends to it and tests it to decide
  // whether to print.
  FDesdobramento.clear();
}

// ---------------------------------------------------------------------------
// monthly model: each first-level account month by month

void TnRptExpenses::ImprimirMensal() {
  livro::TnLivro& lv = *FLivro;
  struct TMes {
    int64_t Conta;
    std::string Descr;
    TDateTime Compet;
    double Valor;
  };
  std::vector<TMes> tabela;
  FProvedor.reset(Nutilform::CriarDMNovo(kProvedor, nullptr));
  TnDMPowerParam* dm = FProvedor.get();
  dm->Param("pCodigoEstab")->SetValue("");
  dm->Param("pValidarPeriodoIFRS")->SetValue("0");
  dm->Param("pListarContasMovimentoZero")->SetValue("1");
  dm->Param("pReferReport")->SetValue(IntToStr(Report->Handle()));
  dm->Param("pFiltroOrigemLcto")->SetValue(FFiltroOrigem);
  // A closed year shows what it spent: its closing entries stay out of the movement.
  dm->Param("pMovimentoSemEncerramento")->SetValue("1");
  dm->Param("pCodigoMoeda")->SetValue(FCodigoMoeda);
  const std::vector<TDateTime> meses = livro::MesesDoPeriodo(lv.DataInicial, lv.DataFinal);
  if (Nctbsfuncoes_u::FiltroLctoCtbAtivo(lv.DataFinal)) Report->MsgMensagem(1, Zhconsts::nCtbSRelatorioFiltrosAtivos);

  TnClientDataSet* cur = lv.Cursor();
  const int totalLinhas = cur->RecordCount();
  int n = 0;
  TContaDespesa conta;
  for (cur->First(); !cur->Eof(); cur->Next()) {
    Report->CSLShowProgress(++n, totalLinhas);
    std::string estab;
    if (!lv.LinhaImprime(estab)) continue;
    dm->Param("pCodigoEstab")->SetValue(estab);
    lv.ExecutarCabecalho();
    if (!IniciarEmpresa(conta, dm)) continue;
    // One level below the expense account: if that account has two levels, rows of up to three are
    // taken and deeper ones are skipped.
    const int limite = Nrwutilapp::QtdNiveis(conta.Classif) + 1;
    tabela.clear();
    for (TDateTime mes : meses) {
      // The provider runs once per month, from the month's date to its last day, so one cursor row
      // costs as many queries as the period has months.
      dm->Param("pDataInicial")->SetValue(DateToStr(mes));
      dm->Param("pDataFinal")->SetValue(DateToStr(EndOfTheMonth(mes)));
      dm->Param("pClassifConta")->SetValue(conta.Classif);
      dm->Executar();
      // A cancel in the provider's progress ends the run quietly.
      if (dm->Interrompido) return;
      TnClientDataSet* r = dm->ClientDataSet();
      if (FImpSaldoZero == 0) FClone = r->Clone();
      TField* fConta = Campo(r, "CONTACTB");
      TField* fTipo = Campo(r, "TIPOCONTA");
      TField* fClassif = Campo(r, "CLASSIFCONTA");
      TField* fDescr = Campo(r, "DESCRCONTA");
      TField* fMov = Campo(r, "MOVIMENTO");
      r->First();
      // Relies on the provider returning that account first. Its level is within the limit, so if
      // it were not skipped it would form a group of its own.
      if (!r->Eof()) r->Next();  // the operating-expense account itself
      for (; !r->Eof(); r->Next()) {
        const std::string classif = Trim(fClassif->AsString());
        if (Nrwutilapp::QtdNiveis(classif) > limite) continue;
        if (FImpSaldoZero == 0 &&
            !Nrwutilapp::AvaliarContaSaldoZero(fTipo->AsInteger(), classif, VarArrayOf({Variant(fMov->AsFloat())}),
                                               VarArrayOf({Variant("MOVIMENTO")}), FClone.get(), ""))
          continue;
        tabela.push_back({fConta->AsLargeInt(), fDescr->AsString(), mes, fMov->AsFloat()});
      }
    }
    // Rows arrive month by month, but the loop below needs the rows of an account side by side.
    // January with accounts 10 and 20 followed by February with the same two becomes 10 January,
    // 10 February, 20 January, 20 February.
    std::stable_sort(tabela.begin(), tabela.end(), [](const TMes& a, const TMes& b) {
      return a.Conta != b.Conta ? a.Conta < b.Conta : a.Compet < b.Compet;
    });
    if (tabela.empty()) continue;
    double soma = 0;
    Var("pNomeGrupo", tabela.front().Descr);
    for (std::size_t i = 0; i < tabela.size(); ++i) {
      Var("R3", FormatDateTime("mmm/yy", tabela[i].Compet));
      Valor(tabela[i].Valor);
      Report->RepPrintSection(secMes);
      soma += tabela[i].Valor;
      // The group goes on while the next row has the same account. Checking the bound first makes
      // the last row close its group too. Months of 100 and 150 thus give a total of 250.
      if (i + 1 < tabela.size() && tabela[i + 1].Conta == tabela[i].Conta) continue;
      Var("R3", "Total");
      Valor(soma);
      Report->RepPrintSection(secAntesTotal);
      Report->RepPrintSection(secMes);
      // Each account closes like a company: total, signatures and end of page. The sum restarts at
      // zero, and the group name changes only once the closing sections of the finished account
      // are out.
      soma = 0;
      lv.ImprimirReconhecimento();
      FinalizarEmpresa();
      if (i + 1 < tabela.size()) Var("pNomeGrupo", tabela[i + 1].Descr);
      Report->SetCSLIsPageEnd(true);
    }
  }
}

}  // namespace nrw

using nrw::TnRptExpenses;
// Expanded outside the namespace, so the class name is found through the using declaration above.
NRW_MAIN_BLOCK(TnRptExpenses)
