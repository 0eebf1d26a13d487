/*
 * Runs the notes or the declaration report over a cursor of companies or branches. Executar reads
 * the parameters, builds the header, sheet, signature and note objects, then for each row starts a
 * page, loads the company's texts, prints them directly or through an index, and closes with the
 * recognition text and signatures. Two section handlers work alongside: one tracks whether the
 * page holds anything yet, the other prints the closing block before a page runs out of room. They
 * share flags with the printing methods, so a flag must be set before the band it concerns is
 * printed. Finalizar undoes the changes made to the report and is also called by the destructor.
 */
#include "reports/common/statements/notes_report.h"

#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/report/nrwutilapp.h"

namespace nrw::demonstracoes {

namespace {

enum TSecao {
  secCabecalho = 1, secMemo = 8, secEspaco = 9, secPeriodo = 10, secPeriodoLivro = 11, secExtra = 12,
  secTabelaPlanilha = 13, secAssinaturaEspaco = 14, secTabelaSocio = 15, secTermo = 16, secDataTermo = 17,
  secAssinaturas = 18, secTabelaLancamento = 19, secAssinaturaFim = 20
};

// Left joins, because an entry points either to a general note or to a note of a period and the
// other side is null. The text ends inside its where clause so that AbrirIndiceNotas can append
// conditions and the order.
const char* const kSqlIndice =
    "select NI.CODIGOEMPRESA, NI.SEQUENCIA, I.DESCRICAO, NI.SEQINDICE, NI.CODIGONOTAEXPLGERAL, N.DESCRNOTAEXPLICA "
    "DESCRNOTAEXPLICAGER, NI.DATANOTAEXPLICA, NI.CODIGONOTAEXPLPERIODO, NP.DESCRNOTAEXPLICA DESCRNOTAEXPLICAPER from "
    "NOTAEXPLICAINDICEDET NI join NOTAEXPLICAINDICE I on I.CODIGOEMPRESA = NI.CODIGOEMPRESA and I.SEQUENCIA = "
    "NI.SEQUENCIA left join NOTAEXPLICA N on N.CODIGOEMPRESA = NI.CODIGOEMPRESA and N.CODIGONOTAEXPLICA = "
    "NI.CODIGONOTAEXPLGERAL left join NOTAEXPLICAPERIODO NP on NP.CODIGOEMPRESA = NI.CODIGOEMPRESA and "
    "NP.DATANOTAEXPLICA = NI.DATANOTAEXPLICA and NP.SEQNOTAEXPLICA = NI.CODIGONOTAEXPLPERIODO where NI.ATIVO = '1'";

// The column order matters: ImprimirNotas takes the text from field 0 and the key from fields 1
// and 2, and CorrigirCodificacao addresses its update by the same positions.
const char* const kSqlDeclaracoes =
    "select DETALHEDECLARACAO, DATADECLARACAO, SEQDECLARACAO from DECLARACAONBCTG1002 where CODIGOEMPRESA = "
    ":pCodigoEmpresa and DATADECLARACAO between :pDataInicial and :pDataFinal order by DATADECLARACAO, SEQDECLARACAO";

// A text saved in a two-byte encoding: more than half of its characters lie
// outside 32 to 126 (exactly half is not enough).
bool TextoCorrompido(const std::string& texto) {
  if (texto.empty()) return false;
  std::size_t fora = 0;
  for (char ch : texto) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 32 || c > 126) ++fora;
  }
  // Doubling the count avoids fractions: with 10 bytes, 5 outside give 10 > 10, false, and 6 give
  // 12 > 10, true. Bytes are counted, so an accented UTF-8 letter adds two.
  return fora * 2 > texto.size();
}

}  // namespace

TnRelatorioNotas::TnRelatorioNotas(TnrwReport* report, TTipo tipo, TnClientDataSet* conf)
    : FReport(report), FTipo(tipo), FConf(conf), FHandlers(report) {}

TnRelatorioNotas::~TnRelatorioNotas() { Finalizar(); }

// Can run more than once: the heights are marked -1 after being restored, and resetting an empty
// pointer does nothing.
void TnRelatorioNotas::Finalizar() noexcept {
  try {
    // The handlers go first, since they call into the objects released below.
    FHandlers.Remover();
    // -1 means that Executar never changed this height, as when it failed early or the section
    // does not exist.
    if (FAlturaMemo >= 0)
      if (TnpqSection* s = FReport->GetSections(secMemo)) s->Height = FAlturaMemo;
    if (FAlturaEspaco >= 0)
      if (TnpqSection* s = FReport->GetSections(secEspaco)) s->Height = FAlturaEspaco;
    FAlturaMemo = FAlturaEspaco = -1;
    FNotas.reset();
    cdsNotasExplicEmpresa.reset();
    cdsNotasExplicPeriodo.reset();
    cdsIndiceNotaExplica.reset();
    cdsDeclaracaoNBCTG1002.reset();
    FControleAssinatura.reset();
    FCabecalho.reset();
    FCursor.Dados.reset();
    // Released after FNotas, which holds a plain pointer to this module.
    FPlanilha.reset();
    nrw::ModoRich = false;
  } catch (...) {
    // Clean-up never hides the error that ended the run.
  }
}

void TnRelatorioNotas::LerParametros() {
  TnpqPowerParam* p = FReport->GetParams();
  auto texto = [&](const char* n) { return Trim(p->GetValues(n)); };
  // Only the number 1 switches an option on; a blank, a word or any other number leaves it off.
  auto flag = [&](const char* n) { return StrToIntDef(texto(n), 0) == 1; };
  FDataInicial = DataEstrita(p, "pDataInicial");
  FDataFinal = DataEstrita(p, "pDataFinal");
  FDataFinalTexto = p->GetValues("pDataFinal");
  FNumeroLivro = StrToIntDef(texto("pNumeroLivro"), 1);
  FNumeroFolha = StrToIntDef(texto("pNumeroFolha"), 1);
  FModeloReconhec = texto("pImpReconhecimento");
  FCodigoEmpresa = texto("pCodigoEmpresa");
  FCodigoEstab = texto("pCodigoEstab");
  FCodigoCont = texto("pCodigoCont");
  // Printing on every page needs a chosen recognition model as well; without one the option is
  // ignored, which also keeps DoBeforeSection idle.
  FImprimeRecTodasFolhas = !FModeloReconhec.empty() && flag("pImpReconhecimentoTodasFolhas");
  FIncluirLogo = flag("pIncluirLogo");
  FInclLivroFol = flag("pInclLivroFol");
  FCadaFilial = flag("pImpRelCadaFilial");
  // 1 and 2 print the partners' signatures. A missing or unreadable parameter counts as 3, which
  // prints none.
  const int assinSocio = StrToIntDef(texto("pAssinSocio"), 3);
  FImpSocio = assinSocio == 1 || assinSocio == 2;
  FImpContador = flag("pAssinCont");
  // For declarations FIndice stays empty, so every later test of it takes the route without an
  // index.
  if (FTipo == TTipo::Notas) FIndice = texto("pIndiceNotaExplica");
  FTipoAssinaturaContador = StrToIntDef(texto("pGerarAssinaturaContador"), 0);
  FTipoAssinaturaSocio = StrToIntDef(texto("pGerarAssinaturaSocio"), 0);
}

// The order of the preparation matters: the parameters come before the cursor and the header
// object, which are built from them, and the sheet module comes before the script call and FNotas,
// which both receive it.
void TnRelatorioNotas::Executar() {
  nrw::ModoRich = true;
  LerParametros();
  TnpqPowerParam* p = FReport->GetParams();
  FCursor = AbrirCursorEmpresas(FCadaFilial, FConf, FCodigoEmpresa, FCodigoEstab);
  TnClientDataSet* cur = FCursor.Dados.get();
  auto flag = [&](const char* n) { return StrToIntDef(Trim(p->GetValues(n)), 0) == 1; };
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(
      FReport, FIncluirLogo, FInclLivroFol, flag("pImpressaoIndividual"), flag("pFrenteVerso"), flag("pImpFolhaInicial"),
      VarArrayOf({secPeriodo, secPeriodo, secPeriodoLivro, secPeriodoLivro}), secExtra, FNumeroFolha, FNumeroLivro, "",
      "Etiqueta5", FCadaFilial);
  // Installed once the header object exists, because the after-section handler passes the header
  // band on to it.
  FHandlers.InstalarDepois([this](int s) { DoAfterSection(s); });
  FHandlers.InstalarAntes([this](int s) { DoBeforeSection(s); });
  FReport->MsgConfigurar({"Mensagem"});

  // Band heights of the memo and spacer sections, put back at the end.
  const bool reportFor = p->GetValues("ReportFor") == "1";
  // A height below 16 only raises a message and is still used: "12" warns and gives 12. A blank
  // warns too, since it reads as 0 here, but gives 16 in the next line. When "ReportFor" is not
  // "1" the parameter is ignored.
  if (reportFor && StrToIntDef(Trim(p->GetValues("pTamanhoBanda")), 0) < 16) FReport->MsgMensagem(1, kMsgBanda);
  const int altura = reportFor ? StrToIntDef(Trim(p->GetValues("pTamanhoBanda")), 16) : 16;
  // The old height is saved before the new one is set, so that Finalizar can put it back.
  if (TnpqSection* s = FReport->GetSections(secMemo)) FAlturaMemo = s->Height, s->Height = altura;
  if (TnpqSection* s = FReport->GetSections(secEspaco)) FAlturaEspaco = s->Height, s->Height = altura;

  // Opened once for the whole run; AbrirNotasEmpresa then narrows it to one company at a time.
  if (!FIndice.empty()) AbrirIndiceNotas();
  FPlanilha = std::make_unique<TnCtbDMPlanilha>(nullptr, std::make_unique<TAction>());
  TDadosAssinatura dados;
  dados.AssinCont = FImpContador;
  dados.CodigoCont = FCodigoCont;
  dados.TipoAssinaturaContador = FTipoAssinaturaContador;
  dados.TipoAssinaturaSocio = FTipoAssinaturaSocio;
  FControleAssinatura = std::make_unique<TnControleAssinaturas>(PreencherParamsAssinatura(
      FTipo == TTipo::Notas ? TDemonstracao::ExplanatoryNotes : TDemonstracao::DeclarationNbcTg1002, FReport, dados));

  TnpqSchema* schema = FReport->Schema();
  const int ixctbVSetParam = schema->RepVar("ctbVSetParam");
  // The script receives the handle of the same sheet module that FNotas gets, once and before any
  // company prints. A definition without this variable skips the call.
  if (ixctbVSetParam >= 0)
    schema->Run(ixctbVSetParam, {FPlanilha->HandleText(), FCodigoEmpresa, FCodigoEstab, p->GetValues("pDataInicial"),
                                 FDataFinalTexto, Trim(p->GetValues("pFiltroOrigemLcto"))});
  // Notes are split into pieces over several bands; a declaration goes out as one document.
  FNotas = std::make_unique<TnImpressaoNotas>(
      FReport, FTipo == TTipo::Notas ? TModoNota::Partes : TModoNota::Inteiro, FPlanilha.get());
  AvisarFiltrosAtivos(FReport, FDataFinal, p->GetValues("pFiltroOrigemLcto"));

  TField* fEmpresa = FCursor.Campo(FCursor.ixCodigoEmpresa);
  TField* fNome = FCursor.Campo(FCursor.ixNomeEmpresa);
  TField* fLogo = FCursor.Campo(FCursor.ixLogoEmpresa);
  const TCamposFilial filial = CamposFilial(FCursor);
  TnpqImage* imgLogo = FReport->ImageByName("ImgLogoEmpresa");

  std::string anterior, estabAnterior;
  const int total = cur->RecordCount();
  int n = 0;
  for (cur->First(); !cur->Eof(); cur->Next()) {
    const std::string empresaTexto = Trim(fEmpresa->AsString());
    const int empresa = fEmpresa->AsInteger();
    auto carregarLogo = [&] {
      if (FIncluirLogo && imgLogo && fLogo) imgLogo->SetImage(Nrwutilapp::CarregarLogoEmpresa(FReport, fLogo));
    };
    std::string estab;
    // A row refused here prints nothing, but still counts towards the progress so that it reaches
    // the total.
    if (!EstabDaLinha(filial, FCadaFilial, FInclLivroFol, FNumeroLivro, FNumeroFolha, FCodigoEstab, FCabecalho.get(),
                      estab)) {
      FReport->CSLShowProgress(++n, total);
      continue;
    }
    const bool outraEmpresa = empresaTexto != anterior;
    // With branches printed separately, company 5 with branches 1 and 2 gives two rows: the second
    // is a new row but not a new company. It gets its own page and header, while the texts already
    // loaded are kept.
    const bool outraLinha = outraEmpresa || (FCadaFilial && estab != estabAnterior);
    if (outraLinha) {
      // Each company (or branch) begins on a page of its own: a page never
      // shows the texts of one company under the header of another (the
      // header object numbers its folios under individual printing).
      if (FReport->PageCount() > 0 && !anterior.empty() && !FReport->CSLIsPageEnd()) FReport->SetCSLIsPageEnd(true);
      carregarLogo();
      FCabecalho->Executar(empresa);
    }
    if (FImprimeRecTodasFolhas)
      FCabecalho->ImprimeReconhecimento(FModeloReconhec, -1, -1, -1, FDataFinalTexto, true, false, -1, "MemoRec",
                                        "DataRec");
    // Done once for a run of rows of the same company: the check of the entries and the queries do
    // not depend on the branch.
    if (outraEmpresa) {
      Zhsfuncoes_u::VerificarDiferencasLcto(empresa, FReport);
      Var("pControleCustoEmpresa", empresaTexto);
      if (FTipo == TTipo::Notas) AbrirNotasEmpresa(empresa);
      else AbrirDeclaracoes(empresa);
    }
    anterior = empresaTexto;
    estabAnterior = estab;
    // Set before any text prints, because the closing block, the signatures and the indexed notes
    // take the company from these fields, also when called from a section handler.
    FEmpresaAtual = empresa;
    FNomeEmpresa = fNome ? fNome->AsString() : "";

    // A company without texts gets neither body nor closing block. With an index chosen, it is
    // still the notes, not the index entries, that decide this.
    const bool vazio = FTipo == TTipo::Notas ? cdsNotasExplicEmpresa->IsEmpty() && cdsNotasExplicPeriodo->IsEmpty()
                                             : cdsDeclaracaoNBCTG1002->IsEmpty();
    if (vazio) {
      FReport->CSLShowProgress(++n, total);
      continue;
    }
    if (FTipo == TTipo::Declaracao) {
      FNotas->ImprimirNotas(cdsDeclaracaoNBCTG1002.get(), tnDeclaracao, empresa, FNomeEmpresa);
    } else if (!FIndice.empty()) {
      ImprimirIndice();
    } else {
      // General notes come before those of the period; either list may be empty, in which case its
      // call returns at once.
      FNotas->ImprimirNotas(cdsNotasExplicEmpresa.get(), tnGeral, empresa, FNomeEmpresa);
      FNotas->ImprimirNotas(cdsNotasExplicPeriodo.get(), tnPeriodo, empresa, FNomeEmpresa);
    }
    // The user's cancel is not honoured: the notes print to the end.
    FReport->CSLShowProgress(++n, total);
    Fechamento(0);
  }
}

// The recognition text with its date, then the signatures when due.
void TnRelatorioNotas::Fechamento(int secFechamento) {
  // The block prints spacer bands itself. This flag keeps DoBeforeSection from starting another
  // closing block for them.
  FImprimindoReconhecimento = true;
  // Clears the flag when the method is left, by an exception too; if it stayed set, no later page
  // would get its closing block.
  struct TLimpar {
    bool& F;
    ~TLimpar() { F = false; }
  } limpar{FImprimindoReconhecimento};
  FCabecalho->ImprimeReconhecimento(FModeloReconhec, secEspaco, secTermo, secDataTermo, FDataFinalTexto, true, false,
                                    secFechamento, "MemoRec", "DataRec");
  if (FImpSocio || FImpContador)
    ImprimirAssinaturasEmpresa(*FControleAssinatura, {FEmpresaAtual, FNomeEmpresa});
}

// The first company opens the queries and later ones refresh them with new values, so the SQL
// text, including the order chosen by FIndice, is fixed for the whole run.
void TnRelatorioNotas::AbrirNotasEmpresa(int empresa) {
  const Variant codigo(empresa);
  if (!cdsNotasExplicEmpresa) {
    cdsNotasExplicEmpresa.reset(Nutildb::ExecutarSQL(
        "select DETALHNOTAEXPLICA, CODIGONOTAEXPLICA from NOTAEXPLICA where CODIGOEMPRESA = :pCodigoEmpresa and "
        "SITUACNOTAEXPLICA = 1 order by CODIGONOTAEXPLICA",
        codigo, true, true));
  } else {
    Nutildb::RefreshSQL(cdsNotasExplicEmpresa.get(), codigo);
  }
  const Variant periodo = VarArrayOf({codigo, Variant::Date(FDataInicial), Variant::Date(FDataFinal)});
  if (!cdsNotasExplicPeriodo) {
    cdsNotasExplicPeriodo.reset(Nutildb::ExecutarSQL(
        std::string("select DETALHNOTAEXPLICA, DATANOTAEXPLICA, SEQNOTAEXPLICA from NOTAEXPLICAPERIODO where "
                    "CODIGOEMPRESA = :pCodigoEmpresa and DATANOTAEXPLICA between :pDataInicial and :pDataFinal") +
            (FIndice.empty() ? " order by SEQNOTAEXPLICA" : " order by DATANOTAEXPLICA, SEQNOTAEXPLICA"),
        periodo, true, true));
  } else {
    Nutildb::RefreshSQL(cdsNotasExplicPeriodo.get(), periodo);
  }
  if (!FIndice.empty()) {
    // These orders are what ImprimirNotaIndice's ranges rely on: one key field for a general note,
    // date and sequence for a note of a period.
    cdsNotasExplicEmpresa->SetIndexFieldNames("CODIGONOTAEXPLICA");
    cdsNotasExplicPeriodo->SetIndexFieldNames("DATANOTAEXPLICA;SEQNOTAEXPLICA");
    // Drops the previous company's range before the new one is set. One value is enough, as the
    // company is the first field of the index order.
    cdsIndiceNotaExplica->CancelRange();
    cdsIndiceNotaExplica->SetRange({codigo}, {codigo});
    cdsIndiceNotaExplica->First();
  }
}

void TnRelatorioNotas::AbrirDeclaracoes(int empresa) {
  const Variant valores = VarArrayOf({Variant(empresa), Variant::Date(FDataInicial), Variant::Date(FDataFinal)});
  if (!cdsDeclaracaoNBCTG1002) cdsDeclaracaoNBCTG1002.reset(Nutildb::ExecutarSQL(kSqlDeclaracoes, valores, true, true));
  else Nutildb::RefreshSQL(cdsDeclaracaoNBCTG1002.get(), valores);
  // Each company's declarations are checked the first time they are read.
  if (FEmpresasVerificadas.insert(empresa).second) CorrigirCodificacao(empresa);
}

// Rewrites, each in a change of its own, the declarations of the company
// saved in a two-byte encoding, addressed by company, date and sequence, so
// that no sibling on the same date changes; then reads them again.
void TnRelatorioNotas::CorrigirCodificacao(int empresa) {
  // The other connection types leave the declarations untouched.
  const uint8_t tipoCon = nDMConexao::PegarTipoCon();
  if (tipoCon != 1 && tipoCon != 3) return;
  TnClientDataSet* ds = cdsDeclaracaoNBCTG1002.get();
  bool alterou = false;
  for (ds->First(); !ds->Eof(); ds->Next()) {
    const std::string bruto = ds->Fields(0)->AsString();
    if (!TextoCorrompido(bruto)) continue;
    std::string texto = bruto;
    if (tipoCon == 3) {
      texto = Nutil::LimparNull(bruto);
      // A text ending in a single "}" gets a second one, since the body group and the document
      // each need a closing brace: "\par}" becomes "\par}}". A text ending in "}}" stays as it is.
      if (!texto.empty() && texto.back() == '}' && (texto.size() < 2 || texto[texto.size() - 2] != '}')) texto += '}';
    }
    nDMConexao::Connection()->ExecuteIsolated(
        "update DECLARACAONBCTG1002 set DETALHEDECLARACAO = :pDet where CODIGOEMPRESA = :pCodigoEmpresa and "
        "DATADECLARACAO = :pData and SEQDECLARACAO = :pSeq",
        VarArrayOf({Variant::Blob(texto), Variant(empresa), Variant::Date(ds->Fields(1)->AsDateTime()),
                    Variant(ds->Fields(2)->AsInteger())}));
    alterou = true;
  }
  // The loop reads from the rows already loaded, so the corrected texts are seen only after this
  // refresh; without changes the second query is spared.
  if (alterou)
    Nutildb::RefreshSQL(ds, VarArrayOf({Variant(empresa), Variant::Date(FDataInicial), Variant::Date(FDataFinal)}));
  ds->First();
}

void TnRelatorioNotas::AbrirIndiceNotas() {
  std::string sql = kSqlIndice;
  // Without a company parameter the index covers all companies; the range set for each one does
  // the separation.
  if (!FCodigoEmpresa.empty()) sql += Nutilinclusao::FilterInterval({"NI.CODIGOEMPRESA"}, FCodigoEmpresa, {1}, true, 1);
  sql += Nutilinclusao::FilterInterval({"NI.SEQUENCIA"}, FIndice, {1}, true, 1);
  // Qualified: SQLite refuses the bare names, which two tables of the join carry.
  sql += " order by NI.CODIGOEMPRESA, NI.SEQUENCIA, NI.SEQINDICE";
  cdsIndiceNotaExplica.reset(Nutildb::ExecutarSQL(sql, Variant(), true, true));
  // The local order must begin with the company for the range in AbrirNotasEmpresa, and then keep
  // the entries of one index together for ImprimirIndice.
  cdsIndiceNotaExplica->SetIndexFieldNames("CODIGOEMPRESA;SEQUENCIA;SEQINDICE");
}

// For each index it prints a page of titles, ends the page and then prints the listed notes in the
// same order. The entries are collected in a list while the titles print, because the notes may
// only start after the last title.
void TnRelatorioNotas::ImprimirIndice() {
  struct TEntrada {
    std::string Titulo;
    int Tipo;
    TDateTime Data;
    int Codigo;
  };
  TnClientDataSet* ds = cdsIndiceNotaExplica.get();
  TField* fSeq = ds->FieldByName("SEQUENCIA");
  TField* fSeqIndice = ds->FieldByName("SEQINDICE");
  TField* fGeral = ds->FieldByName("CODIGONOTAEXPLGERAL");
  TField* fDescrGeral = ds->FieldByName("DESCRNOTAEXPLICAGER");
  TField* fData = ds->FieldByName("DATANOTAEXPLICA");
  TField* fPeriodo = ds->FieldByName("CODIGONOTAEXPLPERIODO");
  TField* fDescrPeriodo = ds->FieldByName("DESCRNOTAEXPLICAPER");
  std::vector<TEntrada> lista;
  // -1 stands for no index printed yet, so the first one does not end a page.
  int ultimo = -1;
  auto fecharPagina = [&] {
    // The page is about to end early, so the closing block is printed here instead of waiting for
    // DoBeforeSection to find the page full.
    if (FImprimeRecTodasFolhas) Fechamento(0);
    FReport->SetCSLIsPageEnd(true);
  };
  while (!ds->Eof()) {
    const int seq = fSeq->AsInteger();
    if (seq != ultimo) {
      // From the second index on, the page still open holds the last note of the previous one and
      // is closed first.
      if (ultimo != -1) fecharPagina();
      // Borrows the date line of the recognition text for the heading and sets its caption back
      // after printing.
      FReport->SetNativeObjCaption("DataRec", "ÍNDICE");
      FReport->RepPrintSection(secEspaco);
      FReport->RepPrintSection(secDataTermo);
      FReport->SetNativeObjCaption("DataRec", "DataRec");
    }
    const std::string numero = fSeqIndice->AsString();
    // Pads number and point to 11 characters so that the titles line up: "3." is followed by 9
    // blanks, "12." by 8.
    std::string titulo = numero + "." + Npqutil::RepeatChar(" ", 10 - int(numero.size()));
    TEntrada e;
    // A general code marks a general note; when it is null, the entry is identified by date and
    // sequence.
    if (!fGeral->IsNull()) {
      e = {titulo + fDescrGeral->AsString(), tnGeral, 0, fGeral->AsInteger()};
    } else {
      e = {titulo + fDescrPeriodo->AsString(), tnPeriodo, fData->IsNull() ? 0 : fData->AsDateTime(),
           fPeriodo->IsNull() ? 0 : fPeriodo->AsInteger()};
    }
    FReport->SetNativeObjCaption("Memo", e.Titulo);
    FReport->RepPrintSection(secMemo);
    lista.push_back(e);
    ultimo = seq;
    ds->Next();
    // Looks one row ahead to find the end of an index. Eof is tested first, so the field is not
    // compared once the rows have run out.
    if (ds->Eof() || fSeq->AsInteger() != ultimo) {
      fecharPagina();
      for (const TEntrada& x : lista) ImprimirNotaIndice(x.Tipo, x.Data, x.Codigo, x.Titulo);
      lista.clear();
    }
  }
}

// Narrows the company's dataset to one note and hands it to the same routine that prints whole
// lists. If the range leaves no row, only the title prints, because ImprimirNotas returns at once
// for an empty dataset.
void TnRelatorioNotas::ImprimirNotaIndice(int tipo, TDateTime data, int codigo, const std::string& titulo) {
  TnClientDataSet* ds = tipo == tnGeral ? cdsNotasExplicEmpresa.get() : cdsNotasExplicPeriodo.get();
  if (tipo == tnGeral) ds->SetRange({Variant(codigo)}, {Variant(codigo)});
  else ds->SetRange({Variant::Date(data), Variant(codigo)}, {Variant::Date(data), Variant(codigo)});
  // Lifts the range on every way out, so that the next entry again starts from all of the
  // company's notes.
  struct TCancelar {
    TnClientDataSet* D;
    ~TCancelar() {
      try {
        D->CancelRange();
      } catch (...) {
      }
    }
  } cancelar{ds};
  FReport->SetNativeObjCaption("Memo", titulo);
  FReport->RepPrintSection(secEspaco);
  FReport->RepPrintSection(secMemo);
  FNotas->ImprimirNotas(ds, tipo == tnGeral ? tnGeral : tnPeriodo, FEmpresaAtual, FNomeEmpresa);
}

void TnRelatorioNotas::DoAfterSection(int secao) {
  if (secao == secCabecalho) {
    // A page counts as empty from its header until a band of the body prints. The sections not
    // listed below, such as the period lines, do not change that.
    FPaginaVazia = true;
    if (FCabecalho) FCabecalho->ImpressaoCabecalho();
  } else if (secao == secMemo || secao == secEspaco || secao == secTabelaPlanilha || secao == secTabelaSocio ||
             secao == secTabelaLancamento) {
    FPaginaVazia = false;
  }
}

// With the recognition on every page: before a band of the body, when the
// closing block would no longer fit under it, the block closes the page.
void TnRelatorioNotas::DoBeforeSection(int secao) {
  // The middle test stops recursion: the closing block prints spacers, which would otherwise bring
  // control back here.
  if (!FImprimeRecTodasFolhas || FImprimindoReconhecimento || !FCabecalho) return;
  if (secao != secMemo && secao != secEspaco && secao != secTabelaPlanilha && secao != secTabelaSocio &&
      secao != secTabelaLancamento)
    return;
  const bool assinaturas = FImpSocio || FImpContador;
  // The block (spacers, the text's lines, its date, the signatures) under
  // the band about to print, the band as tall as its texts make it.
  // A page that holds nothing yet takes the band whatever its height.
  if (FPaginaVazia) return;
  // A section that is absent or hidden takes no room and counts 0.
  auto altura = [&](int s) {
    TnpqSection* sec = FReport->GetSections(s);
    return sec && sec->Visible ? sec->Height : 0;
  };
  // With spacers of 16, five text lines of 14, a date line of 14 and no signatures, the block is
  // 64 + 70 + 14 = 148. A band of 16 then needs 164: with 160 left the block prints now, with 164
  // left the band still goes first.
  const int bloco = 4 * altura(secEspaco) + FCabecalho->QtdLinhasTermo() * altura(secTermo) + altura(secDataTermo) +
                    (assinaturas ? altura(secAssinaturaEspaco) + altura(secAssinaturas) + altura(secAssinaturaFim) : 0);
  if (bloco + FReport->AlturaAtual(secao) <= FReport->RemainingHeight()) return;
  FImprimindoReconhecimento = true;
  struct TLimpar {
    bool& F;
    ~TLimpar() { F = false; }
  } limpar{FImprimindoReconhecimento};
  FCabecalho->ImprimeReconhecimento(FModeloReconhec, secEspaco, secTermo, secDataTermo, FDataFinalTexto, true, false,
                                    -1, "MemoRec", "DataRec");
  if (assinaturas) ImprimirAssinaturasEmpresa(*FControleAssinatura, {FEmpresaAtual, FNomeEmpresa});
  // Ends the page under the block, so that the band that was about to print goes to the next one.
  FReport->SetCSLIsPageEnd(true);
}

}  // namespace nrw::demonstracoes
