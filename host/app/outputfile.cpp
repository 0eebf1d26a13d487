#include "host/app/outputfile.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

#include "host/core/exception.h"
#include "host/core/rtl.h"

namespace fs = std::filesystem;

namespace nrw {

std::string MotivoDaFalha(int err) {
  switch (err) {
    case EACCES:
    case EPERM: return "sem permissão de escrita";
    case EROFS: return "sistema de arquivos somente leitura";
    case ENOSPC:
    case EDQUOT: return "disco cheio";
    case ENOENT: return "a pasta não existe";
    case ENOTDIR: return "parte do caminho não é uma pasta";
    case EISDIR: return "é uma pasta";
    case ENAMETOOLONG: return "nome longo demais";
    case ELOOP: return "links simbólicos em ciclo";
    default: return std::strerror(err);
  }
}

uint64_t LimiteDeArquivo() {
  rlimit limite{};
  if (::getrlimit(RLIMIT_FSIZE, &limite) != 0 || limite.rlim_cur == RLIM_INFINITY) return 0;
  return uint64_t(limite.rlim_cur);
}

std::string LimiteDeArquivoEmTexto() {
  const uint64_t limite = LimiteDeArquivo();
  return "ulimit -f: " + (limite >= 1024 ? std::to_string(limite / 1024) + " KiB" : std::to_string(limite) + " bytes");
}

std::string MotivoDoLimiteDeArquivo() {
  return "o arquivo chegou ao limite de tamanho de arquivo deste processo (" + LimiteDeArquivoEmTexto() +
         "); aumente o limite (ulimit -f unlimited) e imprima de novo";
}

namespace {

std::string Mostrar(const fs::path& p) { return TextoParaMensagem(p.string(), 200); }

bool IsDatabaseFile(const std::string& database) {
  return !database.empty() && database.rfind("postgresql://", 0) != 0 && database.rfind("postgres://", 0) != 0;
}

// Follows a chain of symbolic links to the name the bytes will reach; the
// last name need not exist yet.
fs::path FollowLinks(const fs::path& start) {
  fs::path p = start;
  for (int hops = 0;; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec))) return p;
    if (hops >= 40) throw Exception("Não foi possível gravar " + Mostrar(start) + ": " + MotivoDaFalha(ELOOP) + ".");
    fs::path next = fs::read_symlink(p, ec);
    if (ec) throw Exception("Não foi possível gravar " + Mostrar(start) + ": " + MotivoDaFalha(ec.value()) + ".");
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
}

bool SameStat(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Refuses a target that is the database file or one of its journals.
void RefuseDatabase(const fs::path& target, const std::string& shown, const std::string& database) {
  if (!IsDatabaseFile(database)) return;
  struct stat t {};
  const bool targetExists = ::stat(target.c_str(), &t) == 0;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    const std::string db = database + suffix;
    struct stat d {};
    bool same = false;
    if (targetExists && ::stat(db.c_str(), &d) == 0) same = SameStat(t, d);
    if (!same) {
      // A journal that does not exist now may exist while the run reads.
      std::error_code ec;
      const fs::path a = fs::weakly_canonical(target, ec), b = fs::weakly_canonical(fs::path(db), ec);
      same = !ec && a == b;
    }
    if (same)
      throw Exception("A saída " + shown + " é o próprio banco de dados (" + Mostrar(fs::path(database)) +
                      "): escolha outro arquivo.");
  }
}

// A private temporary file in `dir` for the bytes of `stem`; raises when the
// folder does not let it be created. Where the file system allows it the
// file has no name until Commit links it in (O_TMPFILE): a process killed
// while it writes (a signal, a crash) leaves nothing behind. Elsewhere it is
// a hidden ".STEM.nrw-XXXXXX" beside the target, which the run removes
// itself (and nrw's signal handlers on a termination).
using TTemporario = TOutputFile::TTemporario;

TTemporario CreateTemp(const fs::path& dir, const std::string& stem, const std::string& shown) {
  TTemporario t;
#ifdef O_TMPFILE
  t.Fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (t.Fd >= 0) {
    t.Path = "/proc/self/fd/" + std::to_string(t.Fd);
    // The process's own descriptors must be reachable by name to write it.
    if (::access(t.Path.c_str(), F_OK) == 0) return t;
    ::close(t.Fd);
    t = TTemporario();
  } else if (errno == EACCES || errno == EPERM || errno == EROFS || errno == ENOSPC || errno == EDQUOT ||
             errno == ENOENT || errno == ENOTDIR) {
    throw Exception("Não foi possível gravar " + shown + ": " + MotivoDaFalha(errno) + ".");
  }
#endif
  std::string templ = (dir / ("." + stem + ".nrw-XXXXXX")).string();
  std::vector<char> name(templ.begin(), templ.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) throw Exception("Não foi possível gravar " + shown + ": " + MotivoDaFalha(errno) + ".");
  close(fd);
  t.Path = fs::path(name.data());
  t.Named = true;
  return t;
}

// Gives the unnamed file `fd` the name `target` in `dir`, replacing what is
// there: linked under a fresh hidden name, then renamed over the target.
// The signals that end nrw wait meanwhile, so that the hidden name never
// outlives the run.
void LinkOver(int fd, const fs::path& dir, const std::string& stem, const fs::path& target, std::error_code& ec) {
  sigset_t todos, antes;
  sigemptyset(&todos);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&todos, sig);
  pthread_sigmask(SIG_BLOCK, &todos, &antes);
  const std::string origem = "/proc/self/fd/" + std::to_string(fd);
  std::string nome;
  int rc = -1;
  for (int tentativa = 0; tentativa < 100 && rc != 0; ++tentativa) {
    char sufixo[32];
    std::snprintf(sufixo, sizeof sufixo, "%d-%d-%d", int(getpid()), tentativa, int(::random() % 1000000));
    nome = (dir / ("." + stem + ".nrw-" + sufixo)).string();
    rc = ::linkat(AT_FDCWD, origem.c_str(), AT_FDCWD, nome.c_str(), AT_SYMLINK_FOLLOW);
    if (rc != 0 && errno != EEXIST) break;
  }
  if (rc != 0) ec.assign(errno, std::generic_category());
  else {
    fs::rename(nome, target, ec);
    if (ec) ::unlink(nome.c_str());
  }
  pthread_sigmask(SIG_SETMASK, &antes, nullptr);
}

}  // namespace

bool SameExistingFile(const std::string& a, const std::string& b) {
  struct stat x {}, y {};
  return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && SameStat(x, y);
}

TOutputFile::TOutputFile(const std::string& path, const std::string& database) : FPath(path) {
  std::error_code ec;
  if (path.empty() || path == "-") {
    FMode = Mode::StdOut;
    fs::path dir = fs::temp_directory_path(ec);
    if (ec) dir = "/tmp";
    Abrir(CreateTemp(dir, "nrw-print", "a saída padrão"));
  } else {
    const std::string shown = Mostrar(fs::path(path));
    FTarget = FollowLinks(fs::path(path));
    const fs::file_status st = fs::status(FTarget, ec);
    if (fs::is_directory(st)) throw Exception("A saída " + shown + " é uma pasta: informe um arquivo.");
    if (fs::exists(st) && !fs::is_regular_file(st)) {
      // The null device, a pipe, a terminal: written in place, never replaced.
      if (fs::is_socket(st)) throw Exception("Não foi possível gravar " + shown + ": não é um arquivo.");
      FMode = Mode::InPlace;
      fs::path dir = fs::temp_directory_path(ec);
      if (ec) dir = "/tmp";
      Abrir(CreateTemp(dir, "nrw-print", shown));
    } else {
      FMode = Mode::Replace;
      RefuseDatabase(FTarget, shown, database);
      const fs::path dir = FTarget.has_parent_path() ? FTarget.parent_path() : fs::path(".");
      if (!fs::is_directory(dir, ec)) throw Exception("A pasta de saída não existe: " + Mostrar(dir) + ".");
      if (fs::exists(st) && ::access(FTarget.c_str(), W_OK) != 0)
        throw Exception("Não foi possível gravar " + shown + ": " + MotivoDaFalha(errno) + ".");
      Abrir(CreateTemp(dir, FTarget.filename().string(), shown));
    }
  }
  FOut.open(FTmp, std::ios::binary | std::ios::trunc);
  if (!FOut) {
    Descartar();
    throw Exception("Não foi possível gravar " + Name() + ".");
  }
}

void TOutputFile::Abrir(TTemporario t) {
  FTmp = std::move(t.Path);
  FFd = t.Fd;
  FNamed = t.Named;
}

void TOutputFile::Descartar() noexcept {
  FOut.close();
  std::error_code ec;
  if (FNamed) fs::remove(FTmp, ec);
  if (FFd >= 0) ::close(FFd);
  FFd = -1;
  FNamed = false;
}

TOutputFile::~TOutputFile() {
  if (FDone) return;
  Descartar();
}

std::string TOutputFile::Name() const { return FMode == Mode::StdOut ? "a saída padrão" : Mostrar(fs::path(FPath)); }

void TOutputFile::VerificarLimite() const {
  const uint64_t limite = LimiteDeArquivo();
  if (limite == 0 || FDone) return;
  struct stat st {};
  const int rc = FFd >= 0 ? ::fstat(FFd, &st) : ::stat(FTmp.c_str(), &st);
  if (rc == 0 && uint64_t(st.st_size) >= limite)
    throw Exception("Não foi possível gravar " + Name() + ": " + MotivoDoLimiteDeArquivo() + ".");
}

void TOutputFile::Commit() {
  FOut.flush();
  if (!FOut) VerificarLimite();
  FOut.close();
  std::error_code ec;
  struct TRemover {
    TOutputFile& F;
    ~TRemover() {
      F.Descartar();
      F.FDone = true;
    }
  } remover{*this};
  if (!FOut) throw Exception("Não foi possível gravar " + Name() + ": " + MotivoDaFalha(errno ? errno : EIO) + ".");

  if (FMode == Mode::Replace) {
    // The replaced file's permissions carry over to the new one.
    const fs::file_status old = fs::status(FTarget, ec);
    mode_t modo;
    if (!ec && fs::is_regular_file(old)) modo = mode_t(old.permissions()) & 07777;
    else {
      // A new file gets the usual permissions (the temporary is private).
      const mode_t mask = ::umask(0);
      ::umask(mask);
      modo = 0666 & ~mask;
    }
    ec.clear();
    if (FFd >= 0) {
      ::fchmod(FFd, modo);
      const fs::path dir = FTarget.has_parent_path() ? FTarget.parent_path() : fs::path(".");
      LinkOver(FFd, dir, FTarget.filename().string(), FTarget, ec);
    } else {
      fs::permissions(FTmp, fs::perms(modo), ec);
      fs::rename(FTmp, FTarget, ec);
      if (!ec) FNamed = false;
    }
    if (ec) throw Exception("Não foi possível gravar " + Name() + ": " + MotivoDaFalha(ec.value()) + ".");
    FDone = true;
    return;
  }

  std::ifstream in(FTmp, std::ios::binary);
  std::ofstream target;
  std::ostream* out = &std::cout;
  if (FMode == Mode::InPlace) {
    target.open(FTarget, std::ios::binary | std::ios::out);
    if (!target) throw Exception("Não foi possível gravar " + Name() + ": " + MotivoDaFalha(errno ? errno : EIO) + ".");
    out = &target;
  }
  std::vector<char> buffer(1 << 16);
  while (in) {
    in.read(buffer.data(), std::streamsize(buffer.size()));
    if (in.gcount() > 0) out->write(buffer.data(), in.gcount());
  }
  out->flush();
  if (FMode == Mode::InPlace) target.close();
  if (!*out || (FMode == Mode::InPlace && !target))
    throw Exception("Não foi possível gravar " + Name() + ".");
}

bool TOutputFile::Reaches(const fs::path& path) const {
  if (IsStandardOutput()) return false;
  std::error_code ec1, ec2;
  const fs::path x = fs::weakly_canonical(FTarget, ec1), y = fs::weakly_canonical(path, ec2);
  return (!ec1 && !ec2 && x == y) || SameExistingFile(FTarget.string(), path.string());
}

void RefuseSameOutput(const TOutputFile& a, const TOutputFile& b) {
  if (!b.IsStandardOutput() && a.Reaches(b.Target()))
    throw Exception("O relatório e a exportação não podem ir para o mesmo arquivo (" + Mostrar(a.Target()) + ").");
}

void RefuseInputAsOutput(const TOutputFile& out, const std::string& input, const std::string& shownInput) {
  if (out.Reaches(fs::path(input)))
    throw Exception("A saída " + out.Name() + " é " + shownInput + ", que o relatório lê: escolha outro arquivo.");
}

void WriteFileWhole(const std::string& path, const std::string& bytes, const std::string& database) {
  TOutputFile file(path, database);
  file.Stream().write(bytes.data(), std::streamsize(bytes.size()));
  file.Commit();
}

}  // namespace nrw
