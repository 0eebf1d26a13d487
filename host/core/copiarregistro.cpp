/*
 * Copies a row through the target's Append, SetValue and Post, so values are converted to the
 * target's field types.
 */
#include "host/core/copiarregistro.h"

#include "host/core/exception.h"

namespace nrw {

void CopiarRegistroAtual(TnClientDataSet* origem, TnClientDataSet* destino) {
  if (!origem || !destino || !origem->Active() || origem->IsEmpty() || origem->Eof())
    throw EDatabaseError("Não há registro atual para copiar.");
  const int n = origem->FieldCount();
  // Extra target fields are accepted; they stay Null unless an event handler fills them.
  if (destino->FieldCount() < n)
    throw EDatabaseError("A tabela de destino tem " + std::to_string(destino->FieldCount()) + " campos; a de origem, " +
                         std::to_string(n) + ".");
  destino->Append();
  try {
    for (int i = 0; i < n; ++i) destino->Fields(i)->SetValue(origem->Fields(i)->Value());
    destino->Post();
  } catch (...) {
    // Leaves insert state; otherwise the target's next cursor move would try to post the partial
    // row.
    destino->Cancel();
    throw;
  }
}

}  // namespace nrw
