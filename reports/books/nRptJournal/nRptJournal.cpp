// Journal (Livro Diário): the legal book that lists every entry of the
// ledger day by day, for one company or several, or one book per company and
// branch. The detailed model prints each entry side under its account
// heading with daily totals; in the graphic layout the page balance is
// carried from page to page ("Saldo a Transportar:" / "Saldo Transportado:").
// A company whose debits and credits differ is blocked with a message. Every
// printed heading, line and total is also a row of the export table, which
// replaces the report's main query. The simplified model prints one line per
// entry under a date heading. The entries are read from the database cursor
// a block of rows at a time, one month's query after another, so the memory
// of a run does not grow with the size of the ledger.
//
// This file holds the run (parameters, the company and branch rows, the
// closing block); the entry queries and their reading are in lancamentos.cpp,
// the page events in eventos.cpp, the label layout and the lines of both
// models in linhas.cpp.
#include "reports/books/nRptJournal/diario.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "frame/nrwBaseDllReg.h"
#include "host/books/opcoes.h"
#include "host/books/utilmoeda.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "reports/common/balance_sheets/page_events.h"
#include "reports/common/books/pages.h"
#include "reports/common/books/routines.h"
#include "reports/common/trial_balances/debit_credit_setup.h"

using namespace nrw;

namespace nrw {

TnpqParamItem* TnRptJournal::ItemLinha(const char* n, bool criar) {
  if (n[0] != 'R' && n[0] != 'C') return nullptr;
  int i = 0, k = 1;
  for (; n[k] != 0; ++k) {
    if (k > 2 || n[k] < '0' || n[k] > '9') return nullptr;
    i = i * 10 + (n[k] - '0');
  }
  if (k < 2) return nullptr;
  TnpqPowerParam* p = Report->GetParams();
  if (FParamsItens != p || FGeracaoItens != p->Geracao()) {
    for (auto& letra : FItensLinha) std::fill(std::begin(letra), std::end(letra), nullptr);
    FGeracaoItens = p->Geracao();
    FParamsItens = p;
  }
  TnpqParamItem*& it = FItensLinha[n[0] == 'C'][i];
  if (!it) it = criar ? p->Param(n) : p->ParamUnCheck(n);
  return it;
}

TnpqLabel* TnRptJournal::Etq(const char* nome) {
  auto [it, novo] = FEtiquetas.try_emplace(nome, nullptr);
  if (novo) it->second = Report->LabelByName(nome);
  return it->second;
}

void TnRptJournal::MontarListaEmpresas() {
  const std::string empresas = Trim(Par("pCodigoEmpresa"));
  if (FImpRelCadaFilial) {
    // The companies and branches with the books and folios the user left in
    // the dialog, when it was last opened for these same filters.
    if (TnClientDataSet* linhas =
            catalogo::ClonarLinhasLivroFolha(FConfLivroFolha.cdsConfLivroFolha.get(), empresas, FCodigoEstabParam)) {
      cdsLivroDiario = linhas;
      // The rows in the dialog's order.
      cdsLivroDiario->SetIndexFieldNames("");
      return;
    }
  }
  // Every company, with or without a branch.
  const std::string sql = livros::SqlEmpresasLivro(empresas, FCodigoEstabParam, FImpRelCadaFilial, false, "CODIGOFILIAL");
  cdsLivroDiario = Nutildb::ExecutarSQL(sql, Variant(), true, false, -1, "", nullptr, true);
}

bool TnRptJournal::VerificarMoedaFuncional(int empresa, int filial) {
  FGerarSaldoMoedaFuncional = false;
  if (FCodigoMoeda == 0) return true;
  try {
    const std::string estab = FImpRelCadaFilial ? IntToStr(filial) : FCodigoEstabParam;
    FGerarSaldoMoedaFuncional = Nutilopcaomoedafuncional_u::ControleOpcaoMoedaFuncional().TemFilialComOpcaoValida(
        empresa, FCodigoMoeda, estab, FDataInicial, FDataFinal);
    return true;
  } catch (const std::exception& e) {
    Report->MsgMensagem(0, e.what());
    return false;
  }
}

void TnRptJournal::Liberar() {
  FLctos.Fechar();
  Nutildb::DestruirSQL(curNaturezaGrupo);
  FCaixas.Liberar();
  Nutildb::DestruirSQL(curPlanoEspec);
  Nutildb::DestruirSQL(cdsLivroDiario);
  FControleAssinatura.reset();
  FCabecalho.reset();
  FDiferenca.reset();
  if (Report) {
    Report->OnBeforeSection = nullptr;
    Report->OnAfterSection = nullptr;
    Report->OnAfterPage = nullptr;
  }
}

void TnRptJournal::ImprimirInterno() {
  TnpqPowerParam* p = Report->GetParams();
  // Objects found by name belong to this run's report.
  FEtiquetas.clear();
  FParamsItens = nullptr;
  FTotPagina = 0;
  FSaldoDebPag = FSaldoCredPag = 0;
  const TDateTime dataIni = DataEstrita(p, "pDataInicial");
  const TDateTime dataFim = DataEstrita(p, "pDataFinal");
  VerificarOrdemDoPeriodo(p, "pDataInicial", "pDataFinal", dataIni, dataFim,
                          "A Data Inicial deve ser menor que a Data Final!");
  FModelo = InteiroEstrito(p, "pModelo");
  // The journal's numbers read strictly, the default for a blank value (the
  // ledger takes the default for any text that is not a number).
  FGrafico = InteiroEstrito(p, "pGrafico", 0);
  FIncDetalhado = InteiroEstrito(p, "pIncDetalhado", 1);
  FOrdemDetalhado = InteiroEstrito(p, "pOrdenarDetalhado", 1);
  FIncSimplificado = InteiroEstrito(p, "pIncSimplificado", 1);
  FCodigoIdioma = InteiroEstrito(p, "pCodigoIdioma", 0);
  FCodigoMoeda = InteiroEstrito(p, "pCodigoMoeda", 0);
  const std::string reconhecimento = Par("pImpReconhecimento");
  FImprimeRecTodasFolhas = !Trim(reconhecimento).empty() && InteiroEstrito(p, "pImpReconhecimentoTodasFolhas", 0) == 1;
  const int assinSocio = InteiroEstrito(p, "pAssinSocio", 3);
  FImpSocio = assinSocio == 1 || assinSocio == 2;
  FImpContador = InteiroEstrito(p, "pAssinCont", 0) == 1;
  FCodigoCont = Trim(Par("pCodigoCont"));
  FEmpresaAssinatura = 0;
  FNomeEmpresaAssinatura.clear();
  FImpRelCadaFilial = InteiroEstrito(p, "pImpRelCadaFilial", 0) == 1;
  const bool inclLivroFol = InteiroEstrito(p, "pInclLivroFol", 0) == 1;
  const int numeroLivro = InteiroEstrito(p, "pNumeroLivro", 1);
  const int numeroFolha = InteiroEstrito(p, "pNumeroFolha", 1);
  FCodigoEstabParam = Trim(Par("pCodigoEstab"));
  FDataInicial = dataIni;
  FDataFinal = dataFim;
  FCorZebra = 0xFFFFFF;

  struct TFinal {
    TnRptJournal* r;
    ~TFinal() { r->Liberar(); }
  } final{this};
  Report->OnBeforeSection = [this](TObject*, int s) { DoBeforeSection(s); };
  Report->OnAfterSection = [this](TObject*, int s) { DoAfterSection(s); };

  balancetes::ConfigurarUsuario(Report);
  Par("pValoresExpressos", Nutilmoeda_u::TextoValoresExpressosParametro(Report->GetParams(), FCodigoMoeda));
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(
      Report, false, inclLivroFol, InteiroEstrito(p, "pImpressaoIndividual", 0) == 1, InteiroEstrito(p, "pFrenteVerso", 0) == 1,
      InteiroEstrito(p, "pImpFolhaInicial", 1) == 1, VarArrayOf({20, 20, 20}), -1, numeroFolha, numeroLivro, "", "",
      FImpRelCadaFilial);
  Report->MsgConfigurar({"Mensagem"});
  Report->MsgLimparListaMensagem();
  if (TnpqLabel* m = Etq("Memorando1")) m->Width = 379;
  if (TnpqLabel* e5 = Etq("Etiqueta5")) e5->Visible = true;
  Par("R7", "Data");
  if (FIncDetalhado == 1)
    Par("R6", "Sequência");
  else if (FIncDetalhado == 2)
    Par("R6", "Documento");
  else if (FIncDetalhado == 3) {
    Par("R6", "Data");
    if (TnpqLabel* e5 = Etq("Etiqueta5")) e5->Visible = false;
  }

  // The signature printer: sections 28 (spacer), 29 (a row of signatures)
  // and 30 (closing line); a "pAssinSocio" that is not a number stops here.
  Nassinaturaconfiguracao_u::TRecParams assinaturas =
      balanco::ParametrosAssinatura(Report, FImpContador, FCodigoCont, 1, 1);
  assinaturas.SecaoEspaco = 28;
  assinaturas.SecaoAssinaturas = 29;
  assinaturas.SecaoFechamento = 30;
  FControleAssinatura = std::make_unique<TnControleAssinaturas>(assinaturas);

  MontarListaEmpresas();
  if (cdsLivroDiario->IsEmpty()) return;
  FDiferenca = std::make_unique<TnDMValorSaldoDebCred>();
  FDiferenca->SetUsaAtualizacaoExternalVars(false);
  FDiferenca->SetDataFinal(dataFim);

  // The export table replaces the main query: one text row per printed line.
  DataSet->Close();
  DataSet->FieldDefs().Clear();
  if (FModelo == 2) {
    // Debito and Credito hold the account code and, in variant 2, its
    // description: 20 characters would cut the description off.
    for (const char* f : {"Data", "Debito", "Credito", "Historico", "ValorLancamento"}) {
      const std::string n = f;
      DataSet->FieldDefs().Add(f, ftString, n == "Historico" ? 200 : (n == "Debito" || n == "Credito") ? 120 : 20);
    }
  } else {
    // Historico holds the whole history (standard text and complement), as
    // printed: 100 characters would cut long ones off.
    for (const char* f : {"Conta", "Historico", "Classificacao", "Codigo", "Data", "Documento"})
      DataSet->FieldDefs().Add(f, ftString, std::string(f) == "Historico" ? 300 : 20);
    DataSet->FieldDefs().Add("Debito", ftString, 30);
    DataSet->FieldDefs().Add("Credito", ftString, 30);
  }
  DataSet->CreateDataSet();

  TField* fEmp = cdsLivroDiario->FieldByName("CODIGOEMPRESA");
  TField* fNome = cdsLivroDiario->FieldByName("NOMEEMPRESA");
  TField* fFil = cdsLivroDiario->FieldByName("CODIGOFILIAL");
  TField* fLivro = FImpRelCadaFilial ? cdsLivroDiario->FieldByName("LIVRO") : nullptr;
  TField* fFolha = FImpRelCadaFilial ? cdsLivroDiario->FieldByName("FOLHA") : nullptr;
  TField* fIndice = FImpRelCadaFilial ? cdsLivroDiario->FieldByName("INDICE") : nullptr;

  std::string ultEmpresa, ultFilial;
  int empresaVerificada = 0;  // the company whose entry differences were checked last
  bool bloqueada = false;
  bool impressa = false;  // a company row printed; the closing block belongs to it
  FLivroAberto = TLivroAberto{};
  PlanejarProgresso(dataIni, dataFim);
  cdsLivroDiario->First();
  while (!cdsLivroDiario->Eof()) {
    const int ce = fEmp->AsInteger();
    const int cb = fFil->AsInteger();
    FProgresso.IniciarParte(std::size_t(cdsLivroDiario->RecNo() - 1));
    const std::string ceTxt = IntToStr(ce), cbTxt = IntToStr(cb);

    // Whether the row prints is settled before anything of the book printed
    // last (its header, its period, its parity) is touched, so that a row
    // left out never shows in that book's closing.
    if (FImpRelCadaFilial) {
      const int indice = fIndice->AsInteger();
      if (indice == 0 || indice == -1) {
        cdsLivroDiario->Next();
        continue;
      }
    }
    // Activity range of the row; a Null bound keeps the parameters' date. A
    // branch is clipped by its first history date and its closing date; a
    // company by the earliest start of its branches and, only when every
    // branch is closed (a Null closing date is a branch still open), by the
    // latest closing date.
    const livros::TAtividadeFilial atividade = cb != 0 ? livros::AtividadeFilial(ce, cb) : livros::AtividadeEmpresa(ce);
    const Variant& ini = atividade.Inicio;
    const Variant& fim = atividade.Encerramento;
    FDataInicial = ini.IsNull() ? dataIni : std::max(dataIni, ini.AsDateTime());
    FDataFinal = fim.IsNull() ? dataFim : std::min(dataFim, fim.AsDateTime());
    // A period that ends before it starts after clipping: nothing to print.
    if (FDataInicial > FDataFinal) {
      cdsLivroDiario->Next();
      continue;
    }
    if (ce != empresaVerificada) {
      empresaVerificada = ce;
      bloqueada = false;
      FDiferenca->SetCodigoEmpresa(ce);
      FDiferenca->AbrirDiferencaGlobal();
      if (!FDiferenca->DiferencaDataSet()->IsEmpty()) {
        bloqueada = true;
        Report->MsgMensagem(0, "Empresa: " + FormatFloat("0000", ce) + " " + fNome->AsString() +
                                   " - Possui diferenças nos lançamentos! Relatório desta empresa foi bloqueado.");
      }
    }
    if (bloqueada || !VerificarMoedaFuncional(ce, cb)) {
      cdsLivroDiario->Next();
      continue;
    }

    // The row prints: the book printed last is settled first, with its own
    // header and period.
    FecharFrenteVerso();
    Par("pDataInicial", DateToStr(FDataInicial));
    Par("pDataFinal", DateToStr(FDataFinal));
    Par("pControleCustoEmpresa", ceTxt);

    const int qtdFiliais = nDMSQLDataSet::PegarQtdRegistro("ESTAB", "CODIGOESTAB",
                                                          "CODIGOEMPRESA = " + Nutil::ValorParaSQL(Variant(static_cast<long long>(ce)), ftInteger));
    const bool mostrarFilial = qtdFiliais != 1;
    FMostrarFilial = mostrarFilial;
    for (const char* n : {"LblFilialD0", "EtqValorFilialD0", "LblFilialD5", "EtqValorFilialD5", "LblFilialD13",
                          "EtqValorFilialD13"})
      if (TnpqLabel* l = Report->LabelByName(n)) l->Visible = mostrarFilial;

    if (FImpRelCadaFilial) {
      if (ceTxt != ultEmpresa || cbTxt != ultFilial) {
        FContinuacao = false;
        if (inclLivroFol) {
          FCabecalho->NumeroLivro = fLivro->AsInteger() != 0 ? fLivro->AsInteger() : numeroLivro;
          FCabecalho->NumeroFolha = fFolha->AsInteger() != 0 ? fFolha->AsInteger() : numeroFolha;
        }
        FCabecalho->SetCodigoEstab(cbTxt);
      }
    } else if (ceTxt != ultEmpresa) {
      FContinuacao = false;
      FCabecalho->SetCodigoEstab(FCodigoEstabParam);
    }
    FCabecalho->Executar(ce);
    FCabecalho->ImprimeReconhecimento(RepParam("pImpReconhecimento"), -1, -1, -1, RepParam("pDataFinal"), true, false,
                                      -1, "MemoRec", "DataRec");
    if (FGrafico == 1)
      AjustarEtiquetasGrafico(mostrarFilial, FIncDetalhado, FIncSimplificado);
    else
      AjustarEtiquetasPadrao(mostrarFilial, FIncDetalhado, FIncSimplificado);
    ultEmpresa = ceTxt;
    ultFilial = cbTxt;

    // Every book (company, or company and branch) starts on a page of its
    // own: the filler of the previous one leaves room for its closing block.
    if (Report->PageCount() > 0) EncerrarFolha();
    bool vazio = true;
    FEmpresaAssinatura = ce;
    FNomeEmpresaAssinatura = fNome->AsString();
    FLivroAberto = TLivroAberto{true, ce, FImpRelCadaFilial ? cb : 0, FTotPagina};
    FDebPendente = FCredPendente = 0;
    if (FModelo == 1)
      vazio = ImprimirDetalhado(ce, FImpRelCadaFilial ? cb : 0);
    else if (FModelo == 2)
      vazio = ImprimirSimplificado(ce, FImpRelCadaFilial ? cb : 0);
    impressa = true;
    cdsLivroDiario->Next();

    if (vazio)
      ImprimirFolhaEmBranco(ce, false);
    else
      livros::PreencherRestoFolha(Report, 17, 18, "R1", BlocoFechamento());
  }

  // The closing recognition prints once, for the last company that printed
  // (the header still holds it: rows left out after it touched nothing),
  // recognition and signatures together; the front-and-back parity of that
  // book is settled after them.
  if (impressa) {
    FImprimindoReconhecimento = true;
    const int q = FCabecalho->QtdLinhasTermo();
    std::vector<int> bloco;
    if (!Trim(RepParam("pImpReconhecimento")).empty()) bloco = {23, 4, 26, q, 27, 1};
    if (ComAssinaturas() && FControleAssinatura) {
      const std::vector<int> a = livros::BlocoAssinaturas(*FControleAssinatura, FEmpresaAssinatura);
      bloco.insert(bloco.end(), a.begin(), a.end());
    }
    if (!bloco.empty() && !Report->NativeCanPrintSection(bloco) && !Report->CSLIsPageEnd()) EncerrarFolha();
    FCabecalho->ImprimeReconhecimento(RepParam("pImpReconhecimento"), 23, 26, 27, RepParam("pDataFinal"), true,
                                      FGrafico == 1, -1, "MemoRec", "DataRec");
    if (ComAssinaturas()) {
      if (!Report->NativeCanPrintSection(std::vector<int>{28, 1, 29, 1}) && !Report->CSLIsPageEnd()) EncerrarFolha();
      ImprimirAssinaturasEmpresa();
    }
    FImprimindoReconhecimento = false;
  }
  FecharFrenteVerso();
}

}  // namespace nrw

NRW_MAIN_BLOCK(TnRptJournal)
