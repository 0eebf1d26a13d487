// Where a printed report or an export goes, written whole or not at all.
//
// - "" or "-": standard output. The bytes go to a private temporary file and
//   are copied out at Commit, so a failed or cancelled run prints nothing.
// - A regular file, or a name that does not exist yet: the bytes go to a
//   temporary file beside it that Commit renames over it (keeping the
//   permissions of a file it replaces). A symbolic link is followed: the file
//   it points to is replaced and the link stays.
// - Anything else that exists (the null device, a named pipe, a terminal):
//   written in place at Commit from a private temporary file; never replaced
//   by an ordinary file.
//
// The temporary file has no name on disk where the file system allows it
// (O_TMPFILE, linked in at Commit), so a killed run leaves nothing behind.
// Where it needs one (a hidden name beside the target while it is linked
// in, or for the whole run where the file system has no unnamed files),
// the name is cut to what the folder takes, whatever the target's length.
//
// Everything that can be known before the run is checked in the constructor,
// so a run that could not publish its output does not start: a missing
// folder, a folder or file without write permission, a folder given as the
// file, a name longer than the folder takes, and an output that is the
// database the run reads (the same file by device and inode, whatever the
// name, or its journal, by its resolved path while it does not exist).
// Dropped without Commit, the temporary file is removed and the target is
// left untouched. A write that fails (a full disk, the process's file-size
// limit) is remembered with its reason, which every message about it gives.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace nrw {

// The reason of a failed system call (errno), in the user's language ("sem
// permissão de escrita", "a pasta não existe", …).
std::string MotivoDaFalha(int err);

// The process's file-size limit (ulimit -f) in bytes; 0 when it has none.
uint64_t LimiteDeArquivo();
// That limit as the messages show it: "ulimit -f: 200 KiB".
std::string LimiteDeArquivoEmTexto();
// Why a file stopped at that limit, and what to do, in the user's language:
// "o arquivo chegou ao limite de tamanho de arquivo deste processo (ulimit
// -f: 200 KiB); aumente o limite (ulimit -f unlimited) e imprima de novo"
// (`deNovo` the last words).
std::string MotivoDoLimiteDeArquivo(const std::string& deNovo = "imprima de novo");

class TOutputFile {
public:
  // `database` is the run's --db ("" or a postgresql:// URI: no file to protect).
  explicit TOutputFile(const std::string& path, const std::string& database = "");
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;
  ~TOutputFile();

  std::ostream& Stream() { return FOut; }
  // Publishes the bytes; raises Exception with a clear message when it cannot.
  void Commit();
  // Raises Exception naming the output and the reason when a write of its
  // bytes failed (a full disk: "disco cheio"; the process's file-size limit,
  // with what to do); else nothing.
  void VerificarEscrita() const;

  // The file the bytes end up in (the link's target for a symbolic link);
  // empty for standard output.
  const std::filesystem::path& Target() const { return FTarget; }
  bool IsStandardOutput() const { return FMode == Mode::StdOut; }
  // The output as the user named it ("a saída padrão" for standard output).
  std::string Name() const;
  // True when the bytes would end up in the file `path` names (the same
  // file by any path, link or hard link); never for standard output.
  bool Reaches(const std::filesystem::path& path) const;
  // The temporary file's name on disk, for a signal handler that must remove
  // it on its own; empty when it has none (an unnamed O_TMPFILE file, which
  // vanishes with the process).
  std::filesystem::path TempPath() const { return FNamed ? FTmp : std::filesystem::path(); }

  struct TTemporario {
    std::filesystem::path Path;  // where it is opened (a name, or /proc/self/fd/N)
    int Fd = -1;                 // an unnamed file's descriptor
    bool Named = false;          // it has a name in a folder
  };

  class TBuffer;  // the stream's buffer over the temporary file

private:
  friend void PublicarJuntos(const std::vector<TOutputFile*>& saidas);
  enum class Mode { StdOut, Replace, InPlace };
  void Abrir(TTemporario t);
  void Descartar() noexcept;
  // The steps of publishing (PublicarJuntos): the last bytes written and
  // every write checked; a device's or standard output's bytes copied out;
  // a file linked in under a hidden name beside the target, then renamed
  // over it (or its hidden name removed when another output failed).
  void Concluir();
  void Copiar();
  void Ligar();
  void Renomear();
  void Desligar() noexcept;
  std::string FPath;
  std::filesystem::path FTarget;
  std::filesystem::path FTmp;
  std::filesystem::path FLigado;  // the hidden name it was linked in under ("" none)
  int FFd = -1;
  bool FNamed = false;
  std::unique_ptr<TBuffer> FBuffer;
  std::ostream FOut;
  Mode FMode = Mode::StdOut;
  bool FDone = false;
};

// Publishes the outputs of one run together: each is checked whole (its
// writes, its name linked in) before any replaces its target, so that one
// that cannot be published leaves every target as it was. Null entries are
// skipped.
void PublicarJuntos(const std::vector<TOutputFile*>& saidas);

// Writes bytes whole or not at all, by the rules above.
void WriteFileWhole(const std::string& path, const std::string& bytes, const std::string& database = "");

// True when both names reach the same existing file (device and inode).
bool SameExistingFile(const std::string& a, const std::string& b);

// The path a name reaches: absolute, its links and "." and ".." resolved as
// far as it exists (the rest as written), so that two spellings of a file
// that does not exist yet compare equal.
std::filesystem::path CaminhoResolvido(const std::filesystem::path& p);

// Creates a new empty file beside `target` under a hidden name of its own
// (".NAME.nrw-NNNNNN", cut to what the folder takes) with the usual
// permissions, for a file made there and renamed over the target when
// complete: two runs on one target never share one. Its path; raises
// naming `shown` when the folder does not let it be made.
std::string ArquivoTemporarioAoLado(const std::string& target, const std::string& shown);

// Raises when two outputs of one run would end up in the same file.
void RefuseSameOutput(const TOutputFile& a, const TOutputFile& b);

// Raises when an output would replace a file the run reads (the same file
// by any path or link); `shownInput` names it as the messages about it do
// ("o arquivo t.csv (--table pClientRefer)").
void RefuseInputAsOutput(const TOutputFile& out, const std::string& input, const std::string& shownInput);

}  // namespace nrw
