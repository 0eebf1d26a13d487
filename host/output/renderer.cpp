// The renderer registry: format name -> maker. "json" and "text" are built
// in; "pdf" is made by the drawing library, loaded when first asked for.
// The registry is a function-local static so that a registration made by a
// static initialiser of another file finds it constructed.
#include "host/output/renderer.h"

#include <map>

#include "host/core/exception.h"

namespace nrw {

std::unique_ptr<TRenderer> MakeJsonRenderer();
std::unique_ptr<TRenderer> MakeTextRenderer();
std::unique_ptr<TRenderer> MakePdfRenderer();

namespace {
using TMaker = std::unique_ptr<TRenderer> (*)();

std::map<std::string, TMaker>& Registry() {
  static std::map<std::string, TMaker> makers = {{"json", &MakeJsonRenderer}, {"text", &MakeTextRenderer}, {"pdf", &MakePdfRenderer}};
  return makers;
}
}  // namespace

TRenderer::~TRenderer() = default;

const std::vector<std::string>& TRenderer::Notices() const {
  static const std::vector<std::string> none;
  return none;
}

void TRenderer::Render(const TPrintLog& log, std::ostream& out) {
  Begin(log, out);
  for (const TPrintPage& page : log.Pages) AddPage(page);
  End(log);
}

void TRenderer::Begin(const TPrintLog& head, std::ostream& out) {
  FPending = TPrintLog();
  FPending.Module = head.Module;
  FPending.Version = head.Version;
  FPending.Title = head.Title;
  FPending.Page = head.Page;
  FOut = &out;
}

void TRenderer::AddPage(const TPrintPage& page) { FPending.Pages.push_back(page); }

void TRenderer::End(const TPrintLog& tail) {
  if (!FOut) throw Exception("Saída do relatório encerrada sem ter sido iniciada.");
  FPending.Messages = tail.Messages;
  FPending.Cancelled = tail.Cancelled;
  std::ostream& out = *FOut;
  FOut = nullptr;
  TPrintLog log = std::move(FPending);
  FPending = TPrintLog();
  Render(log, out);
}

std::unique_ptr<TRenderer> CreateRenderer(const std::string& format) {
  auto& reg = Registry();
  auto it = reg.find(format);
  if (it == reg.end() || !it->second) throw Exception("Formato de saída desconhecido: " + format);
  return it->second();
}

void RegisterRenderer(const std::string& format, std::unique_ptr<TRenderer> (*maker)()) {
  Registry()[format] = maker;
}

}  // namespace nrw
