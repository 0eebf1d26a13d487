// Representation letter under ITG 1000: the letter the administration hands
// to its accountant with the financial statements. Its wording lives in the
// definition (sections 10 to 14 the first page, 15 the second); the module
// fills the establishment, accountant and year the wording shows, prints the
// letter once per establishment chosen, and closes it with the signatures
// of the administrators and legal representatives, three to a row (one
// signer in the middle column, two in the outer ones).
#include <memory>
#include <string>
#include <vector>

#include "frame/nrwBaseDllReg.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/intervalo.h"
#include "host/report/cabecalho.h"
#include "host/report/paramread.h"

using namespace nrw;

namespace {

// secCarta1 is the first of the sections 10 to 14 that are printed in a loop, so these must stay
// consecutive in the layout.
enum TSecao { secAssinaturas = 8, secCarta1 = 10, secCarta2 = 15 };

const char* const kLinhaAssinatura = "________________________________";

// One collected signature; the identity-document fields are kept but not printed.
struct TRecSocio {
  std::string Linha, NOMESOCIO, DESCRCARGO, INSCRFEDERAL, NUMERORG, SIGLAORGAOEMISSOR, SIGLAESTADORG;
};

// One signature column: its four layout variables.
struct TColunaSocio {
  std::string ParamLinha, ParamNOMESOCIO, ParamDESCRCARGO, ParamINSCRFEDERAL;
};

// The text stops at "where", so the caller must add a condition. The left join keeps a partner who
// has no issuing body for the identity document.
const char* const kSqlSocios =
    "select S.NOMESOCIO      , '%s' DESCRCARGO      , S.INSCRFEDERAL      , S.TIPOINSCR      , S.NUMERORG      , "
    "ORRG.SIGLAORGAOEMISSOR      , S.SIGLAESTADORG   from SOCIO S   LEFT JOIN ORGAOEMISSOR ORRG    ON "
    "ORRG.CODIGOORGAOEMISSOR = S.CODIGOORGAOEMISSORRG  where ";

std::string SqlSocios(const char* cargo, const std::string& condicao) {
  std::string sql = kSqlSocios;
  // The title is placed inside a quoted SQL literal, so it must be a fixed text without
  // apostrophes. Values that vary go through parameters in the condition instead.
  sql.replace(sql.find("%s"), 2, cargo);
  return sql + condicao;
}

}  // namespace

// For each establishment ImprimirInterno fills the variables, prints the letter's sections, opens
// the partners with AbrirSocios and prints their signatures. The partner queries and
// FUsaLinhaAssinatura are passed on through members, so they must be set before
// ImprimirAssinaturasSocios runs.
class TnRptLetterItg100 : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.1.22.0]"; }
  void ImprimirInterno() override;
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

private:
  void AbrirSocios(int empresa);
  void ImprimirAssinaturasSocios();
  // `n` and `socios` belong to the caller and carry an unfinished row from one query to the next.
  void AdicionarSocios(TnClientDataSet* cur, int& n, std::vector<TRecSocio>& socios);
  TRecSocio MontarRecSocio(TnClientDataSet* cur) const;
  // The registration of the row (INSCRFEDERAL) with the mask of its kind
  // (TIPOINSCR); `comTipo` puts "CPF: " or "CNPJ: " before it.
  static std::string Inscricao(TnClientDataSet* cur, bool comTipo);
  void ImprimirLinhaAssinaturas(const std::vector<TRecSocio>& socios);
  void PreencherColunaSocio(const TColunaSocio& c, const TRecSocio& s);
  void LimparColunaSocio(const TColunaSocio& c);

  bool FUsaLinhaAssinatura = false;
  // Each column lists its variables in the order of TColunaSocio: line, name, title, registration.
  // R1 to R3 are thus the three names from left to right, and R4 to R6 the titles under them.
  TColunaSocio FColuna1{"R13", "R1", "R4", "R7"}, FColuna2{"R14", "R2", "R5", "R8"}, FColuna3{"R15", "R3", "R6", "R9"};
  std::unique_ptr<TnClientDataSet> curContador, curEmpresa, curSocioADM, curSocioResp;
};

void TnRptLetterItg100::ImprimirInterno() {
  const std::string empresaParam = Trim(RepParam("pCodigoEmpresa"));
  // No company typed: no establishment to write for.
  if (empresaParam.empty()) return;
  // The municipality is an inner join on code and state, so an establishment without a matching
  // one gets no letter.
  curEmpresa.reset(Nutildb::ExecutarSQL(
      "select E.CODIGOEMPRESA, E.CODIGOESTAB, C.NOMEEMPRESA, E.INSCRFEDERAL, E.TIPOINSCR, M.NOMEMUNIC, M.SIGLAESTADO  from ESTAB E join "
      "empresa C on C.CODIGOEMPRESA = E.CODIGOEMPRESA  join MUNICIPIO M  on E.CODIGOMUNIC = M.CODIGOMUNIC    and "
      "E.SIGLAESTADO = M.SIGLAESTADO  where " +
          Nutilfiltro_u::FiltroIgual("E.CODIGOEMPRESA", empresaParam, false) +
          Nutilfiltro_u::FiltroIgual("E.CODIGOESTAB", RepParam("pCodigoEstab"), true) +
          " order by E.CODIGOEMPRESA, E.CODIGOESTAB",
      Variant(), true, false, -1, "", nullptr, true));
  const std::string contador = Trim(RepParam("pContadorResponsavel"));
  // Without a chosen accountant the query is not run and curContador stays null, which
  // `temContador` treats like a query without rows.
  if (!contador.empty())
    curContador.reset(Nutildb::ExecutarSQL(
        "select E.NOMECONT ,E.SIGLAESTADO ,M.NOMEMUNIC ,E.NUMEROREG CRC ,TL.DESCRTIPOLOGRAD AS LOGRADCONT ,E.ENDERECOCONT "
        ",E.NUMENDERCONT ,E.COMPLENDERCONT ,E.BAIRROENDERCONT ,E.CEPENDERCONT ,E.INSCRFEDERAL from CONTADOR E join "
        "municipio M on M.SIGLAESTADO = E.SIGLAESTADO and M.CODIGOMUNIC = E.CODIGOMUNIC LEFT join TipoLogradouro TL   on "
        "TL.CODIGOTIPOLOGRAD = E.CODIGOTIPOLOGRAD where " +
            Nutilfiltro_u::FiltroIgual("E.CODIGOCONT", contador, false),
        Variant(), true, false, -1, "", nullptr, true));
  // Releases the four queries on every way out, including the early return below and a refused
  // year.
  struct TLiberar {
    TnRptLetterItg100* S;
    ~TLiberar() {
      S->curContador.reset();
      S->curEmpresa.reset();
      S->curSocioADM.reset();
      S->curSocioResp.reset();
    }
  } liberar{this};
  if (curEmpresa->IsEmpty()) return;
  TnCabecalhoRelatorio cabecalho(Report, false, false, false, false, false, Variant(), -1, -1, -1, "", "", false);

  // "pAnoBase" may hold a year or a date.
  const std::string anoBase = Trim(RepParam("pAnoBase"));
  int ano = 0;
  TDateTime d = 0;
  // A whole number is taken as the year, and failing that a date gives its year: "2023" and
  // "31/12/2023" both give 2023. A text that is neither gives 0 and is refused below, while an
  // empty text also gives 0 but is accepted and prints a blank year.
  if (!TryStrToInt(anoBase, ano)) ano = TryStrToDateTime(anoBase, d) ? YearOf(d) : 0;
  // A typo is no year: the letter is not signed with the year blank.
  if (!anoBase.empty() && (ano < 1 || ano > 9999))
    RecusarParametro(Report->GetParams(), "pAnoBase", anoBase, "Informe o ano (aaaa) ou uma data (dd/mm/aaaa).");
  const bool temContador = curContador && !curContador->IsEmpty();
  // Gives an empty text when there is no accountant, so the letter still prints with those places
  // blank.
  auto contadorCampo = [&](const char* n) { return temContador ? curContador->FieldByName(n)->AsString() : std::string(); };
  TField* fEmpresa = curEmpresa->FieldByName("CODIGOEMPRESA");
  for (curEmpresa->First(); !curEmpresa->Eof(); curEmpresa->Next()) {
    const int empresa = fEmpresa->AsInteger();
    const Variant usa = nDMSQLDataSet::PegarValorCampo("CFGEMPRESAGEM", "USALINHAASSINATURA",
                                                       "codigoempresa = :pCodigoEmpresa", Variant(empresa));
    // A null setting counts as off. It is read again for each establishment's company, since
    // companies may differ, and MontarRecSocio uses it later.
    FUsaLinhaAssinatura = !usa.IsNull() && usa.AsInteger() == 1;
    RepParam("pLocal", curEmpresa->FieldByName("NOMEMUNIC")->AsString() + ", " +
                           curEmpresa->FieldByName("SIGLAESTADO")->AsString());
    RepParam("pNomeCont", contadorCampo("NOMECONT"));
    RepParam("pSiglaEstado", contadorCampo("SIGLAESTADO"));
    RepParam("pCidade", contadorCampo("NOMEMUNIC"));
    RepParam("pCRC", contadorCampo("CRC"));
    RepParam("pCep", contadorCampo("CEPENDERCONT"));
    RepParam("pAno", ano > 0 ? FormatFloat("0000", ano) : "");
    // Number, complement and district bring their own separators and are added only when filled.
    // For example, "Rua", "das Flores", "120", "sala 3" and "Centro" give "Rua das Flores, 120
    // sala 3, Bairro Centro".
    std::string endereco = contadorCampo("LOGRADCONT") + " " + contadorCampo("ENDERECOCONT");
    if (!contadorCampo("NUMENDERCONT").empty()) endereco += ", " + contadorCampo("NUMENDERCONT");
    if (!contadorCampo("COMPLENDERCONT").empty()) endereco += " " + contadorCampo("COMPLENDERCONT");
    if (!contadorCampo("BAIRROENDERCONT").empty()) endereco += ", Bairro " + contadorCampo("BAIRROENDERCONT");
    // Without an accountant the pieces above would still leave a single blank, so the text is
    // replaced by an empty one.
    RepParam("pEndereco", temContador ? endereco : "");
    RepParam("pNomeEmpresa", curEmpresa->FieldByName("NOMEEMPRESA")->AsString());
    RepParam("pInscrFederal", Inscricao(curEmpresa.get(), false));
    // The variables must be filled by now, because the sections take their values as they are
    // printed.
    for (int s = secCarta1; s <= 14; ++s) RepPrintSection(s);
    RepEndOfPage(true);
    RepPrintSection(secCarta2);
    AbrirSocios(empresa);
    ImprimirAssinaturasSocios();
    RepEndOfPage(true);
  }
}

void TnRptLetterItg100::AbrirSocios(int empresa) {
  // Both queries are emptied first, because a null one tells ImprimirAssinaturasSocios that the
  // group does not sign.
  curSocioADM.reset();
  curSocioResp.reset();
  const std::string adm = Trim(RepParam("pSocioAdministrador"));
  // A chosen administrator signs alone: the method returns before opening the legal
  // representatives. StrToInt raises an exception if the code is not a number. The two values
  // follow the order of the parameters in the condition, partner first and company second.
  if (!adm.empty()) {
    curSocioADM.reset(Nutildb::ExecutarSQL(
        SqlSocios("Administrador da Empresa",
                  "S.CODIGOSOCIO = :pCodigoSocioAdm    and S.CODIGOEMPRESA = :pCodigoEmpresa  order by S.CODIGOSOCIO"),
        VarArrayOf({Variant(StrToInt(adm)), Variant(empresa)}), true, false, -1, "", nullptr, true));
    return;
  }
  curSocioADM.reset(Nutildb::ExecutarSQL(
      SqlSocios("Administrador da Empresa",
                "S.TIPOSOCIO = '2'    and S.CODIGOEMPRESA = :pCodigoEmpresa  order by S.CODIGOSOCIO"),
      Variant(empresa), true, false, -1, "", nullptr, true));
  // Without a chosen administrator no partner is left out by code.
  curSocioResp.reset(Nutildb::ExecutarSQL(
      SqlSocios("Representante Legal",
                "S.RESPLEGAL  = '1'    and S.CODIGOEMPRESA = :pCodigoEmpresa    and S.TIPOSOCIO <> '2'  order by "
                "S.CODIGOSOCIO"),
      Variant(empresa), true, false, -1, "", nullptr, true));
}

// The two groups share the rows: two administrators and two representatives give a first row of
// three signatures and a second with the last representative in the middle column. The call at the
// end prints the row left incomplete, if there is one.
void TnRptLetterItg100::ImprimirAssinaturasSocios() {
  std::vector<TRecSocio> socios;
  int n = 0;
  if (curSocioADM) AdicionarSocios(curSocioADM.get(), n, socios);
  if (curSocioResp) AdicionarSocios(curSocioResp.get(), n, socios);
  if (!socios.empty()) ImprimirLinhaAssinaturas(socios);
}

void TnRptLetterItg100::AdicionarSocios(TnClientDataSet* cur, int& n, std::vector<TRecSocio>& socios) {
  for (cur->First(); !cur->Eof(); cur->Next()) {
    ++n;
    socios.push_back(MontarRecSocio(cur));
    // A full row is printed at once. Count and list are cleared together, since `n` must match the
    // number of signatures waiting.
    if (n == 3) {
      ImprimirLinhaAssinaturas(socios);
      n = 0;
      socios.clear();
    }
  }
}

TRecSocio TnRptLetterItg100::MontarRecSocio(TnClientDataSet* cur) const {
  TRecSocio r;
  auto campo = [&](const char* n) { return cur->FieldByName(n)->AsString(); };
  // Without the setting the line's variable is left empty and the name stands without a rule above
  // it.
  r.Linha = FUsaLinhaAssinatura ? kLinhaAssinatura : "";
  r.NOMESOCIO = campo("NOMESOCIO");
  r.DESCRCARGO = campo("DESCRCARGO");
  r.INSCRFEDERAL = Inscricao(cur, true);
  r.NUMERORG = campo("NUMERORG");
  r.SIGLAORGAOEMISSOR = campo("SIGLAORGAOEMISSOR");
  r.SIGLAESTADORG = campo("SIGLAESTADORG");
  return r;
}

std::string TnRptLetterItg100::Inscricao(TnClientDataSet* cur, bool comTipo) {
  TField* tipo = cur->FieldByName("TIPOINSCR");
  // A null kind becomes 0, which has no name in the letter.
  const int t = tipo->IsNull() ? 0 : tipo->AsInteger();
  const std::string numero = FormatarInscricao(t, Trim(cur->FieldByName("INSCRFEDERAL")->AsString()));
  if (!comTipo) return numero;
  // A kind the letter does not name (CEI) keeps the number alone after the colon.
  return (t == 1 || t == 2 ? NomeTipoInscricao(t) : std::string()) + ": " + numero;
}

void TnRptLetterItg100::ImprimirLinhaAssinaturas(const std::vector<TRecSocio>& socios) {
  // The variables keep their values between rows, so they are blanked first; otherwise a last row
  // with one signer would repeat the outer names of the row before.
  for (const TColunaSocio* c : {&FColuna1, &FColuna2, &FColuna3}) LimparColunaSocio(*c);
  if (socios.size() >= 3) {
    PreencherColunaSocio(FColuna1, socios[0]);
    PreencherColunaSocio(FColuna2, socios[1]);
    PreencherColunaSocio(FColuna3, socios[2]);
  } else if (socios.size() == 2) {
    PreencherColunaSocio(FColuna1, socios[0]);
    PreencherColunaSocio(FColuna3, socios[1]);
  } else if (socios.size() == 1) {
    PreencherColunaSocio(FColuna2, socios[0]);
  }
  RepPrintSection(secAssinaturas);
}

void TnRptLetterItg100::PreencherColunaSocio(const TColunaSocio& c, const TRecSocio& s) {
  RepParam(c.ParamLinha, s.Linha);
  RepParam(c.ParamNOMESOCIO, s.NOMESOCIO);
  RepParam(c.ParamDESCRCARGO, s.DESCRCARGO);
  RepParam(c.ParamINSCRFEDERAL, s.INSCRFEDERAL);
}

void TnRptLetterItg100::LimparColunaSocio(const TColunaSocio& c) {
  for (const std::string* v : {&c.ParamLinha, &c.ParamNOMESOCIO, &c.ParamDESCRCARGO, &c.ParamINSCRFEDERAL}) RepParam(*v, "");
}

NRW_MAIN_BLOCK(TnRptLetterItg100)
