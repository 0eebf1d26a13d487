/*
 * Prepares a trial balance before its lines print: reads the common parameters into fields, places
 * the column labels, sets the band height and fills the user text. The routines work on the
 * report's parameters, labels and sections and do not call one another. The band height set here
 * is also handed to TPaginaBalancete, whose fit test must reckon with the height really printed.
 */
#include "reports/common/trial_balances/debit_credit_setup.h"

#include "host/core/exception.h"
#include "host/data/nutildb.h"
#include "host/report/nrwutilapp.h"
#include "host/report/paramread.h"

namespace nrw::balancetes {

void TParametrosBalancete::LerParametrosBalancete(TnpqPowerParam* p) {
  auto texto = [&](const char* n) { return Trim(p->GetValues(n)); };
  auto inteiro = [&](const char* n, int padrao) { return StrToIntDef(texto(n), padrao); };
  // Only the number 1 switches a flag on, so "2" or "S" is off. The default counts only for blank
  // or non-numeric text, which is how a blank pImpFolhaInicial ends up on.
  auto flag = [&](const char* n, int padrao = 0) { return inteiro(n, padrao) == 1; };
  FDataInicial = DataEstrita(p, "pDataInicial");
  FDataFinal = DataEstrita(p, "pDataFinal");
  FFiltroOrigemLcto = texto("pFiltroOrigemLcto");
  FImpReconhecimento = texto("pImpReconhecimento");
  FCodigoEstab = texto("pCodigoEstab");
  FCodigoCont = texto("pCodigoCont");
  FClassifIncluir = texto("pClassifConta");
  FClassifExcluir = texto("pClassifContaExc");
  VerificarGruposClassif(p, "pClassifContaExc");
  FImpNivel = inteiro("pImpNivel", 0);
  FNumeroLivro = inteiro("pNumeroLivro", 1);
  FNumeroFolha = inteiro("pNumeroFolha", 1);
  FAssinSocio = inteiro("pAssinSocio", 3);
  FTamanhoBanda = inteiro("pTamanhoBanda", 16);
  FCodigoMoeda = inteiro("pCodigoMoeda", 0);
  FQuebraGrupo = flag("pQuebraGrupo");
  FImpSintetica = flag("pImpSintetica");
  FPularLinha = flag("pPularLinha");
  FImpSaldoMovZero = flag("pImpSaldoZero");
  FIncluiCodReduz = flag("pIncluiCodReduz");
  FIncluiClassif = flag("pIncluiClassif");
  FTotalEmBaixo = flag("pTotalEmBaixo");
  FInclLivroFol = flag("pInclLivroFol");
  FFrenteVerso = flag("pFrenteVerso");
  FImpFolhaInicial = flag("pImpFolhaInicial", 1);
  FAssinCont = flag("pAssinCont");
  FDetalharCliFornec = flag("pDetalharCliFornec");
  FUltMovim = flag("pUltMovim");
  FImpLogotipo = flag("pImpLogotipo");
  FImpIndividual = flag("pImpressaoIndividual");
  FReportFor = flag("ReportFor");
  FGrafico = flag("pImprimirGrafico");
  // Not a parameter: set again on each reading, so a value changed during an earlier run does not
  // carry over.
  FImprimirCont = true;
}

void ConfigurarColunas(TnrwReport* report, bool incluiClassif, bool codReduz, bool ultMovim, bool grafico,
                       const TColunasBalancete& c) {
  report->GetParams()->SetValues("pDescrClassif", incluiClassif ? "Classificação" : "Descrição");
  // Example with kColunasDebitoCredito and both options on: index 3 puts the type mark at 96 and
  // the description at 108 with width 240. The date then starts at 108 + 240 + 6 = 354, or 362 in
  // the graphic layout. The tables narrow the description so that the date starts at the same
  // place with or without the reduced code.
  const std::size_t i = std::size_t((ultMovim ? 2 : 0) + (codReduz ? 1 : 0));
  const int e = grafico ? 8 : 0;
  // A label the layout lacks is skipped, and a width of 0 keeps the label's own width.
  auto por = [&](const char* nome, bool visivel, int left, int width) {
    if (TnpqLabel* l = report->LabelByName(nome)) {
      l->Visible = visivel;
      l->Left = left;
      if (width > 0) l->Width = width;
    }
  };
  for (const char* n : {"EtqContaLBL", "EtqContaDIS"}) por(n, codReduz, e, c.Tipo[i] - 6);
  for (const char* n : {"EtqTipoLBL", "EtqTipoDIS"}) por(n, true, e + c.Tipo[i], 0);
  for (const char* n : {"EdtDescrLBL", "EdtDescrDIS", "EdtDescrCont"}) por(n, true, e + c.Descr[i], c.Largura[i]);
  for (const char* n : {"EtqDataUltMovLBL", "EtqDataUltMovDIS"})
    por(n, ultMovim, e + c.Descr[i] + c.Largura[i] + 6, 0);
}

void ConfigurarBanda(TnrwReport* report, bool reportFor, int tamanhoBanda, bool grafico, const std::vector<int>& secoes,
                     TPaginaBalancete& pagina) {
  // A height below 16 is announced but still applied. With `reportFor` off, `tamanhoBanda` is
  // ignored and only section 10 is set.
  if (reportFor) {
    if (tamanhoBanda < 16) report->MsgMensagem(1, kAvisoBanda);
    if (TnpqSection* s = report->GetSections(10)) s->Height = tamanhoBanda;
    Nrwutilapp::AjustarSectionsHeigth(report, secoes, tamanhoBanda, grafico);
    // Must match the section height, since ParDaSecao derives the room needed for a line from it.
    pagina.TamanhoBanda = tamanhoBanda;
  } else {
    if (TnpqSection* s = report->GetSections(10)) s->Height = 16;
    pagina.TamanhoBanda = 16;
  }
}

void ConfigurarUsuario(TnrwReport* report) {
  TnpqPowerParam* p = report->GetParams();
  // The text is compared untrimmed, so "1" with a blank beside it also hides the user.
  if (p->GetValues("pDemonstrarUsuario") != "1") {
    p->SetValues("pUsuarioExibir", "");
    return;
  }
  const Variant nome =
      nDMSQLDataSet::PegarValorCampo("USUARIO", "NOMEUSUARIO", "CODIGOUSUARIO = :pUsuario",
                                     VarArrayOf({Variant(static_cast<long long>(nDMConexao::CodigoUsuario()))}));
  // A null name still prints the "Usuário: " label, with nothing after it.
  p->SetValues("pUsuarioExibir", "Usuário: " + (nome.IsNull() ? std::string() : nome.AsString()));
}

}  // namespace nrw::balancetes
