#include "host/app/outputfile.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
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

std::string MotivoDoLimiteDeArquivo(const std::string& deNovo) {
  return "o arquivo chegou ao limite de tamanho de arquivo deste processo (" + LimiteDeArquivoEmTexto() +
         "); aumente o limite (ulimit -f unlimited) e " + deNovo;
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

// The longest name the folder `dir` takes (NAME_MAX where it does not say).
std::size_t NomeMaximo(const fs::path& dir) {
  const long n = ::pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
  return n > 0 ? std::size_t(n) : std::size_t(NAME_MAX);
}

// A hidden name for the bytes of `stem` in `dir`: "." STEM ".nrw-" SUFFIX,
// the stem cut (at a character's start) so that the whole fits the folder.
std::string NomeEscondido(const fs::path& dir, const std::string& stem, const std::string& sufixo) {
  const std::size_t fixo = 1 + std::strlen(".nrw-") + sufixo.size();
  const std::size_t maximo = NomeMaximo(dir);
  std::size_t cabe = maximo > fixo ? std::min(stem.size(), maximo - fixo) : 0;
  while (cabe > 0 && cabe < stem.size() && (static_cast<unsigned char>(stem[cabe]) & 0xC0) == 0x80) --cabe;
  return "." + stem.substr(0, cabe) + ".nrw-" + sufixo;
}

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
    // A journal that does not exist now may exist while the run reads.
    if (!same) same = CaminhoResolvido(target) == CaminhoResolvido(fs::path(db));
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
  t.Fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (t.Fd >= 0) {
    t.Path = "/proc/self/fd/" + std::to_string(t.Fd);
    // The process's own descriptors must be reachable by name to link it in.
    if (::access(t.Path.c_str(), F_OK) == 0) return t;
    ::close(t.Fd);
    t = TTemporario();
  } else if (errno == EACCES || errno == EPERM || errno == EROFS || errno == ENOSPC || errno == EDQUOT ||
             errno == ENOENT || errno == ENOTDIR) {
    throw Exception("Não foi possível gravar " + shown + ": " + MotivoDaFalha(errno) + ".");
  }
#endif
  std::string templ = (dir / NomeEscondido(dir, stem, "XXXXXX")).string();
  std::vector<char> name(templ.begin(), templ.end());
  name.push_back('\0');
  t.Fd = mkostemp(name.data(), O_CLOEXEC);
  if (t.Fd < 0) throw Exception("Não foi possível gravar " + shown + ": " + MotivoDaFalha(errno) + ".");
  t.Path = fs::path(name.data());
  t.Named = true;
  return t;
}

// Writes `n` bytes whole to `fd`; the errno of a write that failed, else 0.
int EscreverTudo(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (w == 0) return EIO;
    p += w;
    n -= std::size_t(w);
  }
  return 0;
}

// The signals that end nrw, held back while the outputs are linked in and
// renamed, so that a hidden name never outlives the run.
struct TSinaisRetidos {
  sigset_t Antes;
  TSinaisRetidos() {
    sigset_t todos;
    sigemptyset(&todos);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&todos, sig);
    pthread_sigmask(SIG_BLOCK, &todos, &Antes);
  }
  ~TSinaisRetidos() { pthread_sigmask(SIG_SETMASK, &Antes, nullptr); }
  TSinaisRetidos(const TSinaisRetidos&) = delete;
  TSinaisRetidos& operator=(const TSinaisRetidos&) = delete;
};

}  // namespace

// The stream's buffer: the bytes go to the temporary file's descriptor in
// blocks; the first write that fails is kept with its errno (the stream
// then fails), so that the message can say why.
class TOutputFile::TBuffer final : public std::streambuf {
public:
  explicit TBuffer(int fd) : FFd(fd), FBloco(1 << 16) { setp(FBloco.data(), FBloco.data() + FBloco.size()); }
  int Erro() const { return FErro; }

protected:
  int_type overflow(int_type c) override {
    if (!Esvaziar()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return Esvaziar() ? 0 : -1; }

private:
  bool Esvaziar() {
    if (FErro == 0) FErro = EscreverTudo(FFd, pbase(), std::size_t(pptr() - pbase()));
    setp(FBloco.data(), FBloco.data() + FBloco.size());
    return FErro == 0;
  }
  int FFd;
  std::vector<char> FBloco;
  int FErro = 0;
};

fs::path CaminhoResolvido(const fs::path& p) {
  std::error_code ec;
  const fs::path absoluto = fs::absolute(p, ec);
  if (ec) return p.lexically_normal();
  const fs::path r = fs::weakly_canonical(absoluto, ec);
  return ec ? absoluto.lexically_normal() : r;
}

bool SameExistingFile(const std::string& a, const std::string& b) {
  struct stat x {}, y {};
  return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && SameStat(x, y);
}

TOutputFile::TOutputFile(const std::string& path, const std::string& database) : FPath(path), FOut(nullptr) {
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
      // A name the folder does not take would fail only when the run ends.
      if (FTarget.filename().string().size() > NomeMaximo(dir))
        throw Exception("Não foi possível gravar " + shown + ": " + MotivoDaFalha(ENAMETOOLONG) + ".");
      if (fs::exists(st) && ::access(FTarget.c_str(), W_OK) != 0)
        throw Exception("Não foi possível gravar " + shown + ": " + MotivoDaFalha(errno) + ".");
      Abrir(CreateTemp(dir, FTarget.filename().string(), shown));
    }
  }
  FBuffer = std::make_unique<TBuffer>(FFd);
  FOut.rdbuf(FBuffer.get());
}

void TOutputFile::Abrir(TTemporario t) {
  FTmp = std::move(t.Path);
  FFd = t.Fd;
  FNamed = t.Named;
}

void TOutputFile::Descartar() noexcept {
  std::error_code ec;
  if (FNamed) fs::remove(FTmp, ec);
  if (FFd >= 0) ::close(FFd);
  FFd = -1;
  FNamed = false;
}

TOutputFile::~TOutputFile() {
  if (FDone) return;
  Desligar();
  Descartar();
}

std::string TOutputFile::Name() const { return FMode == Mode::StdOut ? "a saída padrão" : Mostrar(fs::path(FPath)); }

void TOutputFile::VerificarEscrita() const {
  if (FDone || !FBuffer || FBuffer->Erro() == 0) return;
  const int erro = FBuffer->Erro();
  // A write past the process's file-size limit fails with EFBIG, or stops
  // short at the limit.
  const uint64_t limite = LimiteDeArquivo();
  struct stat st {};
  if (erro == EFBIG || (limite > 0 && ::fstat(FFd, &st) == 0 && uint64_t(st.st_size) >= limite))
    throw Exception("Não foi possível gravar " + Name() + ": " + MotivoDoLimiteDeArquivo() + ".");
  throw Exception("Não foi possível gravar " + Name() + ": " + MotivoDaFalha(erro) + ".");
}

void TOutputFile::Concluir() {
  FOut.flush();
  VerificarEscrita();
  if (!FOut) throw Exception("Não foi possível gravar " + Name() + ": " + MotivoDaFalha(EIO) + ".");
}

void TOutputFile::Copiar() {
  int destino = STDOUT_FILENO;
  if (FMode == Mode::InPlace) {
    destino = ::open(FTarget.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (destino < 0) throw Exception("Não foi possível gravar " + Name() + ": " + MotivoDaFalha(errno) + ".");
  } else {
    std::cout.flush();
  }
  std::vector<char> bloco(1 << 16);
  off_t onde = 0;
  int erro = 0;
  for (;;) {
    const ssize_t n = ::pread(FFd, bloco.data(), bloco.size(), onde);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) erro = errno;
      break;
    }
    onde += n;
    if ((erro = EscreverTudo(destino, bloco.data(), std::size_t(n))) != 0) break;
  }
  if (FMode == Mode::InPlace && ::close(destino) != 0 && erro == 0) erro = errno;
  if (erro != 0) throw Exception("Não foi possível gravar " + Name() + ": " + MotivoDaFalha(erro) + ".");
}

void TOutputFile::Ligar() {
  // The replaced file's permissions carry over to the new one; a new file
  // gets the usual permissions (the temporary is private).
  std::error_code ec;
  const fs::file_status old = fs::status(FTarget, ec);
  mode_t modo;
  if (!ec && fs::is_regular_file(old)) {
    modo = mode_t(old.permissions()) & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    modo = 0666 & ~mask;
  }
  ::fchmod(FFd, modo);
  if (FNamed) {
    FLigado = FTmp;
    return;
  }
  // The unnamed file gets a fresh hidden name beside the target.
  const fs::path dir = FTarget.has_parent_path() ? FTarget.parent_path() : fs::path(".");
  const std::string origem = "/proc/self/fd/" + std::to_string(FFd);
  int erro = EEXIST;
  for (int tentativa = 0; tentativa < 100 && erro == EEXIST; ++tentativa) {
    char sufixo[48];
    std::snprintf(sufixo, sizeof sufixo, "%d-%d-%d", int(getpid()), tentativa, int(::random() % 1000000));
    const fs::path nome = dir / NomeEscondido(dir, FTarget.filename().string(), sufixo);
    if (::linkat(AT_FDCWD, origem.c_str(), AT_FDCWD, nome.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      FLigado = nome;
      return;
    }
    erro = errno;
  }
  throw Exception("Não foi possível gravar " + Name() + ": " + MotivoDaFalha(erro) + ".");
}

void TOutputFile::Renomear() {
  std::error_code ec;
  fs::rename(FLigado, FTarget, ec);
  if (ec) throw Exception("Não foi possível gravar " + Name() + ": " + MotivoDaFalha(ec.value()) + ".");
  FLigado.clear();
  FNamed = false;  // the temporary is the target now
}

void TOutputFile::Desligar() noexcept {
  if (!FLigado.empty() && !FNamed) ::unlink(FLigado.c_str());
  FLigado.clear();
}

void PublicarJuntos(const std::vector<TOutputFile*>& saidas) {
  std::vector<TOutputFile*> todas;
  for (TOutputFile* s : saidas)
    if (s && !s->FDone) todas.push_back(s);
  // Held back from the first name linked in until every hidden name is
  // renamed or removed (declared first, so released last).
  std::optional<TSinaisRetidos> retidos;
  struct TFim {
    std::vector<TOutputFile*>& Todas;
    ~TFim() {
      for (TOutputFile* f : Todas) {
        f->Desligar();
        f->Descartar();
        f->FDone = true;
      }
    }
  } fim{todas};
  // Every write of every output checked before any is published.
  for (TOutputFile* f : todas) f->Concluir();
  // A device's or standard output's bytes go out first: their writes may
  // still fail, a rename hardly.
  for (TOutputFile* f : todas)
    if (f->FMode != TOutputFile::Mode::Replace) f->Copiar();
  retidos.emplace();
  for (TOutputFile* f : todas)
    if (f->FMode == TOutputFile::Mode::Replace) f->Ligar();
  for (TOutputFile* f : todas)
    if (f->FMode == TOutputFile::Mode::Replace) f->Renomear();
}

void TOutputFile::Commit() { PublicarJuntos({this}); }

bool TOutputFile::Reaches(const fs::path& path) const {
  if (IsStandardOutput()) return false;
  return CaminhoResolvido(FTarget) == CaminhoResolvido(path) || SameExistingFile(FTarget.string(), path.string());
}

void RefuseSameOutput(const TOutputFile& a, const TOutputFile& b) {
  if (!b.IsStandardOutput() && a.Reaches(b.Target()))
    throw Exception("O relatório e a exportação não podem ir para o mesmo arquivo (" + Mostrar(a.Target()) + ").");
}

void RefuseInputAsOutput(const TOutputFile& out, const std::string& input, const std::string& shownInput) {
  if (out.Reaches(fs::path(input)))
    throw Exception("A saída " + out.Name() + " é " + shownInput + ", que o relatório lê: escolha outro arquivo.");
}

std::string ArquivoTemporarioAoLado(const std::string& target, const std::string& shown) {
  const fs::path alvo(target);
  const fs::path dir = alvo.has_parent_path() ? alvo.parent_path() : fs::path(".");
  int erro = EEXIST;
  for (int tentativa = 0; tentativa < 100 && erro == EEXIST; ++tentativa) {
    char sufixo[48];
    std::snprintf(sufixo, sizeof sufixo, "%d-%06d", int(getpid()), int(::random() % 1000000));
    const fs::path nome = dir / NomeEscondido(dir, alvo.filename().string(), sufixo);
    const int fd = ::open(nome.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0) {
      ::close(fd);
      return nome.string();
    }
    erro = errno;
  }
  throw Exception("Não foi possível criar " + shown + ": " + MotivoDaFalha(erro) + ".");
}

void WriteFileWhole(const std::string& path, const std::string& bytes, const std::string& database) {
  TOutputFile file(path, database);
  file.Stream().write(bytes.data(), std::streamsize(bytes.size()));
  file.Commit();
}

}  // namespace nrw
