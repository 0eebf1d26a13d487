#include "host/report/cabecalho.h"

#include <algorithm>
#include <cctype>

#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/report/nrwutilapp.h"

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

// The company with the wanted branch, else its branch of the lowest code (the
// head office); a company without branches still gives its name. One row,
// found through the key: the company's other branches are not read.
const char* kDadosEmpresa =
    "select E.CODIGOEMPRESA, E.NOMEEMPRESA, E.LOGOTIPOEMPRESA, A.CODIGOESTAB, A.NOMEESTAB, A.APELIDOESTAB, "
    "A.INSCRFEDERAL, A.TIPOINSCR, A.ENDERECOESTAB, A.NUMENDERESTAB, A.SIGLAESTADO, M.NOMEMUNIC, T.DESCRTIPOLOGRAD "
    "from EMPRESA E left join ESTAB A on A.CODIGOEMPRESA = E.CODIGOEMPRESA and A.CODIGOESTAB = coalesce("
    "(select X.CODIGOESTAB from ESTAB X where X.CODIGOEMPRESA = :pCodigoEmpresa and X.CODIGOESTAB = :pCodigoEstab), "
    "(select min(X.CODIGOESTAB) from ESTAB X where X.CODIGOEMPRESA = :pCodigoEmpresa)) "
    "left join MUNICIPIO M on M.SIGLAESTADO = A.SIGLAESTADO and M.CODIGOMUNIC = A.CODIGOMUNIC "
    "left join TIPOLOGRADOURO T on T.CODIGOTIPOLOGRAD = A.CODIGOTIPOLOGRAD "
    "where E.CODIGOEMPRESA = :pCodigoEmpresa";

// A label whose template shows one of these texts of the company's register
// wraps in its box (see QuebrarTextosDoCadastro).
bool MostraTextoDoCadastro(const std::string& caption) {
  static const char* const kVariaveis[] = {"[CABEMPRESA]", "[CABENDERECO]", "[CABCIDADE]", "[CABESTAB]"};
  const std::string c = UpperCase(caption);
  return std::any_of(std::begin(kVariaveis), std::end(kVariaveis),
                     [&](const char* v) { return c.find(v) != std::string::npos; });
}

std::vector<int> ListaSecoes(const Variant& v) {
  std::vector<int> out;
  if (v.IsNull()) return out;
  if (v.IsArray()) {
    for (const Variant& e : v.Array()) out.push_back(e.IsNull() ? 0 : e.AsInteger());
  } else {
    out.push_back(v.AsInteger());
  }
  return out;
}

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
                                           bool frenteVerso, bool primeiraFolha, const Variant& sections,
                                           int section, int folha, int livro, const std::string& estab,
                                           const std::string& labels, bool porEstab)
    : NumeroLivro(livro),
      NumeroFolha(folha),
      FReport(report),
      FLogo(logo),
      FLivroFolha(livroFolha),
      FIndividual(impressaoIndividual),
      FFrenteVerso(frenteVerso),
      FPrimeiraFolha(primeiraFolha),
      FPorEstab(porEstab),
      FSecoes(ListaSecoes(sections)),
      FSecaoExtra(section),
      FLivroAtual(livro) {
  for (const std::string& l : Nutil::StrToStrArray(labels, ";"))
    if (!Trim(l).empty()) FEtiquetas.push_back(Trim(l));
  SetCodigoEstab(estab);
  if (FReport) QuebrarTextosDoCadastro(FReport);
  if (FReport)
    FReport->OnPageHeader = [this](TnrwReport*) {
      NovaPagina();
      Preencher();
    };
}

void QuebrarTextosDoCadastro(TnrwReport* report) {
  for (int i = 0; i < report->GetObjectCount(); ++i)
    if (auto* l = dynamic_cast<TnpqLabel*>(report->GetObjects(i)))
      if (MostraTextoDoCadastro(l->Caption)) l->WordWrap = true;
}

TnCabecalhoRelatorio::~TnCabecalhoRelatorio() {
  if (FReport) FReport->OnPageHeader = nullptr;
}

void TnCabecalhoRelatorio::SetCodigoEstab(const std::string& codigoEstab) {
  int v = 0;
  CodigoEstab = TryStrToInt(Trim(codigoEstab), v) && v > 0 ? v : 0;
}

void TnCabecalhoRelatorio::SetSections(const Variant& sections) { FSecoes = ListaSecoes(sections); }

int TnCabecalhoRelatorio::SecaoCabecalho() const {
  if (FSecoes.empty()) return 0;
  std::size_t i = (FLivroFolha ? 2 : 0) + (FFrenteVerso ? 1 : 0);
  int s = FSecoes[std::min(i, FSecoes.size() - 1)];
  return s > 0 ? s : 0;
}

std::string TnCabecalhoRelatorio::MensagemFolhaDemais() {
  return "A numeração de folhas passou de " + FormatFloat("#,##0", kMaiorFolha) +
         ": informe uma folha inicial menor (\"pNumeroFolha\").";
}

void TnCabecalhoRelatorio::ContinuarFolhas(const TnCabecalhoRelatorio& outro) {
  // Nothing to follow before the other began a page.
  if (outro.FFolhaAtual <= 0) return;
  // The pages of the folio already printed: its front, and its back when
  // that was printed too (the next page then opens the next folio).
  FFolhaAtual = outro.FFolhaAtual;
  FVerso = FFrenteVerso && outro.FVerso;
  FFolhaInicial = outro.FFolhaAtual;
  FPaginaLivro = FVerso ? 2 : 1;
  FNovoLivro = false;
}

void TnCabecalhoRelatorio::SetLivroAtual(int livro) {
  FLivroAtual = livro;
  NumeroLivro = livro;
}

void TnCabecalhoRelatorio::Executar(int codigoEmpresa) {
  const int estab = CodigoEstab > 0 ? CodigoEstab : 1;
  // A new book begins with another company (individual printing) or another
  // branch (per-branch printing) at the next page.
  if ((FIndividual || FPorEstab) && codigoEmpresa != FEmpresaLivro) FNovoLivro = true;
  if (FPorEstab && estab != FEstabLivro) FNovoLivro = true;
  if (FCarregado && codigoEmpresa == FEmpresaCarregada && estab == FEstabCarregado) return;

  CodigoEmpresa = codigoEmpresa;
  NomeEmpresa.clear();
  NomeEstab.clear();
  Inscricao.clear();
  Endereco.clear();
  Cidade.clear();
  SiglaEstado.clear();
  LogoBytes.clear();
  FCarregado = false;
  if (!nDMConexao::HasConnection() || codigoEmpresa == 0) return;
  auto ds = Nutildb::Query(kDadosEmpresa, VarArrayOf({codigoEmpresa, estab}));
  FCarregado = true;
  FEmpresaCarregada = codigoEmpresa;
  FEstabCarregado = estab;
  if (ds->IsEmpty()) return;
  NomeEmpresa = Trim(ds->FieldByName("NOMEEMPRESA")->AsString());
  if (FLogo) LogoBytes = ds->FieldByName("LOGOTIPOEMPRESA")->Value().BlobBytes();
  if (ds->FieldByName("CODIGOESTAB")->IsNull()) return;
  int codigo = ds->FieldByName("CODIGOESTAB")->AsInteger();
  std::string nome = Trim(ds->FieldByName("NOMEESTAB")->AsString());
  if (nome.empty()) nome = Trim(ds->FieldByName("APELIDOESTAB")->AsString());
  if (FPorEstab || codigo > 1)
    NomeEstab = "Estabelecimento: " + FormatFloat("0000", codigo) + (nome.empty() ? "" : " - " + nome);
  int tipo = ds->FieldByName("TIPOINSCR")->AsInteger();
  std::string numero = FormatarInscricao(tipo, Trim(ds->FieldByName("INSCRFEDERAL")->AsString()));
  std::string tipoNome = NomeTipoInscricao(tipo);
  Inscricao = tipoNome.empty() ? numero : tipoNome + ": " + numero;
  std::string logr = Trim(ds->FieldByName("DESCRTIPOLOGRAD")->AsString());
  std::string rua = Trim(ds->FieldByName("ENDERECOESTAB")->AsString());
  std::string num = Trim(ds->FieldByName("NUMENDERESTAB")->AsString());
  Endereco = Trim((logr.empty() ? "" : logr + " ") + rua + (num.empty() ? "" : ", " + num));
  SiglaEstado = Trim(ds->FieldByName("SIGLAESTADO")->AsString());
  std::string munic = Trim(ds->FieldByName("NOMEMUNIC")->AsString());
  Cidade = munic.empty() ? SiglaEstado : munic + (SiglaEstado.empty() ? "" : " - " + SiglaEstado);
}

// A page begins: counts it in the current book and settles its folio texts.
void TnCabecalhoRelatorio::NovaPagina() {
  // Individual printing numbers each book's folios from 1: without book and
  // folio the folio is the page number, so the first page of another company
  // (or, printing per branch, of another branch) is numbered 1 again; the
  // first book's pages keep the report's numbering.
  bool reiniciaPagina = false;
  if (FNovoLivro) {
    reiniciaPagina = FIndividual && FLivroIniciado;
    FLivroIniciado = true;
    FNovoLivro = false;
    FEmpresaLivro = CodigoEmpresa;
    FEstabLivro = CodigoEstab > 0 ? CodigoEstab : 1;
    FFolhaInicial = NumeroFolha > 0 ? NumeroFolha : 1;
    FLivroAtual = NumeroLivro;
    FPaginaLivro = 1;
  } else {
    if (FPaginaLivro >= kMaiorFolha) throw Exception(MensagemFolhaDemais());
    ++FPaginaLivro;
  }
  const std::string prefixo = "Folha: ";
  if (FLivroFolha) {
    const int passo = FFrenteVerso ? (FPaginaLivro - 1) / 2 : FPaginaLivro - 1;
    // The folio is counted in 64 bits and refused past the largest folio, so
    // a first folio near the top of the integers cannot wrap around.
    const int64_t folha = int64_t(FFolhaInicial) + passo;
    if (folha > kMaiorFolha) throw Exception(MensagemFolhaDemais());
    FFolhaAtual = int(folha);
    FVerso = FFrenteVerso && FPaginaLivro % 2 == 0;
    const bool mostra = FPrimeiraFolha || FPaginaLivro > 1;
    FTextoFolha = mostra ? prefixo + FormatFloat("0000", FFolhaAtual) + (FVerso ? " - Verso" : "") : "";
    FTextoLivro = FLivroAtual > 0 ? "Livro: " + FormatFloat("0000", FLivroAtual) : "";
    FReport->SetUltimaPagina(FFolhaAtual);
  } else {
    if (reiniciaPagina) FReport->RenumerarPagina(1);
    FFolhaAtual = FReport->PageNo();
    FVerso = false;
    FTextoFolha = prefixo + FormatFloat("0000", FFolhaAtual);
    FTextoLivro.clear();
  }
}

// The folio and book texts the header section and the extra section of the
// page show (each when it is in the definition and visible): a visible label
// of either whose template names them, or a label of the label list.
TnCabecalhoRelatorio::TNasSecoes TnCabecalhoRelatorio::MostradoNasSecoes() const {
  TNasSecoes out;
  const int secoes[] = {SecaoCabecalho(), FSecaoExtra};
  auto impressa = [&](int n) {
    if (n < 1) return false;
    const TnpqSection* s = FReport->GetSections(n);
    return s && s->Visible;
  };
  if (!impressa(secoes[0]) && !impressa(secoes[1])) return out;
  for (int i = 0; i < FReport->GetObjectCount(); ++i) {
    const auto* l = dynamic_cast<const TnpqLabel*>(FReport->GetObjects(i));
    if (!l || !l->Visible || (l->Section != secoes[0] && l->Section != secoes[1]) || !impressa(l->Section)) continue;
    const std::string c = UpperCase(l->Caption);
    const bool lista = std::find(FEtiquetas.begin(), FEtiquetas.end(), l->Name) != FEtiquetas.end();
    const bool ambos = lista || c.find("[CABLIVROFOLHA]") != std::string::npos;
    out.Folha = out.Folha || ambos || c.find("[CABFOLHA]") != std::string::npos;
    out.Livro = out.Livro || ambos || c.find("[CABLIVRO]") != std::string::npos;
  }
  return out;
}

void TnCabecalhoRelatorio::Preencher(TNasSecoes paraSecao1) {
  TnpqPowerParam* p = FReport->GetParams();
  p->SetValues("CabEmpresa", NomeEmpresa);
  p->SetValues("CabInscricao", Inscricao);
  p->SetValues("CabEndereco", Endereco);
  p->SetValues("CabCidade", Cidade);
  p->SetValues("CabEstab", NomeEstab);
  // The definition's title: reports name their own title variables, and
  // several use "pTitulo" for a column heading.
  p->SetValues("CabTitulo", FReport->Definition().Title);
  std::string di = p->GetValues("pDataInicial"), df = p->GetValues("pDataFinal");
  p->SetValues("CabPeriodo", !di.empty() && !df.empty() ? "Período: " + di + " a " + df : "");
  const std::string folha = paraSecao1.Folha ? std::string() : FTextoFolha;
  const std::string livro = paraSecao1.Livro ? std::string() : FTextoLivro;
  p->SetValues("CabFolha", folha);
  p->SetValues("CabLivro", livro);
  std::string livroFolha = livro.empty() ? folha : folha.empty() ? livro : livro + " - " + folha;
  p->SetValues("CabLivroFolha", livroFolha);
  for (const std::string& nome : FEtiquetas)
    if (TnpqLabel* l = FReport->LabelByName(nome)) l->Caption = livroFolha;
  std::string emissao = nDMDBXDataModel::GetValue("gDataEmissao");
  p->SetValues("CabEmissao", "Emissão: " + (emissao.empty() ? DateToStr(Date()) : emissao));
  if (FLogo) {
    if (TnpqImage* img = FReport->ImageByName("ImgLogoEmpresa")) {
      if (LogoBytes.empty()) img->Clear();
      else img->SetImage(LogoBytes);
    }
  }
}

void TnCabecalhoRelatorio::ImprimirSecoesCabecalho() {
  const int pagina = FReport->PageCount();
  if (pagina == 0 || pagina == FPaginaSecoes) return;
  FPaginaSecoes = pagina;
  if (int s = SecaoCabecalho()) FReport->RepPrintSection(s);
  if (FSecaoExtra > 0) FReport->RepPrintSection(FSecaoExtra);
}

void TnCabecalhoRelatorio::ImpressaoCabecalho() {
  // The page header just printed takes the texts again, less the folio and
  // book its header sections show; those, and what prints after them on
  // the page, take every text.
  const TNasSecoes nasSecoes = MostradoNasSecoes();
  Preencher(nasSecoes);
  FReport->RefreshLastInstance(1);
  if (nasSecoes.Folha || nasSecoes.Livro) Preencher();
  ImprimirSecoesCabecalho();
}

int TnCabecalhoRelatorio::AlturaSecao(int n) { return Nrwutilapp::AlturaSecao(FReport, n); }

void TnCabecalhoRelatorio::ImprimeReconhecimento(const std::string& texto, int secAntes, int secTexto, int secData,
                                                 const std::string& dataFinal, bool imprimirData, bool grafico,
                                                 int secFechamento, const std::string& memoName,
                                                 const std::string& dataName) {
  TnpqLabel* memo = memoName.empty() ? nullptr : FReport->LabelByName(memoName);
  // The text is broken at the memo's width in its font; without a memo (or
  // with one of no width) at a line of the page's usual width.
  const int width = 700;
  const std::string t = Trim(texto);
  if (t.empty()) FLinhasTermo.clear();
  else if (memo && memo->Width > 0) {
    std::vector<std::string> linhas{t};
    FReport->WrapText(linhas, memo);
    FLinhasTermo = std::move(linhas);
  } else {
    FLinhasTermo = FReport->WrapText(t, width);
  }
  if ((secAntes < 1 && secTexto < 1 && secData < 1) || FLinhasTermo.empty()) return;

  const bool comData = imprimirData && secData > 0;
  // Keep the block on one page (a block taller than a page is printed from
  // the top of a page and flows on).
  Nrwutilapp::ManterBlocoNaPagina(FReport,
                                  AlturaSecao(secAntes) * 4 + AlturaSecao(secTexto) * QtdLinhasTermo() +
                                      (comData ? AlturaSecao(secData) : 0),
                                  secFechamento);

  // The graphic layout prints the block without stripes.
  struct TCores {
    TnrwReport* R;
    std::vector<std::pair<TnpqSection*, uint32_t>> Salvas;
    void Branco(int n) {
      if (TnpqSection* s = n > 0 ? R->GetSections(n) : nullptr) {
        Salvas.emplace_back(s, s->BackColor);
        s->BackColor = 0xFFFFFF;
      }
    }
    ~TCores() {
      for (auto it = Salvas.rbegin(); it != Salvas.rend(); ++it) it->first->BackColor = it->second;
    }
  } cores{FReport, {}};
  if (grafico)
    for (int n : {secAntes, secTexto, secData}) cores.Branco(n);

  auto espaco = [&] {
    if (secAntes > 0) FReport->RepPrintSection(secAntes);
  };
  const std::string captionMemo = memo ? memo->Caption : std::string();
  espaco();
  espaco();
  if (secTexto > 0) {
    for (const std::string& linha : FLinhasTermo) {
      if (memo) memo->Lines = {linha};
      FReport->RepPrintSection(secTexto);
    }
  }
  if (memo) {
    memo->Lines.clear();
    memo->Caption = captionMemo;
  }
  espaco();
  if (comData) {
    TDateTime d;
    std::string data = Trim(dataFinal);
    if (TryStrToDateTime(data, d)) data = FormatDateTime("d \"de\" mmmm \"de\" yyyy", d);
    if (TnpqLabel* lbl = dataName.empty() ? nullptr : FReport->LabelByName(dataName))
      lbl->Caption = (Cidade.empty() ? "" : Cidade + ", ") + data;
    FReport->RepPrintSection(secData);
  }
  espaco();
}

}  // namespace nrw
