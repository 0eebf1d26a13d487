// TnFraProgresso: the progress frame with two bars that the analyses show
// while they run: the outer bar counts companies, the inner one the rows of
// the company being read or printed. Both feed the host's progress display
// (TnrwReport::CSLShowProgress: the command-line host draws one bar from
// them). The frame never cancels: whatever the display answers, the run goes
// on.
#pragma once
#include <string>

#include "host/core/object.h"
#include "host/report/report.h"

namespace nrw {

class TnFraProgresso : public TObject {
public:
  explicit TnFraProgresso(TObject* owner = nullptr);

  // Shows the frame with its two bars for the report's run.
  void MostrarMultiplo(TnrwReport* report);
  void ConfigurarProgressoTotal(int minimo, int maximo);
  void SetProgressoTotal(int posicao, const std::string& texto);
  void ConfigurarProgressoParcial(int minimo, int maximo);
  void SetProgressoParcial(int posicao, const std::string& texto);

  // What the bars show.
  int PosicaoTotal() const { return FPosTotal; }
  int MaximoTotal() const { return FMaxTotal; }
  int PosicaoParcial() const { return FPosParcial; }
  int MaximoParcial() const { return FMaxParcial; }
  const std::string& TextoTotal() const { return FTextoTotal; }
  const std::string& TextoParcial() const { return FTextoParcial; }

private:
  void Mostrar();
  TnrwReport* FReport = nullptr;
  int FMinTotal = 0, FMaxTotal = 0, FPosTotal = 0;
  int FMinParcial = 0, FMaxParcial = 0, FPosParcial = 0;
  std::string FTextoTotal, FTextoParcial;
};

}  // namespace nrw
