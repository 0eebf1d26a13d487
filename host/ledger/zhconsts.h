// Texts of the accounting package (nKitLedger5, unit Zhconsts) that reach
// the user: the notices the reports add to their message list and the
// messages of the balance providers and ledger routines. All in one place.
#pragma once

namespace nrw {
namespace Zhconsts {

// Notice (kind 1) of a report whose figures leave entries out: the
// application's entry filter is active or an origin filter was given.
inline constexpr const char* nCtbSRelatorioFiltrosAtivos =
    "Atenção: há filtros de lançamentos ativos. Os valores deste relatório não consideram todos os lançamentos.";

// Appended right after "Empresa: 0000 NOME" when a balance provider reports
// "pUsouValorCotacaoInvalida" = "1".
inline constexpr const char* nCtbSDPGerSaldoIndCotDesatualizada =
    " - Foi utilizada cotação desatualizada na conversão dos valores para a moeda do relatório.";
// Appended right after "Empresa: 0000 NOME" when a balance provider reports
// "pImplSaldoMoedaInvalida" = "1".
inline constexpr const char* nCtbSDPGerSaldoIndSemImpSaldo =
    " - Há saldo implantado sem valor na moeda do relatório; ele foi convertido pela cotação da data de implantação.";

// Entry differences of a company found by VerificarDiferencasLcto (kind 1).
// "%s" is "Empresa: 0000 NOME"; the days follow, separated by ", ".
inline constexpr const char* nCtbSDiferencasLancamentos =
    "%s - Há diferença entre débitos e créditos dos lançamentos em: ";
// After the first days listed, when there are more.
inline constexpr const char* nCtbSDiferencasOutrosDias = " e em mais %d dia(s)";
// One day of a difference: date, debits, credits (amounts "#,##0.00").
inline constexpr const char* nCtbSDiferencaDia = "%s (débitos %s, créditos %s)";

// A company asked for that has no branch (ESTAB), in a report that reads
// the entries by branch and so prints nothing of it (kind 1). "%s" is
// "Empresa: 0000 NOME".
inline constexpr const char* nCtbSEmpresaSemFilial =
    "%s - A empresa não tem filial cadastrada: o relatório lê os lançamentos por filial e não a imprime.";

// Provider parameters.
// A parameter whose text cannot be read. "%s": name, then the text given.
inline constexpr const char* nCtbSDPParametroInvalido = "Parâmetro \"%s\" inválido: \"%s\".";
// A malformed interval text. "%s": name, then the conversion message.
inline constexpr const char* nCtbSDPIntervaloInvalido = "Parâmetro \"%s\" com intervalo inválido: %s";
// The provider was run without a company.
inline constexpr const char* nCtbSDPEmpresaNaoInformada = "Parâmetro \"pCodigoEmpresa\" não informado.";
// "pReferReport" that is not the handle of a live report.
inline constexpr const char* nCtbSDPReferenciaRelatorio = "Parâmetro \"pReferReport\": %s não é referência de relatório.";
// Initial date after the final date.
inline constexpr const char* nCtbSDPPeriodoInvalido =
    "Período inválido: a data inicial (%s) é posterior à data final (%s).";
// "pValidarPeriodoIFRS" = "1" and a period that begins before the adoption.
inline constexpr const char* nCtbSDPPeriodoAnteriorIFRS =
    "Empresa: %s - O período informado começa em %s, antes da adoção do IFRS em %s.";
// Ordering of the ledger rows that is not one of the allowed ones.
inline constexpr const char* nCtbSDPOrdemInvalida =
    "Parâmetro \"pOrdem\" inválido: \"%s\". Use 1 (classificação), 2 (código reduzido) ou 3 (descrição).";

// Labels of the previous-balance row of the ledger rows.
inline constexpr const char* nCtbSSaldoAnterior = "Saldo anterior...";

}  // namespace Zhconsts
}  // namespace nrw
