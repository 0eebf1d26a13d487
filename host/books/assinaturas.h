// The signature block of the legal books and statements: the company's
// partners and its accountant, read from the database (SOCIO, CONTADOR), with
// their roles and registrations, printed in rows of up to three signatures.
//
// Report definition. The block uses up to three sections of the report:
//   - the spacer section, printed once before the rows (the gap under the
//     recognition text);
//   - the signatures section, printed once per row; its objects show, for
//     each column c = 1, 2, 3, the layout variables
//       [AssinLinhaC]  the signature line: 32 underscores, "Assinado
//                      digitalmente" for a digital signature (kind 2), or ""
//                      when the company does not use signature lines
//                      (CFGEMPRESAGEM.USALINHAASSINATURA = 0)
//       [AssinNomeC]   the signer's name
//       [AssinCargoC]  "Sócio Administrador", "Sócio - Representante Legal",
//                      "Sócio", or "Contador - CRC: SP-123456/O-8"
//       [AssinInscrC]  "CPF: 123.456.789-09" or "CNPJ: 12.345.678/0001-95"
//     A row of three fills columns 1, 2 and 3; a row of two columns 1 and 3;
//     a single signature stands in column 2. Unused columns are empty.
//   - the closing section (the page-closing line of the graphic layout),
//     printed before a page end that the block forces.
// The block is kept on one page: when the spacer and every row do not fit
// under what the page holds, the closing section is printed and the page ends
// first. Partners come first (administrators, then by code), the accountant
// last.
//
// Who signs (the partner option is the report's "pAssinSocio"):
//   1      the administrators (TIPOSOCIO '2') and legal representatives
//          (RESPLEGAL '1') in office on the signature date;
//   2      the partner of CodigoSocio, or, without a code, every partner in
//          office on the date;
//   other  no partner.
// A partner is in office when DATAINICIOSOCIO is empty or not after the date
// and DATAFIMSOCIO is empty or not before it; without a date (0) every
// partner counts. The accountant (ImprimirContador) is CONTADOR row
// CodigoContador.
//
// Msg. After ImprimirAssinaturas, Msg() is '' or the problems found, one
// sentence each, joined by a blank: "Nenhum sócio em exercício em 31/12/2024 para assinar." (or
// "Nenhum sócio cadastrado para assinar." without a date), "Sócio 0007 não
// cadastrado.", "Código do sócio inválido: 'x'.", "Contador não informado.",
// "Código do contador inválido: 'x'.", "Contador 0009 não cadastrado.". The
// signatures found are printed all the same. Callers turn a message into the
// notice "Empresa: 0001 <name> - <message>" (AvisoAssinaturaEmpresa).
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "host/core/object.h"
#include "host/core/variant.h"
#include "host/report/report.h"

namespace nrw {

namespace Nassinaturaconfiguracao_u {

// The configuration of a signature printer. Zero or empty fields mean "not
// used"; callers fill the fields by name.
struct TRecParams {
  TnrwReport* Report = nullptr;
  int SecaoEspaco = 0;            // printed once before the rows (below 1: none)
  int SecaoAssinaturas = 0;       // one row of signatures
  int SecaoFechamento = 0;        // page-closing line before a forced page end (below 1: none)
  int OpcaoSocio = 0;             // "pAssinSocio": 1, 2 or other (see above)
  int MaxSocios = 0;              // at most this many partners sign (0: no limit)
  bool ImprimirContador = false;  // the accountant signs
  TDateTime DataAssinatura = 0;   // partners in office on this date (0: every partner)
  bool ImprimirRegistro = false;  // registrations: CPF/CNPJ of each signer, CRC of the accountant
  std::string CodigoContador;     // CONTADOR.CODIGOCONT of the accountant
  std::string CodigoSocio;        // with option 2: the one partner who signs ('' = every partner)
  bool UmaPorLinha = false;       // one signature per row instead of three
  int TipoAssinaturaContador = 0; // 2: digital signature; other: signature line
  int TipoAssinaturaSocio = 0;
};

}  // namespace Nassinaturaconfiguracao_u

// One signature as printed.
struct TAssinante {
  std::string Linha;
  std::string Nome;
  std::string Cargo;
  std::string Inscricao;
};

class TnControleAssinaturas : public TObject {
public:
  explicit TnControleAssinaturas(const Nassinaturaconfiguracao_u::TRecParams& params);
  ~TnControleAssinaturas() override;

  // Prints the company's signature block in the record's sections.
  void ImprimirAssinaturas(int codigoEmpresa);
  // The company's signatures in print order, without printing; sets Msg.
  std::vector<TAssinante> Assinantes(int codigoEmpresa);
  // '' or the problems of the last ImprimirAssinaturas / Assinantes.
  std::string Msg() const { return FMsg; }

  // Roles in [AssinCargoC] (the signature routine of Nrwutilapp may switch it off).
  bool ImprimirCargo = true;

  const Nassinaturaconfiguracao_u::TRecParams& Params() const { return FParams; }

private:
  struct TContador {
    bool Encontrado = false;
    std::string Nome, Crc, Inscricao;
  };
  const TContador& Contador(std::vector<std::string>& problemas);
  void LimparVariaveis();

  Nassinaturaconfiguracao_u::TRecParams FParams;
  std::string FMsg;
  std::optional<TContador> FContador;  // read once: the code is fixed for the printer
};

// "Empresa: 0001 <name> - <msg>", the notice for a signature problem; '' when
// the message is empty.
std::string AvisoAssinaturaEmpresa(int codigoEmpresa, const std::string& nomeEmpresa, const std::string& msg);
// Prints the company's signatures and adds the notice (kind 1) to the
// report's messages when the printer reports a problem.
void ImprimirAssinaturasEmpresa(TnControleAssinaturas& controle, int codigoEmpresa, const std::string& nomeEmpresa);

}  // namespace nrw
