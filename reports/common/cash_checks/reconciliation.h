// Routines the audit and reconciliation reports share: their header object
// and the nature of an account's first-level group.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "host/report/cabecalho.h"
#include "host/report/report.h"

namespace nrw::concil {

// The header object these reports use: company header only (no logo, book or
// folio), one company at a time, for the branch text given.
std::unique_ptr<TnCabecalhoRelatorio> CriarCabecalho(TnrwReport* report, const std::string& codigoEstab);

// The nature (1 debit, -1 credit) of an account's first-level group among the
// company's natures (Nctbsfuncoes_u::NaturezasGrupos): the group is the first
// character of the classification as a digit, 1 when it is not one.
int NaturezaGrupo(const std::array<int, 10>& naturezas, const std::string& classif);

}  // namespace nrw::concil
