#include "host/report/cabecalho.h"

#include <cctype>

#include "host/core/rtl.h"
#include "host/data/nutildb.h"

namespace nrw {

namespace {

std::string Digits(const std::string& s) {
  std::string d;
  for (char c : s)
    if (std::isdigit(static_cast<unsigned char>(c))) d += c;
  return d;
}

// Applies a mask of '9' digit slots to the digits of a number.
std::string Mask(const std::string& digits, const std::string& mask) {
  std::string out;
  std::size_t k = 0;
  for (char m : mask) {
    if (m == '9') {
      if (k >= digits.size()) return digits;
      out += digits[k++];
    } else {
      out += m;
    }
  }
  return k == digits.size() ? out : digits;
}

const char* kDadosEmpresa =
    "select E.CODIGOEMPRESA, E.NOMEEMPRESA, E.LOGOTIPOEMPRESA, A.CODIGOESTAB, A.INSCRFEDERAL, "
    "A.TIPOINSCR, A.ENDERECOESTAB, A.NUMENDERESTAB, A.SIGLAESTADO, M.NOMEMUNIC, T.DESCRTIPOLOGRAD "
    "from EMPRESA E join ESTAB A on A.CODIGOEMPRESA = E.CODIGOEMPRESA "
    "left join MUNICIPIO M on M.SIGLAESTADO = A.SIGLAESTADO and M.CODIGOMUNIC = A.CODIGOMUNIC "
    "left join TIPOLOGRADOURO T on T.CODIGOTIPOLOGRAD = A.CODIGOTIPOLOGRAD "
    "where E.CODIGOEMPRESA = :pCodigoEmpresa "
    "order by case when A.CODIGOESTAB = :pCodigoEstab then 0 else 1 end, A.CODIGOESTAB";

}  // namespace

std::string NomeTipoInscricao(int tipoInscr) {
  switch (tipoInscr) {
    case 1: return "CPF";
    case 2: return "CNPJ";
    case 3: return "CEI";
    default: return "";
  }
}

std::string FormatarInscricao(int tipoInscr, const std::string& numero) {
  std::string d = Digits(numero);
  switch (tipoInscr) {
    case 1: return d.size() == 11 ? Mask(d, "999.999.999-99") : numero;
    case 2: return d.size() == 14 ? Mask(d, "99.999.999/9999-99") : numero;
    case 3: return d.size() == 12 ? Mask(d, "99.999.99999/99") : numero;
    default: return numero;
  }
}

TnCabecalhoRelatorio::TnCabecalhoRelatorio(TnrwReport* report, bool logo, bool livroFolha, bool impressaoIndividual,
                                           bool frenteVerso, bool primeiraFolha, const Variant& /*sections*/,
                                           int /*section*/, int folha, int livro, const std::string& estab,
                                           const std::string& /*labels*/, bool porEstab)
    : NumeroLivro(livro),
      NumeroFolha(folha),
      FReport(report),
      FLogo(logo),
      FLivroFolha(livroFolha),
      FIndividual(impressaoIndividual),
      FFrenteVerso(frenteVerso),
      FPrimeiraFolha(primeiraFolha),
      FPorEstab(porEstab),
      FEstabFiltro(estab) {
  if (FReport) FReport->OnPageHeader = [this](TnrwReport*) { Preencher(); };
}

TnCabecalhoRelatorio::~TnCabecalhoRelatorio() {
  if (FReport) FReport->OnPageHeader = nullptr;
}

void TnCabecalhoRelatorio::SetCodigoEstab(const std::string& codigoEstab) {
  CodigoEstab = StrToIntDef(Trim(codigoEstab), 0);
}

void TnCabecalhoRelatorio::Executar(int codigoEmpresa) {
  CodigoEmpresa = codigoEmpresa;
  NomeEmpresa.clear();
  Inscricao.clear();
  Endereco.clear();
  Cidade.clear();
  SiglaEstado.clear();
  LogoBytes.clear();
  if (!nDMConexao::HasConnection() || codigoEmpresa == 0) return;
  auto ds = Nutildb::Query(kDadosEmpresa, VarArrayOf({codigoEmpresa, CodigoEstab > 0 ? CodigoEstab : 1}));
  if (ds->IsEmpty()) return;
  NomeEmpresa = Trim(ds->FieldByName("NOMEEMPRESA")->AsString());
  int tipo = ds->FieldByName("TIPOINSCR")->AsInteger();
  std::string numero = FormatarInscricao(tipo, Trim(ds->FieldByName("INSCRFEDERAL")->AsString()));
  std::string nome = NomeTipoInscricao(tipo);
  Inscricao = nome.empty() ? numero : nome + ": " + numero;
  std::string logr = Trim(ds->FieldByName("DESCRTIPOLOGRAD")->AsString());
  std::string rua = Trim(ds->FieldByName("ENDERECOESTAB")->AsString());
  std::string num = Trim(ds->FieldByName("NUMENDERESTAB")->AsString());
  Endereco = Trim((logr.empty() ? "" : logr + " ") + rua + (num.empty() ? "" : ", " + num));
  SiglaEstado = Trim(ds->FieldByName("SIGLAESTADO")->AsString());
  std::string munic = Trim(ds->FieldByName("NOMEMUNIC")->AsString());
  Cidade = munic.empty() ? SiglaEstado : munic + (SiglaEstado.empty() ? "" : " - " + SiglaEstado);
  if (FLogo) LogoBytes = ds->FieldByName("LOGOTIPOEMPRESA")->Value().BlobBytes();
}

void TnCabecalhoRelatorio::Preencher() {
  TnpqPowerParam* p = FReport->GetParams();
  p->SetValues("CabEmpresa", NomeEmpresa);
  p->SetValues("CabInscricao", Inscricao);
  p->SetValues("CabEndereco", Endereco);
  p->SetValues("CabCidade", Cidade);
  std::string titulo = p->GetValues("pTitulo");
  p->SetValues("CabTitulo", titulo.empty() ? FReport->Definition().Title : titulo);
  std::string di = p->GetValues("pDataInicial"), df = p->GetValues("pDataFinal");
  p->SetValues("CabPeriodo", !di.empty() && !df.empty() ? "Período: " + di + " a " + df : "");
  // The folio continues the book's numbering from its first folio; individual
  // printing numbers the pages of this print.
  int folha = FReport->PageNo();
  if (FLivroFolha && NumeroFolha > 0) folha = NumeroFolha + FReport->PageNo() - 1;
  p->SetValues("CabFolha", "Folha: " + FormatFloat("0000", folha));
  p->SetValues("CabLivro", FLivroFolha && NumeroLivro > 0 ? "Livro: " + FormatFloat("0000", NumeroLivro) : "");
  std::string emissao = nDMDBXDataModel::GetValue("gDataEmissao");
  p->SetValues("CabEmissao", "Emissão: " + (emissao.empty() ? DateToStr(Date()) : emissao));
  if (FLogo) {
    if (TnpqImage* img = FReport->ImageByName("ImgLogoEmpresa")) {
      if (LogoBytes.empty()) img->Clear();
      else img->SetImage(LogoBytes);
    }
  }
}

void TnCabecalhoRelatorio::ImpressaoCabecalho() {
  Preencher();
  FReport->RefreshLastInstance(1);
}

void TnCabecalhoRelatorio::ImprimeReconhecimento(const std::string& texto, int secAntes, int secTexto, int secData,
                                                 const std::string& dataFinal, bool imprimirData, bool /*grafico*/,
                                                 int /*secExtra*/, const std::string& memoName,
                                                 const std::string& dataName) {
  TnpqLabel* memo = FReport->LabelByName(memoName);
  int width = memo && memo->Width > 0 ? memo->Width : 700;
  FLinhasTermo = Trim(texto).empty() ? std::vector<std::string>{} : FReport->WrapText(Trim(texto), width);
  if (secTexto < 0 || FLinhasTermo.empty()) return;
  if (secAntes >= 0) FReport->RepPrintSection(secAntes);
  for (const std::string& linha : FLinhasTermo) {
    if (memo) {
      memo->Caption = linha;
      memo->Lines = {linha};
    }
    FReport->RepPrintSection(secTexto);
  }
  if (secData >= 0 && imprimirData) {
    TDateTime d;
    std::string data = dataFinal;
    if (TryStrToDateTime(Trim(dataFinal), d)) data = FormatDateTime("d \"de\" mmmm \"de\" yyyy", d);
    if (TnpqLabel* lbl = FReport->LabelByName(dataName))
      lbl->Caption = (Cidade.empty() ? "" : Cidade + ", ") + data;
    FReport->RepPrintSection(secData);
  }
}

}  // namespace nrw
