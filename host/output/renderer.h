// Renderers turn a print log into something a user reads: the JSON print log
// (what the tests assert on), plain text with monospace columns from the
// label positions, and PDF pages.
//
// A renderer takes the log whole (Render) or page by page (Begin, AddPage for
// every page in order, End), the second for runs too long to hold whole. The
// text and PDF renderers write each page as it comes and give the same bytes
// both ways; the JSON renderer keeps the pages until End. Render is Begin,
// AddPage for the log's pages and End.
#pragma once
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/report/printlog.h"

namespace nrw {

class TRenderer {
public:
  virtual ~TRenderer();
  virtual void Render(const TPrintLog& log, std::ostream& out);
  // The log's heading (module, version, title, page setup; its pages are
  // not read) and the stream everything is written to, until End.
  virtual void Begin(const TPrintLog& head, std::ostream& out);
  virtual void AddPage(const TPrintPage& page);
  // The log's tail: its messages and cancel flag (its pages are not read).
  virtual void End(const TPrintLog& tail);
  // What the last document could not show, one message each (a picture the
  // PDF could not decode); none for most outputs.
  virtual const std::vector<std::string>& Notices() const;

private:
  // Renderers that need the whole log collect it here.
  TPrintLog FPending;
  std::ostream* FOut = nullptr;
};

// Streams a run into a renderer: the sink a print run hands its pages to.
class TRendererSink : public TPrintSink {
public:
  TRendererSink(TRenderer& renderer, std::ostream& out) : FRenderer(renderer), FOut(out) {}
  void Begin(const TPrintLog& head) override { FRenderer.Begin(head, FOut); }
  void Page(TPrintPage&& page) override {
    ++FPages;
    FRenderer.AddPage(page);
  }
  void End(const TPrintLog& tail) override { FRenderer.End(tail); }
  // The pages handed over so far.
  int Pages() const { return FPages; }

private:
  TRenderer& FRenderer;
  std::ostream& FOut;
  int FPages = 0;
};

// "json", "text" or "pdf" (the PDF loads the drawing library on first use,
// host/output/drawlibrary.h); raises Exception for any other name.
std::unique_ptr<TRenderer> CreateRenderer(const std::string& format);
// Registers a renderer maker under a format name (the PDF renderer registers itself).
void RegisterRenderer(const std::string& format, std::unique_ptr<TRenderer> (*maker)());

}  // namespace nrw
