/*
 * Gathers the people who sign for a company and prints them in rows through the report's layout
 * variables. Assinantes queries SOCIO and then the accountant, returning finished texts, while
 * ImprimirAssinaturas calls it, reserves page space and prints one section per row. Missing or
 * invalid signers become sentences in FMsg instead of exceptions, so Msg must be read after the
 * call it belongs to. The accountant is kept between calls, but partners are read again for each
 * company.
 */
#include "host/books/assinaturas.h"

#include <cctype>

#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/report/cabecalho.h"
#include "host/report/nrwutilapp.h"

namespace nrw {

namespace {

const char* const kLinha = "________________________________";

// Keeps just the digits, so "123.456.789-09" counts as 11. The cast matters because isdigit is
// undefined for negative char values, which accented bytes can be.
std::string Digitos(const std::string& s) {
  std::string d;
  for (char c : s)
    if (std::isdigit(static_cast<unsigned char>(c))) d += c;
  return d;
}

// "CPF: ..." or "CNPJ: ..." by the kind, or by the number of digits when the
// kind is unknown; the number as stored when it is neither.
std::string Registro(int tipo, const std::string& numero) {
  const std::string n = Trim(numero);
  if (n.empty()) return "";
  if (tipo != 1 && tipo != 2 && tipo != 3) {
    const std::size_t d = Digitos(n).size();
    // A stored "12.345.678/0001-95" has 14 digits and becomes kind 2; any length other than 11 or
    // 14 gives 0.
    tipo = d == 11 ? 1 : d == 14 ? 2 : 0;
  }
  const std::string nome = NomeTipoInscricao(tipo);
  return nome.empty() ? n : nome + ": " + FormatarInscricao(tipo, n);
}

std::string Juntar(const std::vector<std::string>& partes) {
  std::string out;
  for (const std::string& p : partes) out += (out.empty() ? "" : " ") + p;
  return out;
}

}  // namespace

// The record is copied, so later changes to the caller's record have no effect here. Report is a
// plain pointer and must outlive the printing.
TnControleAssinaturas::TnControleAssinaturas(const Nassinaturaconfiguracao_u::TRecParams& params)
    : FParams(params) {}

TnControleAssinaturas::~TnControleAssinaturas() = default;

// The code is checked on every call, so each company's message repeats the problem, while the
// database is read at most once.
const TnControleAssinaturas::TContador& TnControleAssinaturas::Contador(std::vector<std::string>& problemas) {
  const std::string codigo = Trim(FParams.CodigoContador);
  int c = 0;
  if (codigo.empty()) {
    problemas.push_back("Contador não informado.");
  } else if (!TryStrToInt(codigo, c) || c <= 0) {
    problemas.push_back("Código do contador inválido: '" + codigo + "'.");
  } else {
    // The result is kept even when no row was found, so a missing accountant is not queried again.
    if (!FContador) {
      TContador ct;
      auto ds = Nutildb::Query("select NOMECONT, NUMEROREG, INSCRFEDERAL from CONTADOR where CODIGOCONT = :pCodigoCont",
                               Variant(c));
      if (!ds->IsEmpty()) {
        ct.Encontrado = true;
        ct.Nome = Trim(ds->FieldByName("NOMECONT")->AsString());
        ct.Crc = Trim(ds->FieldByName("NUMEROREG")->AsString());
        // The query reads no registration kind; passing 0 lets the number of digits decide.
        ct.Inscricao = Registro(0, ds->FieldByName("INSCRFEDERAL")->AsString());
      }
      FContador = ct;
    }
    if (!FContador->Encontrado) problemas.push_back("Contador " + FormatFloat("0000", c) + " não cadastrado.");
  }
  // With an empty or invalid code FContador stays unset. The static gives the returned reference
  // something lasting to point to, with Encontrado false.
  static const TContador kNenhum;
  return FContador ? *FContador : kNenhum;
}

std::vector<TAssinante> TnControleAssinaturas::Assinantes(int codigoEmpresa) {
  std::vector<TAssinante> out;
  std::vector<std::string> problemas;
  // Cleared before the early return, so a message from the previous company cannot survive a call
  // that has nobody to sign.
  FMsg.clear();
  const bool comSocio = FParams.OpcaoSocio == 1 || FParams.OpcaoSocio == 2;
  if (!comSocio && !FParams.ImprimirContador) return out;

  // The company's choice of printed signature lines (no configuration: lines).
  Variant usaLinha = nDMSQLDataSet::PegarValorCampo("CFGEMPRESAGEM", "USALINHAASSINATURA",
                                                    "CODIGOEMPRESA = :pCodigoEmpresa", Variant(codigoEmpresa));
  const bool linha = usaLinha.IsNull() || usaLinha.AsInteger() != 0;
  // The digital kind is tested first, so its text appears even when the company has signature
  // lines switched off.
  auto linhaDe = [&](int tipoAssinatura) -> std::string {
    if (tipoAssinatura == 2) return "Assinado digitalmente";
    return linha ? kLinha : "";
  };

  if (comSocio) {
    std::string sql =
        "select CODIGOSOCIO, NOMESOCIO, TIPOINSCR, INSCRFEDERAL, TIPOSOCIO, RESPLEGAL from SOCIO "
        "where CODIGOEMPRESA = :pCodigoEmpresa";
    // Values go in the order in which the markers first appear in the SQL; pData occurs twice but
    // is supplied once. A new condition must append its value in the same order.
    VariantArray valores{codigoEmpresa};
    const std::string codigoSocio = Trim(FParams.CodigoSocio);
    bool valido = true;
    // A partner named by code is taken without the date or role filters. Option 2 without a code
    // falls to the else branch, where only the date filter can apply.
    if (FParams.OpcaoSocio == 2 && !codigoSocio.empty()) {
      int s = 0;
      if (!TryStrToInt(codigoSocio, s)) {
        problemas.push_back("Código do sócio inválido: '" + codigoSocio + "'.");
        // The query is skipped, so a bad code yields this one message and not also "não
        // cadastrado".
        valido = false;
      }
      sql += " and CODIGOSOCIO = :pCodigoSocio";
      valores.push_back(s);
    } else {
      if (FParams.OpcaoSocio == 1) sql += " and (TIPOSOCIO = '2' or RESPLEGAL = '1')";
      if (FParams.DataAssinatura != 0) {
        sql += " and (DATAINICIOSOCIO is null or DATAINICIOSOCIO <= :pData)"
               " and (DATAFIMSOCIO is null or DATAFIMSOCIO >= :pData)";
        valores.push_back(Variant::Date(DateOf(FParams.DataAssinatura)));
      }
    }
    // Administrators sort first: codes 1 (partner) and 5 (administrator) come out as 5, 1. With
    // MaxSocios set, the order also decides who is cut.
    sql += " order by case when TIPOSOCIO = '2' then 0 else 1 end, CODIGOSOCIO";
    if (valido) {
      auto ds = Nutildb::Query(sql, VarArrayOf(valores));
      TField* nome = ds->FieldByName("NOMESOCIO");
      TField* tipoInscr = ds->FieldByName("TIPOINSCR");
      TField* inscr = ds->FieldByName("INSCRFEDERAL");
      TField* tipoSocio = ds->FieldByName("TIPOSOCIO");
      TField* resp = ds->FieldByName("RESPLEGAL");
      int n = 0;
      for (ds->First(); !ds->Eof(); ds->Next()) {
        // The test precedes the count: with a limit of 2 the third row ends the loop. The
        // accountant, added later, is outside this limit.
        if (FParams.MaxSocios > 0 && n >= FParams.MaxSocios) break;
        ++n;
        TAssinante a;
        a.Linha = linhaDe(FParams.TipoAssinaturaSocio);
        a.Nome = Trim(nome->AsString());
        if (ImprimirCargo) {
          // The administrator role wins when a partner is also the legal representative.
          if (Trim(tipoSocio->AsString()) == "2") a.Cargo = "Sócio Administrador";
          else if (Trim(resp->AsString()) == "1") a.Cargo = "Sócio - Representante Legal";
          else a.Cargo = "Sócio";
        }
        if (FParams.ImprimirRegistro) a.Inscricao = Registro(tipoInscr->IsNull() ? 0 : tipoInscr->AsInteger(), inscr->AsString());
        out.push_back(std::move(a));
      }
      if (n == 0) {
        if (FParams.OpcaoSocio == 2 && !codigoSocio.empty())
          problemas.push_back("Sócio " + FormatFloat("0000", StrToIntDef(codigoSocio, 0)) + " não cadastrado.");
        else if (FParams.DataAssinatura != 0)
          problemas.push_back("Nenhum sócio em exercício em " + DateToStr(FParams.DataAssinatura) + " para assinar.");
        else
          problemas.push_back("Nenhum sócio cadastrado para assinar.");
      }
    }
  }

  if (FParams.ImprimirContador) {
    const TContador& c = Contador(problemas);
    if (c.Encontrado) {
      TAssinante a;
      a.Linha = linhaDe(FParams.TipoAssinaturaContador);
      a.Nome = c.Nome;
      // The CRC shares the role's line. With roles off it still prints alone as "CRC: ...",
      // provided registrations are wanted and it is not empty.
      if (ImprimirCargo)
        a.Cargo = FParams.ImprimirRegistro && !c.Crc.empty() ? "Contador - CRC: " + c.Crc : "Contador";
      else if (FParams.ImprimirRegistro && !c.Crc.empty())
        a.Cargo = "CRC: " + c.Crc;
      if (FParams.ImprimirRegistro) a.Inscricao = c.Inscricao;
      out.push_back(std::move(a));
    }
  }
  FMsg = Juntar(problemas);
  return out;
}

// Blanks all twelve variables. It uses Report unchecked, so callers must have tested it, as
// ImprimirAssinaturas does.
void TnControleAssinaturas::LimparVariaveis() {
  TnpqPowerParam* p = FParams.Report->GetParams();
  for (int c = 1; c <= 3; ++c) {
    const std::string n = std::to_string(c);
    p->SetValues("AssinLinha" + n, "");
    p->SetValues("AssinNome" + n, "");
    p->SetValues("AssinCargo" + n, "");
    p->SetValues("AssinInscr" + n, "");
  }
}

void TnControleAssinaturas::ImprimirAssinaturas(int codigoEmpresa) {
  // Runs before the Report test, so Msg is set even when nothing can be printed.
  std::vector<TAssinante> assinantes = Assinantes(codigoEmpresa);
  TnrwReport* r = FParams.Report;
  if (!r || assinantes.empty()) return;

  const std::size_t porLinha = FParams.UmaPorLinha ? 1 : 3;
  // Rounds up: 4 signers at three per row give (4 + 2) / 3 = 2 rows.
  const std::size_t linhas = (assinantes.size() + porLinha - 1) / porLinha;
  // Must come before the spacer is printed, as the height passed covers the spacer and all rows
  // together.
  Nrwutilapp::ManterBlocoNaPagina(r,
                                  Nrwutilapp::AlturaSecao(r, FParams.SecaoEspaco) +
                                      Nrwutilapp::AlturaSecao(r, FParams.SecaoAssinaturas) * int(linhas),
                                  FParams.SecaoFechamento);
  if (FParams.SecaoEspaco > 0) r->RepPrintSection(FParams.SecaoEspaco);
  TnpqPowerParam* p = r->GetParams();
  for (std::size_t i = 0; i < assinantes.size(); i += porLinha) {
    // The last row takes what is left: 4 signers give n = 3, then n = 1.
    const std::size_t n = std::min(porLinha, assinantes.size() - i);
    // One signature in the middle, two at the sides, three across.
    static const int kColunas[4][3] = {{0, 0, 0}, {2, 0, 0}, {1, 3, 0}, {1, 2, 3}};
    // Values stay in the parameters between rows. Without this, a second row with one signer in
    // column 2 would repeat the first row's names in columns 1 and 3.
    LimparVariaveis();
    for (std::size_t k = 0; k < n; ++k) {
      const TAssinante& a = assinantes[i + k];
      // For two signers, k = 0 gives column 1 and k = 1 column 3. The zeros in the table are not
      // reached, since k stays below n.
      const std::string c = std::to_string(kColunas[n][k]);
      p->SetValues("AssinLinha" + c, a.Linha);
      p->SetValues("AssinNome" + c, a.Nome);
      p->SetValues("AssinCargo" + c, a.Cargo);
      p->SetValues("AssinInscr" + c, a.Inscricao);
    }
    if (FParams.SecaoAssinaturas > 0) r->RepPrintSection(FParams.SecaoAssinaturas);
  }
  // Keeps the last signers out of any section printed afterwards that shows these variables.
  LimparVariaveis();
}

std::string AvisoAssinaturaEmpresa(int codigoEmpresa, const std::string& nomeEmpresa, const std::string& msg) {
  if (msg.empty()) return "";
  return "Empresa: " + FormatFloat("0000", codigoEmpresa) + " " + nomeEmpresa + " - " + msg;
}

void ImprimirAssinaturasEmpresa(TnControleAssinaturas& controle, int codigoEmpresa, const std::string& nomeEmpresa) {
  controle.ImprimirAssinaturas(codigoEmpresa);
  // Msg is filled by the printing call above, so the order of the two matters.
  std::string aviso = AvisoAssinaturaEmpresa(codigoEmpresa, nomeEmpresa, controle.Msg());
  if (!aviso.empty() && controle.Params().Report) controle.Params().Report->MsgMensagem(1, aviso);
}

}  // namespace nrw
