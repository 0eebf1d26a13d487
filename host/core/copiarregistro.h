// Copying a row between two in-memory tables of the same layout.
#pragma once

#include "host/core/dataset.h"

namespace nrw {

// Appends to `destino` a copy of the current row of `origem`, field by field
// by position (the n-th field of the source into the n-th field of the
// target), and posts it. The source's cursor does not move. Raises
// EDatabaseError, before anything is appended, when the source has no
// current row or the target has fewer fields than the source.
void CopiarRegistroAtual(TnClientDataSet* origem, TnClientDataSet* destino);

}  // namespace nrw
