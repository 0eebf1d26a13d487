// Renderers turn a print log into something a user reads: the JSON print log
// (what the tests assert on), plain text with monospace columns from the
// label positions, and PDF pages.
#pragma once
#include <memory>
#include <ostream>
#include <string>

#include "host/report/printlog.h"

namespace nrw {

class TRenderer {
public:
  virtual ~TRenderer();
  virtual void Render(const TPrintLog& log, std::ostream& out) = 0;
};

// "json", "text" or "pdf"; raises Exception for any other name.
std::unique_ptr<TRenderer> CreateRenderer(const std::string& format);
// Registers a renderer maker under a format name (the PDF renderer registers itself).
void RegisterRenderer(const std::string& format, std::unique_ptr<TRenderer> (*maker)());

}  // namespace nrw
