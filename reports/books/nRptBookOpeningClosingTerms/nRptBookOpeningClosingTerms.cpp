// Terms of opening and closing of the books (Termos de Abertura e
// Encerramento): for every company chosen, the term that opens and/or the
// term that closes its journal, general ledger, cash book or rural
// producer's cash book, as filed with the registry. A term page carries the
// spaced book title, the term title and the book line ("Livro: 0007 Folha:
// 0001"; the closing term shows the book's last folio), the term text and the
// registry data that the report definition's scripts "gemVTextoTermo" and
// "gemVDadosTermo" compose from the database, the auxiliary-book line of a
// closing journal, the recognition text, place and date, and the signatures.
// With front-and-back printing the back of the opening folio is printed
// crossed out ("E M    B R A N C O"), and a closing term whose last folio is
// odd is preceded by a reserved page of the same kind.
//
// The run checks its parameters before anything is printed: the book number
// (a whole number above zero), the signature options, the dates, the
// company interval, the branch and the kind of term. The last folio is
// "pNumeroUltFolha", or the value list's "pTermoNumeroFolha" (which wins
// when it is a number); with neither (or below 1) the run is refused with
// an error and no term prints: the engine prints in one pass and cannot
// know the book's size, so the user gives it. The definition marks the
// parameter required, with the global value standing in for it.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "frame/nrwBaseDllReg.h"
#include "host/books/assinaturas.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/object.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/zhconsts.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/report/cabecalho.h"
#include "host/report/nrwutilapp.h"
#include "reports/common/books/pages.h"

using namespace nrw;

namespace {

const char* const kSeparadorDados = "/-#%*&-/";
const char* const kTituloAbertura = "T E R M O    D E    A B E R T U R A";
const char* const kTituloEncerramento = "T E R M O    D E    E N C E R R A M E N T O";
const char* const kEmBranco = "        E M    B R A N C O       ";

// Sections of the definition.
enum : int {
  secTexto = 8,
  secDado = 9,
  secLocalData = 10,
  secEspacoAssinaturas = 11,
  secLivroAux = 12,
  secAssinaturas = 13,
  secLinhaBranca = 14,
  secEspaco = 15,
  secFechamento = 16,
  secReconhecimento = 17,
  secEspacoRecTexto = 18,
  secEspacoRecGrafico = 19,
  secTermo = 20,
  secFechamentoRec = 22,
};

[[noreturn]] void ParametroInvalido(const std::string& nome, const std::string& valor) {
  throw Exception(Format(Zhconsts::nCtbSDPParametroInvalido, {Variant(nome), Variant(TextoParaMensagem(valor))}));
}

bool SoDigitos(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The folio word of a company's books: first letter upper case, the rest
// lower case, without the trailing "s" of a plural ("FOLHAS" -> "Folha",
// "PÁGINAS" -> "Página"); an empty text stays empty.
std::string FormatarDescricaoFolha(const std::string& texto) {
  if (texto.empty()) return "";
  std::string r = AnsiUpperCase(Copy(texto, 1, 1)) + AnsiLowerCase(Copy(texto, 2, Utf8Length(texto)));
  while (!r.empty() && (r.back() == 's' || r.back() == 'S')) r.pop_back();
  return r;
}

}  // namespace

class TnRptBookOpeningClosingTerms : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.1.111.0]"; }
  void ImprimirInterno() override;

private:
  // ---- run ----
  void CarregarParametros();
  void CarregarUltimoNumeroFolha();
  void AtualizarUltimoNumeroFolha();
  void ConfigurarTituloLivro();
  void AbrirCursorEmpresas();
  void CarregarIndicesCampos();
  std::string DescricaoFolhaLinha() const;
  Nassinaturaconfiguracao_u::TRecParams& PreencherParametrosAssinatura(Nassinaturaconfiguracao_u::TRecParams& rec);
  void ImprimirAssinaturasTermo();
  void DoAfterSection(int secao);

  // ---- blank pages and page control ----
  void ImprimirFolhaEmBranco(bool abertura);
  bool ReservarFolhaAntesEncerramento();
  void CompletarPagina();
  void EncerrarPagina();
  void VerificarQuebraPagina(int secao);
  void DoBeforeSection(int secao);

  // ---- term pages ----
  void ImprimirTermoAbertura();
  void ImprimirTermoEncerramento();
  void ImprimirTermosAberturaEncerramento();
  void ImprimirAbertura(const std::string& numeroLivro);
  void ImprimirEncerramento();
  std::string MontarTextoTermo(const std::string& empresa, const std::string& dataInicial,
                               const std::string& dataFinal, const std::string& numeroLivro, const std::string& tipo);
  std::string MontarDadosTermo(const std::string& data, const std::string& empresa, const std::string& estab);
  std::string RodarScript(const std::string& nome, const std::vector<std::string>& args);
  void ConfigurarCabecalhoTermo(bool abertura);
  void ImprimirCorpoTermo(const std::string& parametroData, int tipo);
  void ImprimirTextoQuebrado(int secao, const std::string& nomeObjeto, const std::string& nomeVariavel);
  std::string LinhaLivro(int folha) const;
  std::string InscricaoEstadualEm(TDateTime data);
  void InscricaoNaDataDoTermo(const std::string& parametroData);
  std::string Valor(std::size_t i) const { return i < FValores.size() ? FValores[i] : std::string(); }

  void Par(const std::string& n, const std::string& v) { Report->GetParams()->SetValues(n, v); }
  std::string Par(const std::string& n) const { return Report->GetParams()->GetValues(n); }
  std::string CodigoEmpresa() const { return IntToStr(curEmpresas->Fields(ixCodigoEmpresa)->AsInteger()); }
  std::string CodigoEstab() const { return curEmpresas->Fields(ixCodigoEstab)->AsString(); }

  // ---- state from the parameters ----
  std::string FDescPaginas = "Folha";
  std::string FCodigoCont, FCodigoSocio;
  std::string FNomeEmpresa, FInscrFederal, FInscrEstad;
  std::vector<std::string> FValores;
  int FTipoInscr = 0, FCodigoEmpresa = 0;
  int FTermo = 1;
  int FUltimoNumeroFolha = 0;
  int FOpcaoSocio = 3;
  int FTipoLivro = 1;
  std::string FNumeroLivro;
  std::string FCodigoEstabParam;
  std::string FMsg;
  bool FFrenteVerso = false, FImpRelCadaFilial = false, FImpressaoIndividual = false;
  bool FImpEspacoReservado = false;
  bool FImpSocio = false, FImpContador = false, FImprimirGrafico = false;
  bool FFlag = false;
  bool FTotalizarUltimaFolha = false;
  TDateTime FDataFinal = 0;

  // ---- objects of the run ----
  std::unique_ptr<TnClientDataSet> curEmpresas;
  int ixCodigoEmpresa = -1, ixNomeEmpresa = -1, ixCodigoEstab = -1;
  int ixTipoInscr = -1, ixInscrFederal = -1, ixInscrEstadual = -1, ixDescrFolha = -1;
  std::unique_ptr<TnControleAssinaturas> FControleAssinatura;
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
};

// ================================================================ run

void TnRptBookOpeningClosingTerms::CarregarParametros() {
  FMsg.clear();
  FFlag = false;
  // The signature options: a blank or broken value is the conversion error
  // of the parameter, before anything is printed.
  FOpcaoSocio = StrToInt(Trim(Par("pAssinSocio")));
  FImpSocio = FOpcaoSocio == 1 || FOpcaoSocio == 2;
  FImpContador = StrToInt(Trim(Par("pAssinCont"))) == 1;
  FCodigoCont = Trim(Par("pCodigoCont"));
  FCodigoSocio = Trim(Par("pCodigoSocio"));
  FImprimirGrafico = StrToIntDef(Trim(Par("pImprimirGrafico")), 0) == 1;
  FTermo = StrToIntDef(Trim(Par("pTermo")), 1);
  if (FTermo < 1 || FTermo > 3) ParametroInvalido("pTermo", Par("pTermo"));
  FFrenteVerso = StrToIntDef(Trim(Par("pImprimeFrenteVerso")), 0) == 1;
  FImpRelCadaFilial = StrToIntDef(Trim(Par("pImpRelCadaFilial")), 0) == 1;
  FImpressaoIndividual = StrToIntDef(Trim(Par("pImpressaoIndividual")), 0) == 1;
  FTipoLivro = StrToIntDef(Trim(Par("pTipoLivroImp")), 1);
  FImpEspacoReservado = false;

  // The book number: a whole number above zero (the engine runs once, so
  // there is no earlier number for "0" to keep).
  const std::string livro = Trim(Par("pNumeroLivro"));
  int numero = 0;
  if (!SoDigitos(livro) || !TryStrToInt(livro, numero) || numero <= 0) ParametroInvalido("pNumeroLivro", livro);
  FNumeroLivro = livro;

  // Dates, strictly: the term dates, the signature date and the year end.
  for (const char* nome : {"pDataInicial", "pDataFinal", "pDataEncExercSocial"}) {
    const std::string texto = Trim(Par(nome));
    if (texto.empty() && std::string(nome) == "pDataEncExercSocial") continue;
    try {
      const TDateTime d = StrToDate(texto);
      if (std::string(nome) == "pDataFinal") FDataFinal = d;
    } catch (const Exception&) {
      ParametroInvalido(nome, texto);
    }
  }
}

void TnRptBookOpeningClosingTerms::CarregarUltimoNumeroFolha() {
  FTotalizarUltimaFolha = true;
  const std::string parametro = Trim(Par("pNumeroUltFolha"));
  const std::string global = Trim(nDMDBXDataModel::GetValue("pTermoNumeroFolha"));
  if (!parametro.empty() || !global.empty()) {
    FUltimoNumeroFolha = StrToIntDef(global, StrToIntDef(parametro, 500));
    FTotalizarUltimaFolha = false;
  }
  // The terms state how many folios the book holds and the closing term's
  // folio: printed in one pass, the run cannot count the book's pages, so
  // without a last folio (or with none above zero) nothing is printed.
  if (FTotalizarUltimaFolha || FUltimoNumeroFolha < 1)
    throw Exception("Parâmetro \"pNumeroUltFolha\" (Número da última folha) " +
                    std::string(FTotalizarUltimaFolha ? "não informado"
                                                      : "inválido: \"" + TextoParaMensagem(parametro) + "\"") +
                    ": informe a quantidade de folhas do livro (a partir de 1), ou o valor global "
                    "pTermoNumeroFolha.");
}

void TnRptBookOpeningClosingTerms::AtualizarUltimoNumeroFolha() {
  if (FTotalizarUltimaFolha) FUltimoNumeroFolha = Report->UltimaPagina();
}

void TnRptBookOpeningClosingTerms::ConfigurarTituloLivro() {
  FDescPaginas = "Folha";
  static const char* const titulos[] = {"D I Á R I O", "R A Z Ã O", "C A I X A", "C A I X A   R U R A L"};
  Par("pTituloDoLivro", FTipoLivro >= 1 && FTipoLivro <= 4 ? titulos[FTipoLivro - 1] : "");
}

// The companies with the branch whose data the terms show, and the folio
// word of each, in one query.
void TnRptBookOpeningClosingTerms::AbrirCursorEmpresas() {
  std::string sql =
      "select E.CODIGOEMPRESA, E.NOMEEMPRESA, F.CODIGOESTAB , F.TIPOINSCR, F.INSCRFEDERAL, F.INSCRESTAD, "
      "G.DESCRFOLHALIVRO from EMPRESA E left outer join VESTABHISTORICOATUAL F on E.CODIGOEMPRESA = F.CODIGOEMPRESA "
      "left outer join CFGEMPRESAGEM G on G.CODIGOEMPRESA = E.CODIGOEMPRESA ";
  Variant valores;
  // One branch (a whole number) is bound; a valid list or range of branches
  // means the head office; anything else is refused.
  const std::string estab = FCodigoEstabParam;
  int codigoEstab = 0;
  if (!estab.empty() && SoDigitos(estab) && TryStrToInt(estab, codigoEstab)) {
    sql += "where F.CODIGOESTAB = :pCodigoEstab";
    valores = VarArrayOf({Variant(static_cast<long long>(codigoEstab))});
  } else {
    if (!estab.empty()) {
      try {
        Nutilinclusao::FilterInterval({"F.CODIGOESTAB"}, estab, {1}, true, 6);
      } catch (const Exception& e) {
        throw Exception(Format(Zhconsts::nCtbSDPIntervaloInvalido, {Variant("pCodigoEstab"), Variant(e.GetMessage())}));
      }
    }
    sql += "where F.CODIGOESTAB = 1 ";
  }
  const std::string empresas = Trim(Par("pCodigoEmpresa"));
  if (!empresas.empty()) {
    try {
      sql += Nutilinclusao::FilterInterval({"E.CODIGOEMPRESA"}, empresas, {1}, true, 6) + "\r\n";
    } catch (const Exception& e) {
      throw Exception(Format(Zhconsts::nCtbSDPIntervaloInvalido, {Variant("pCodigoEmpresa"), Variant(e.GetMessage())}));
    }
  }
  sql += " order by 1, 3";
  curEmpresas.reset(Nutildb::ExecutarSQL(sql, valores));
}

void TnRptBookOpeningClosingTerms::CarregarIndicesCampos() {
  auto indice = [&](const char* nome) { return curEmpresas->FieldByName(nome)->Index(); };
  ixCodigoEmpresa = indice("CODIGOEMPRESA");
  ixNomeEmpresa = indice("NOMEEMPRESA");
  ixCodigoEstab = indice("CODIGOESTAB");
  ixTipoInscr = indice("TIPOINSCR");
  ixInscrFederal = indice("INSCRFEDERAL");
  ixInscrEstadual = indice("INSCRESTAD");
  ixDescrFolha = indice("DESCRFOLHALIVRO");
  if (FImprimirGrafico) Report->OnBeforeSection = [this](TObject*, int s) { DoBeforeSection(s); };
}

// The folio word of the current row's company: "Folha" when not configured.
std::string TnRptBookOpeningClosingTerms::DescricaoFolhaLinha() const {
  TField* f = curEmpresas->Fields(ixDescrFolha);
  return f->IsNull() ? std::string("Folha") : FormatarDescricaoFolha(f->AsString());
}

Nassinaturaconfiguracao_u::TRecParams& TnRptBookOpeningClosingTerms::PreencherParametrosAssinatura(
    Nassinaturaconfiguracao_u::TRecParams& rec) {
  rec.Report = Report;
  rec.SecaoEspaco = secEspacoAssinaturas;
  rec.SecaoAssinaturas = secAssinaturas;
  rec.SecaoFechamento = secEspacoRecGrafico;
  rec.OpcaoSocio = FOpcaoSocio;
  rec.ImprimirContador = FImpContador;
  rec.DataAssinatura = FDataFinal;
  rec.ImprimirRegistro = true;
  rec.CodigoContador = FCodigoCont;
  rec.CodigoSocio = FOpcaoSocio == 2 ? FCodigoSocio : std::string();
  rec.UmaPorLinha = false;
  rec.TipoAssinaturaContador = 1;
  rec.TipoAssinaturaSocio = 1;
  return rec;
}

// The signatures of the current company; its notice is given once, even
// when both terms print signatures.
void TnRptBookOpeningClosingTerms::ImprimirAssinaturasTermo() {
  const int empresa = curEmpresas->Fields(ixCodigoEmpresa)->AsInteger();
  FControleAssinatura->ImprimirAssinaturas(empresa);
  FMsg = FControleAssinatura->Msg();
  if (!FMsg.empty() && !FFlag) {
    Report->MsgMensagem(1, AvisoAssinaturaEmpresa(empresa, curEmpresas->Fields(ixNomeEmpresa)->AsString(), FMsg));
    FFlag = true;
  }
}

void TnRptBookOpeningClosingTerms::DoAfterSection(int secao) {
  if (secao == 1 && FCabecalho) FCabecalho->ImpressaoCabecalho();
}

void TnRptBookOpeningClosingTerms::ImprimirInterno() {
  FCodigoEstabParam = Trim(Par("pCodigoEstab"));
  CarregarParametros();
  CarregarUltimoNumeroFolha();
  ConfigurarTituloLivro();

  // Whatever happens from here on, the handlers go and what the run made is
  // freed (the early return on no company included).
  struct TFinal {
    TnRptBookOpeningClosingTerms* R;
    ~TFinal() {
      R->FControleAssinatura.reset();
      R->FCabecalho.reset();
      R->curEmpresas.reset();
      R->Report->OnAfterSection = nullptr;
      R->Report->OnBeforeSection = nullptr;
    }
  } final{this};
  AbrirCursorEmpresas();
  Report->OnAfterSection = [this](TObject*, int s) { DoAfterSection(s); };
  if (curEmpresas->IsEmpty()) return;

  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(Report, false, true, FImpressaoIndividual, FFrenteVerso, true,
                                                      VarArrayOf({secTermo, secTermo, secTermo}), -1, 1,
                                                      StrToInt(FNumeroLivro), "", "", FImpRelCadaFilial);
  CarregarIndicesCampos();
  Report->MsgConfigurar({"Mensagem"});
  const int total = curEmpresas->RecordCount();
  Nassinaturaconfiguracao_u::TRecParams rec;
  FControleAssinatura = std::make_unique<TnControleAssinaturas>(PreencherParametrosAssinatura(rec));

  curEmpresas->First();
  FDescPaginas = DescricaoFolhaLinha();
  int feitas = 0;
  while (!curEmpresas->Eof()) {
    const int empresa = curEmpresas->Fields(ixCodigoEmpresa)->AsInteger();
    FCabecalho->Executar(empresa);
    FCabecalho->SetCodigoEstab(CodigoEstab());
    FCabecalho->ImprimeReconhecimento(Par("pImpReconhecimento"), -1, -1, -1, Par("pDataFinal"), true, false, -1,
                                      "MemoRec", "DataRec");
    FTipoInscr = curEmpresas->Fields(ixTipoInscr)->AsInteger();
    FInscrFederal = curEmpresas->Fields(ixInscrFederal)->AsString();
    FCodigoEmpresa = empresa;
    FNomeEmpresa = curEmpresas->Fields(ixNomeEmpresa)->AsString();
    FInscrEstad = curEmpresas->Fields(ixInscrEstadual)->AsString();
    Par("pControleCustoEmpresa", IntToStr(empresa));

    switch (FTermo) {
      case 1: ImprimirTermoAbertura(); break;
      case 2: ImprimirTermoEncerramento(); break;
      default: ImprimirTermosAberturaEncerramento(); break;
    }
    if (Report->CSLShowProgress(++feitas, total)) break;

    curEmpresas->Next();
    if (!curEmpresas->Eof() && curEmpresas->Fields(ixCodigoEmpresa)->AsInteger() != empresa) {
      FFlag = false;
      FDescPaginas = DescricaoFolhaLinha();
    }
    // The opening term alone ended its own page; any other run ends it here.
    if (Par("pImprimeFrenteVerso") != "1" && FTermo == 1) continue;
    EncerrarPagina();
  }
}

// ================================================================ blank pages

void TnRptBookOpeningClosingTerms::ImprimirFolhaEmBranco(bool abertura) {
  if (Par("pIncluiNumeracaoVerso") == "1") {
    // The back of the opening folio is folio 2; a reserved page is the
    // book's folio F and the closing term moves on to F + 1.
    Par("pLivro", LinhaLivro(abertura ? 2 : FUltimoNumeroFolha));
    if (!abertura) ++FUltimoNumeroFolha;
  } else {
    Par("pLivro", "");
  }
  Par("pDescrisao", "");
  Par("pTipoTermo", abertura ? kTituloAbertura : "");

  // The diagonal of "**" runs from the top left to the bottom right of the
  // page, the words in the middle. Its steps are placed by moving the line's
  // label, so that it crosses the page alike in the printed page and in the
  // text output and no line is wider than its box.
  const int n = Report->Orientation() == 0 ? 25 : 15;
  TnpqLabel* etq = Report->LabelByName("EtiSemMovimento");
  const int largura = Report->PageSetup().Width - Report->PageSetup().MarginLeft - Report->PageSetup().MarginRight;
  const int larguraPasso = 16;                   // the box of one "**"
  const int meio = 200;                          // room kept for the middle words
  const int passo = std::max(1, (largura - larguraPasso - meio) / (2 * n));
  const int left0 = etq ? etq->Left : 0, width0 = etq ? etq->Width : 0;
  auto passoDiagonal = [&](int x) {
    if (etq) {
      etq->Left = x;
      etq->Width = larguraPasso;
    }
  };
  for (int i = 1; i <= n; ++i) {
    passoDiagonal(i * passo);
    if (IsDrawNormal()) Par("pDescrisao", "**");
    RepPrintSection(secLinhaBranca);
  }
  if (etq) {
    etq->Left = left0;
    etq->Width = width0;
  }
  if (IsDrawNormal()) {
    if (etq) {
      etq->Alignment = taCenter;
      etq->Font.Style = 0;
      etq->Font.Size = 10;
    }
    Par("pDescrisao", kEmBranco);
  }
  RepPrintSection(secLinhaBranca);
  if (etq) etq->Alignment = taLeftJustify;
  for (int j = 1; j <= n; ++j) {
    passoDiagonal(n * passo + meio + j * passo);
    if (IsDrawNormal()) Par("pDescrisao", "**");
    if (Report->NativeCanPrintSection(secLinhaBranca)) RepPrintSection(secLinhaBranca);
  }
  if (etq) {
    etq->Left = left0;
    etq->Width = width0;
  }
  Par("pDescrisao", "");
  RepPrintSection(secEspaco);
  // The blank page is a page of its own: what follows starts the next one.
  EncerrarPagina();
}

// A blank page precedes the closing term of a front-and-back book whose last
// folio is odd (the closing term then stands on the next front).
bool TnRptBookOpeningClosingTerms::ReservarFolhaAntesEncerramento() {
  if (FFrenteVerso && Report->ReferenciaAuxiliar() && FUltimoNumeroFolha % 2 != 0) FImpEspacoReservado = true;
  return FImpEspacoReservado;
}

void TnRptBookOpeningClosingTerms::CompletarPagina() {
  if (!FImprimirGrafico) return;
  while (!Report->CSLIsPageEnd() && Report->NativeCanPrintSection({secLinhaBranca, 2})) RepPrintSection(secEspaco);
}

void TnRptBookOpeningClosingTerms::EncerrarPagina() {
  if (Report->CSLIsPageEnd()) return;
  if (FImprimirGrafico && Report->NativeCanPrintSection(secFechamento)) RepPrintSection(secFechamento);
  Report->SetCSLIsPageEnd(true);
}

void TnRptBookOpeningClosingTerms::VerificarQuebraPagina(int secao) {
  if (secao == secLivroAux) {
    if (!Report->NativeCanPrintSection({secEspaco, 2})) EncerrarPagina();
  } else if (secao == secLocalData || secao == secEspacoAssinaturas || secao == secAssinaturas) {
    if (!Report->NativeCanPrintSection({secEspacoAssinaturas, 1, secAssinaturas, 1, secLocalData, 1}))
      EncerrarPagina();
  }
}

void TnRptBookOpeningClosingTerms::DoBeforeSection(int secao) { VerificarQuebraPagina(secao); }

// ================================================================ term pages

std::string TnRptBookOpeningClosingTerms::LinhaLivro(int folha) const {
  return " Livro: " + FormatFloat("0000", StrToInt(FNumeroLivro)) + " " + FDescPaginas + ": " +
         FormatFloat("0000", folha);
}

std::string TnRptBookOpeningClosingTerms::RodarScript(const std::string& nome, const std::vector<std::string>& args) {
  TnpqSchema* schema = Report->Schema();
  const int h = schema->RepVar(nome);
  if (h < 0) throw Exception("A definição do relatório não tem a função de script \"" + nome + "\".");
  return schema->Run(h, args);
}

std::string TnRptBookOpeningClosingTerms::MontarTextoTermo(const std::string& empresa, const std::string& dataInicial,
                                                           const std::string& dataFinal,
                                                           const std::string& numeroLivro, const std::string& tipo) {
  AtualizarUltimoNumeroFolha();
  return Nrwutilapp::PorEspacosEntrePalavras(RodarScript(
      "gemVTextoTermo", {numeroLivro, IntToStr(FUltimoNumeroFolha), empresa, dataInicial, dataFinal, tipo}));
}

std::string TnRptBookOpeningClosingTerms::MontarDadosTermo(const std::string& data, const std::string& empresa,
                                                           const std::string& estab) {
  return RodarScript("gemVDadosTermo",
                     {empresa, estab, data, Par("pDataEncExercSocial"), FTipoLivro == 4 ? "EhTipoLivroProdutorRural" : ""});
}

// The branch's state registration in force on a date: its history's latest
// row on or before the date, else the branch's own.
std::string TnRptBookOpeningClosingTerms::InscricaoEstadualEm(TDateTime data) {
  std::unique_ptr<TnClientDataSet> q(Nutildb::ExecutarSQL(
      "select H.INSCRESTAD from ESTABHISTORICO H where H.CODIGOEMPRESA = :e and H.CODIGOESTAB = :b and "
      "H.DATAHISTORICO <= :d order by H.DATAHISTORICO desc",
      VarArrayOf({Variant(static_cast<long long>(StrToIntDef(CodigoEmpresa(), 0))),
                  Variant(static_cast<long long>(StrToIntDef(CodigoEstab(), 0))), Variant::Date(data)})));
  if (!q->IsEmpty()) return q->Fields(0)->AsString();
  std::unique_ptr<TnClientDataSet> e(Nutildb::ExecutarSQL(
      "select INSCRESTAD from ESTAB where CODIGOEMPRESA = :e and CODIGOESTAB = :b",
      VarArrayOf({Variant(static_cast<long long>(StrToIntDef(CodigoEmpresa(), 0))),
                  Variant(static_cast<long long>(StrToIntDef(CodigoEstab(), 0)))})));
  return e->IsEmpty() ? FInscrEstad : e->Fields(0)->AsString();
}

// The header and the registry data of a term show the registration in
// force on the term's date.
void TnRptBookOpeningClosingTerms::InscricaoNaDataDoTermo(const std::string& parametroData) {
  TDateTime data;
  if (!TryStrToDateTime(Trim(Par(parametroData)), data)) return;
  FInscrEstad = InscricaoEstadualEm(data);
  for (std::size_t i = 0; i + 1 < FValores.size(); ++i)
    if (FValores[i] == "Inscrição Estadual") FValores[i + 1] = FInscrEstad;
}

void TnRptBookOpeningClosingTerms::ConfigurarCabecalhoTermo(bool abertura) {
  Par("pTipoTermo", abertura ? kTituloAbertura : kTituloEncerramento);
  Par("pLivro", LinhaLivro(abertura ? 1 : FUltimoNumeroFolha));
  if (!FImprimirGrafico) return;
  Par("pCabecalho", FNomeEmpresa);
  // A kind other than 1, 2 or 3 shows the bare number.
  int tipo = FTipoInscr;
  Par("pInscrFed", tipo >= 1 && tipo <= 3
                       ? NomeTipoInscricao(tipo) + ": " +
                             Zhsfuncoes_u::FormatarInscrFederal(tipo, FInscrFederal, FCodigoEmpresa, true)
                       : Trim(FInscrFederal));
  RepParam("pInscrEstadMunicipal", "Inscrição Estadual: " + Zhsfuncoes_u::FormatarInscricaoEstadual(FInscrEstad));
}

void TnRptBookOpeningClosingTerms::ImprimirAbertura(const std::string& numeroLivro) {
  Par("pTextoTermo", MontarTextoTermo(CodigoEmpresa(), Trim(Par("pDataInicial")), Trim(Par("pDataFinal")), numeroLivro, "1"));
  FValores = Nutil::StrToStrArray(MontarDadosTermo(Par("pDataInicial"), CodigoEmpresa(), CodigoEstab()),
                                  kSeparadorDados);
  InscricaoNaDataDoTermo("pDataInicial");
  ConfigurarCabecalhoTermo(true);
  ImprimirCorpoTermo("pDataInicial", 1);
  EncerrarPagina();
}

void TnRptBookOpeningClosingTerms::ImprimirEncerramento() {
  Par("pTextoTermo",
      MontarTextoTermo(CodigoEmpresa(), Trim(Par("pDataInicial")), Trim(Par("pDataFinal")), Trim(FNumeroLivro), "2"));
  FValores = Nutil::StrToStrArray(MontarDadosTermo(Par("pDataFinal"), CodigoEmpresa(), CodigoEstab()),
                                  kSeparadorDados);
  InscricaoNaDataDoTermo("pDataFinal");
  ConfigurarCabecalhoTermo(false);
  ImprimirCorpoTermo("pDataFinal", 2);
}

void TnRptBookOpeningClosingTerms::ImprimirTermoAbertura() {
  ImprimirAbertura(FNumeroLivro);
  if (Par("pImprimeFrenteVerso") == "1") ImprimirFolhaEmBranco(true);
}

void TnRptBookOpeningClosingTerms::ImprimirTermoEncerramento() {
  AtualizarUltimoNumeroFolha();
  if (ReservarFolhaAntesEncerramento()) ImprimirFolhaEmBranco(false);
  ImprimirEncerramento();
}

// Both terms: no reserved page comes between them.
void TnRptBookOpeningClosingTerms::ImprimirTermosAberturaEncerramento() {
  ImprimirAbertura(Trim(FNumeroLivro));
  if (Par("pImprimeFrenteVerso") == "1") ImprimirFolhaEmBranco(true);
  EncerrarPagina();
  ImprimirEncerramento();
}

void TnRptBookOpeningClosingTerms::ImprimirCorpoTermo(const std::string& parametroData, int tipo) {
  // 1. The term text, line by line.
  ImprimirTextoQuebrado(secTexto, "Memorando1", "pTextoTermo");
  RepPrintSection(secTexto);
  if (FImprimirGrafico) RepPrintSection(secEspaco);

  // 2. The registry data: label and value items alternate; the walk stops
  // short of the last pair.
  const int n = int(FValores.size()) - (tipo == 1 ? 2 : 3);
  bool rotulo = true;
  for (int i = 0; i <= n; ++i) {
    const std::string& s = FValores[std::size_t(i)];
    if (rotulo) {
      const bool na = s == "OAB" || s == "Junta Comercial";
      const bool no = s == "Cartório";
      const std::string prefixo = na ? "Registrado na " : no ? "Registrado no " : "";
      const std::string medido = s + prefixo;
      const int len = Utf8Length(medido);
      Par("pLegenda", prefixo + s + " " + (len <= 25 ? Npqutil::RepeatChar(". ", 26 - len) : std::string()));
    } else {
      Par("pTexto", s);
      ImprimirTextoQuebrado(secDado, "Memorando2", "pTexto");
      RepPrintSection(secDado);
      if (FImprimirGrafico) RepPrintSection(secEspaco);
    }
    rotulo = !rotulo;
  }

  // 3. The auxiliary book of a closing journal.
  if (tipo == 2 && Trim(Par("pTipoLivroImp")) == "1" && !Trim(Par("pLivroAux")).empty()) {
    const std::string guardado = Par("pLivroAux");
    ImprimirTextoQuebrado(secLivroAux, "pLivroAux", "pLivroAux");
    if (FImprimirGrafico) VerificarQuebraPagina(secLivroAux);
    RepPrintSection(secLivroAux);
    Par("pLivroAux", guardado);
  }

  // 4. Recognition.
  FCabecalho->ImprimeReconhecimento(RepParam("pImpReconhecimento"),
                                    FImprimirGrafico ? secEspacoRecGrafico : secEspacoRecTexto, secReconhecimento,
                                    -1, RepParam("pDataFinal"), true, false, secFechamentoRec, "MemoRec", "DataRec");

  // 5. Place and date (the date read when the parameters were checked).
  Par("pTexto", Valor(7) + " (" + Valor(13) + "), " +
                    FormatDateTime(" d \"de\" mmmm \"de\" yyyy", StrToDate(Trim(Par(parametroData)))));
  if (FImprimirGrafico) VerificarQuebraPagina(secLocalData);
  RepPrintSection(secLocalData);

  // 6. Signatures.
  if (FImpSocio || FImpContador) {
    if (FImprimirGrafico) VerificarQuebraPagina(secEspacoAssinaturas);
    ImprimirAssinaturasTermo();
  }

  // 7. The rest of the page.
  CompletarPagina();
}

// Prints a long text line by line in its section: every line but the last
// at once; the last stays in the variable for the caller's own print. Only
// the first line of a data value carries its legend. The lines fit the
// object both on the printed page and in the text output.
void TnRptBookOpeningClosingTerms::ImprimirTextoQuebrado(int secao, const std::string& nomeObjeto,
                                                         const std::string& nomeVariavel) {
  TnpqLabel* etq = Report->LabelByName(nomeObjeto);
  if (!etq) return;
  std::vector<std::string> linhas{Par(nomeVariavel)};
  livros::QuebrarNaLargura(linhas, etq);
  if (linhas.empty()) linhas.push_back("");
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    Par(nomeVariavel, linhas[i]);
    if (i + 1 == linhas.size()) break;
    RepPrintSection(secao);
    if (secao == secDado && i == 0) Par("pLegenda", "");
  }
}

NRW_MAIN_BLOCK(TnRptBookOpeningClosingTerms)
