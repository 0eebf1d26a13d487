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
//
// Everything that can be known before the run is checked in the constructor,
// so a run that could not publish its output does not start: a missing
// folder, a folder or file without write permission, a folder given as the
// file, and an output that is the database the run reads (the same file by
// device and inode, whatever the name, or its journal). Dropped without
// Commit, the temporary file is removed and the target is left untouched.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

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
// -f: 200 KiB); aumente o limite (ulimit -f unlimited) e imprima de novo".
std::string MotivoDoLimiteDeArquivo();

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
  // Raises Exception naming the output when its bytes reached the process's
  // file-size limit (a write past it failed), with what to do; else nothing.
  void VerificarLimite() const;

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

private:
  enum class Mode { StdOut, Replace, InPlace };
  void Abrir(TTemporario t);
  void Descartar() noexcept;
  std::string FPath;
  std::filesystem::path FTarget;
  std::filesystem::path FTmp;
  int FFd = -1;
  bool FNamed = false;
  std::ofstream FOut;
  Mode FMode = Mode::StdOut;
  bool FDone = false;
};

// Writes bytes whole or not at all, by the rules above.
void WriteFileWhole(const std::string& path, const std::string& bytes, const std::string& database = "");

// True when both names reach the same existing file (device and inode).
bool SameExistingFile(const std::string& a, const std::string& b);

// Raises when two outputs of one run would end up in the same file.
void RefuseSameOutput(const TOutputFile& a, const TOutputFile& b);

// Raises when an output would replace a file the run reads (the same file
// by any path or link); `shownInput` names it as the messages about it do
// ("o arquivo t.csv (--table pClientRefer)").
void RefuseInputAsOutput(const TOutputFile& out, const std::string& input, const std::string& shownInput);

}  // namespace nrw
