// Path resolution of the DOS layer: DOS paths expanded and checked, their components
// found through the per-directory name maps, the bindings of names to host names, the
// tunnel table of names handed out, the host names new entries get, and host paths
// turned back into DOS paths.
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>

#include "platform/dos.hpp"
#include "platform/dos_drives.hpp"
#include "platform/dos_impl.hpp"
#include "platform/names.hpp"

namespace pellmar::platform {

// ---------------------------------------------------------------------------------------
// Joining paths

std::string JoinHost(const std::string& dir, std::string_view name) {
  // Adds a slash only where none is there: "/" and "a" give "/a", "/srv" and "a" give "/srv/a".
  // The empty test must come first, as back() needs a character.
  std::string r = dir;
  if (r.empty() || r.back() != '/') r += '/';
  r += name;
  return r;
}

std::string JoinDos(char drive, const std::vector<std::string>& parts) {
  // The root comes out as "C:\" and deeper paths without a trailing backslash, as in "C:\A\B".
  // Callers rely on this when they take substr(2) as the path without its drive.
  std::string r{drive, ':', '\\'};
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) r += '\\';
    r += parts[i];
  }
  return r;
}

// ---------------------------------------------------------------------------------------
// Expanding and resolving

namespace {

// Upper-cases and checks one component; cuts the name to 8 and the extension to 3
// characters as DOS does. False for a name DOS cannot hold.
bool NormalizeComponent(std::string& c, bool allowWild) {
  c = DosUpper(c);
  size_t dot = c.find('.');
  std::string name = c.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : c.substr(dot + 1);
  // Refuses a component that starts with a dot and one with two dots, such as "A.B.C". Expand
  // handles "." and ".." before calling here.
  if (name.empty() || ext.find('.') != std::string::npos) return false;
  // The characters are checked before the cut, so a bad one past the eighth place still refuses
  // the name. They are unsigned so that codes above 127 do not turn negative.
  for (unsigned char ch : name + ext) {
    bool wild = ch == '*' || ch == '?';
    if (wild ? !allowWild : !IsDosNameChar(ch)) return false;
  }
  // "LONGFILENAME.TEXT" becomes "LONGFILE.TEX", and "A." becomes "A".
  if (name.size() > 8) name.resize(8);
  if (ext.size() > 3) ext.resize(3);
  c = ext.empty() ? name : name + "." + ext;
  return true;
}

void SplitDos(std::string_view s, std::vector<std::string>& out) {
  size_t i = 0;
  // The <= lets a trailing separator yield one last empty component: "A\B\" gives "A", "B" and "".
  // Expand uses that to tell a trailing backslash from a doubled one.
  while (i <= s.size()) {
    size_t j = s.find_first_of("\\/", i);
    if (j == std::string_view::npos) j = s.size();
    out.emplace_back(s.substr(i, j - i));
    i = j + 1;
  }
}

}  // namespace

// With check set, a bad component, an inner empty one, a ".." above the root or an overlong path
// is ErrPathNotFound. Without it, these are kept or skipped, and only a bad drive fails. After an
// error, parts may be half filled.
int Dos::Impl::Expand(std::string_view path, char& drive, std::vector<std::string>& parts,
                      bool check, bool wildLast) const {
  drive = current;
  if (path.size() >= 2 && path[1] == ':') {
    drive = char(DosUpper(static_cast<unsigned char>(path[0])));
    path.remove_prefix(2);
  }
  // The range test also guards the index into curDir below.
  if (drive < 'A' || drive > 'Z' || Drive(drive) == nullptr) return ErrInvalidDrive;
  parts.clear();
  std::vector<std::string> given;
  if (path.empty() || (path[0] != '\\' && path[0] != '/')) {
    const std::string& cur = curDir[drive - 'A'];
    // A path without a leading separator, "C:X" too, starts from that drive's own current
    // directory. The root is stored as one backslash and adds no parts; splitting it would give an
    // empty one.
    if (cur.size() > 1) SplitDos(std::string_view(cur).substr(1), parts);
  } else {
    path.remove_prefix(1);
  }
  if (!path.empty()) SplitDos(path, given);
  for (size_t i = 0; i < given.size(); ++i) {
    std::string& c = given[i];
    bool last = i + 1 == given.size();
    if (c.empty()) {
      if (last) continue;  // a trailing backslash
      if (check) return ErrPathNotFound;
      continue;
    }
    if (c == ".") continue;
    if (c == "..") {
      // ".." works on the text alone and may eat into the current directory: "..\X" from "\A\B"
      // gives "\A\X".
      if (!parts.empty()) {
        parts.pop_back();
      } else if (check) {
        return ErrPathNotFound;
      }
      continue;
    }
    if (!NormalizeComponent(c, !check || (last && wildLast))) {
      if (check) return ErrPathNotFound;
      c = DosUpper(c);
    }
    parts.push_back(std::move(c));
  }
  if (check && JoinDos(drive, parts).size() > MaxPathLength) return ErrPathNotFound;
  return DosOk;
}

int Dos::Impl::Resolve(std::string_view path, Resolved& r, bool wildLast) {
  return ResolveAs(path, r, wildLast, Role::Source);
}

int Dos::Impl::ResolveTarget(std::string_view path, Resolved& r) {
  return ResolveAs(path, r, false, Role::Target);
}

int Dos::Impl::ResolveSourceAndTarget(std::string_view from, std::string_view to, bool sameDrive,
                                      Resolved& a, Resolved& b) {
  // The source is resolved first, so its faults are reported before the target's. On DosOk the
  // target may or may not exist; each caller decides which it needs.
  int e = Resolve(from, a);
  if (e != DosOk) return e;
  if (a.isRoot || !a.exists) return ErrFileNotFound;
  e = ResolveTarget(to, b);
  if (e != DosOk) return e;
  if (sameDrive && a.drive != b.drive) return ErrNotSameDevice;
  if (b.isRoot || HasWildcards(b.Last())) return ErrPathNotFound;
  return DosOk;
}

// Walks the host directories one map at a time. A missing parent is an error, but a missing last
// component is DosOk with r.exists false, so callers must test it. Source remembers the names it
// passes, Target may borrow a name from another directory, and Query does neither.
int Dos::Impl::ResolveAs(std::string_view path, Resolved& r, bool wildLast, Role role) {
  const bool target = role == Role::Target;
  const bool remember = role == Role::Source;
  int e = Expand(path, r.drive, r.parts, true, wildLast);
  if (e != DosOk) return e;
  std::string host = Drive(r.drive)->HostDir;
  int err = 0;
  // Written as i + 1 < size because size() - 1 would wrap round for the root's empty list.
  for (size_t i = 0; i + 1 < r.parts.size(); ++i) {
    auto map = cache.Get(host, err);
    if (map == nullptr) return err == EACCES ? ErrAccessDenied : ErrPathNotFound;
    const std::string* bound = BoundHost(*map, r.parts[i]);
    // A binding outranks the DOS name the map itself would give.
    int64_t k = bound ? map->FindHost(*bound) : map->FindDos(r.parts[i]);
    if (k < 0) return ErrPathNotFound;
    const DirEntry& entry = map->At(size_t(k));
    if (!bound && remember) Tunnel(*map, entry.dos, entry.host);
    host = JoinHost(host, entry.host);
  }
  if (r.parts.empty()) {
    if (cache.Get(host, err) == nullptr) return err == EACCES ? ErrAccessDenied : ErrPathNotFound;
    // For the root r.map is not set and there is no last part, so callers must test isRoot before
    // using either.
    r.isRoot = r.exists = true;
    r.hostDir = r.host = host;
    return DosOk;
  }
  r.map = cache.Get(host, err);
  if (r.map == nullptr) return err == EACCES ? ErrAccessDenied : ErrPathNotFound;
  r.hostDir = host;
  const std::string& dos = r.Last();
  if (HasWildcards(dos)) return DosOk;
  const std::string* bound = BoundHost(*r.map, dos);
  std::string targetHost;
  if (target && bound == nullptr) {
    // A name handed out in another directory stands for its host name there. Plain
    // names are the same DOS name whatever their case, so they keep the DOS meaning.
    auto t = tunnel.find(dos);
    // If "LONGNA~1.TXT" was handed out for "long name.txt" in one directory, the same name as a
    // target in another stands for "long name.txt" there. An entry from this same directory is
    // passed over, as the map already answers for it.
    if (t != tunnel.end() && (t->second.dev != r.map->Dev() || t->second.ino != r.map->Ino()) &&
        PlainShortName(t->second.host).empty()) {
      targetHost = t->second.host;
      bound = &targetHost;
    }
  }
  int64_t k = bound ? r.map->FindHost(*bound) : r.map->FindDos(dos);
  if (k >= 0) {
    const DirEntry& entry = r.map->At(size_t(k));
    r.exists = true;
    r.hostName = entry.host;
    r.host = JoinHost(host, entry.host);
    if (remember) Tunnel(*r.map, entry.dos, entry.host);
  }
  if (!targetHost.empty()) {
    // Later calls on this path reach the same host file, also once it is made.
    std::string name = r.exists ? r.hostName : NewHostName(*r.map, dos);
    int64_t here = r.map->FindDos(dos);
    // No binding is needed where the map already leads from this DOS name to that host name.
    if (!name.empty() && (here < 0 || r.map->At(size_t(here)).host != name)) {
      Bind(*r.map, dos, name);
    }
  }
  return DosOk;
}

// Keyed by device and inode, so a directory has the same bindings whatever host path leads to it.
// The pointer leads into the table and must not be used after Unbind for that directory.
const std::string* Dos::Impl::BoundHost(const DirMap& map, const std::string& dos) const {
  if (bindings.empty()) return nullptr;
  auto d = bindings.find({map.Dev(), map.Ino()});
  if (d == bindings.end()) return nullptr;
  auto it = d->second.find(dos);
  return it == d->second.end() ? nullptr : &it->second;
}

void Dos::Impl::Bind(const DirMap& map, const std::string& dos, const std::string& host) {
  bindings[{map.Dev(), map.Ino()}][dos] = host;
}

void Dos::Impl::NoteMade(const Resolved& r, const std::string& host, uint8_t type) {
  // Asks for the path's own last part as DOS name; the answer is the name the map really gave.
  std::string given = cache.NoteAdded(r.hostDir, host, r.Last(), type);
  // Made under a name this directory gave another file before: the path still reaches it.
  if (!given.empty() && given != r.Last() && r.map) Bind(*r.map, r.Last(), host);
}

void Dos::Impl::Unbind(const DirMap& map) {
  if (!bindings.empty()) bindings.erase({map.Dev(), map.Ino()});
}

void Dos::Impl::Tunnel(const DirMap& where, const std::string& dos, std::string_view host) {
  // "README.TXT" for "readme.txt" needs no entry, since NewHostName arrives there by itself. An
  // older entry must still go, or it would bring back another host name.
  if (Cp437ToUtf8(DosLower(dos)) == host) {
    tunnel.erase(dos);  // the lower-case default gives this name anyway
    return;
  }
  if (tunnel.size() >= tunnelLimit) {
    // Names of files that are gone, or of directories the cache no longer holds, are
    // stale: dropping them keeps the table as large as the names in use.
    for (auto it = tunnel.begin(); it != tunnel.end();) {
      DirMap* m = cache.Peek(it->second.dev, it->second.ino);
      bool live = m != nullptr && m->FindHost(it->second.host) >= 0;
      // erase already returns the following entry, which is why the loop head does not advance.
      it = live ? std::next(it) : tunnel.erase(it);
    }
    if (tunnel.size() >= 65536) tunnel.clear();
    // The limit grows with what survives, so a sweep does not run at each new name: 3000 names
    // left give 6000, 1000 give the minimum of 4096.
    tunnelLimit = std::max<size_t>(4096, tunnel.size() * 2);
  }
  // There is one entry per DOS name over all directories, so the last one handed out wins.
  TunnelEntry& t = tunnel[dos];
  t.host = host;
  t.dev = where.Dev();
  t.ino = where.Ino();
}

// Picks the host name by rank: a binding, then the tunnelled name, then the lower-case form. An
// empty result means no name can be had, and callers must not go on to create anything.
std::string Dos::Impl::NewHostName(DirMap& map, const std::string& dos) {
  if (IsDeviceFileName(dos)) return {};  // DOS never lets a file of a device name exist
  if (const std::string* bound = BoundHost(map, dos)) {
    // A bound name is returned even when its file exists. It fails only if it is taken while
    // FindHost has no entry for it.
    return map.HostNameTaken(*bound) && map.FindHost(*bound) < 0 ? std::string() : *bound;
  }
  std::string lower = Cp437ToUtf8(DosLower(dos));
  std::string candidate = lower;
  auto it = tunnel.find(dos);
  if (it != tunnel.end()) {
    // A name that is a valid short name shows as itself; use it only for its own name.
    std::string plain = PlainShortName(it->second.host);
    // With "Makefile" remembered for "MAKEFILE", a new file of that name gets its mixed case back.
    if (plain.empty() || plain == dos) candidate = it->second.host;
  }
  if (!map.HostNameTaken(candidate)) return candidate;
  if (candidate != lower && !map.HostNameTaken(lower)) return lower;
  return {};
}

// ---------------------------------------------------------------------------------------
// Host paths and DOS paths

std::string Dos::Impl::DosPathOf(std::string_view hostPath) {
  std::string p(hostPath);
  if (p.empty()) return {};
  if (p[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) return {};
    p = JoinHost(cwd, p);
  }
  p = NormalizeHostPath(p);
  // The first round takes the path as written, the second with its links resolved, for a path that
  // reaches a drive only through a link.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DriveMapEntry* best = nullptr;
    // Views into p, so they live for one round only: the assignment of real at the end would leave
    // them dangling.
    std::string_view rest, bestRest;
    for (const auto& d : drives) {
      if (HostPathWithin(p, d.HostDir, rest) &&
          (!best || d.HostDir.size() > best->HostDir.size())) {
        best = &d;
        bestRest = rest;
      }
    }
    if (best != nullptr) {
      std::vector<std::string> parts;
      std::string host = best->HostDir;
      size_t i = 0;
      bool ok = true;
      while (ok && i < bestRest.size()) {
        size_t j = bestRest.find('/', i);
        if (j == std::string_view::npos) j = bestRest.size();
        std::string_view c = bestRest.substr(i, j - i);
        i = j + 1;
        int err;
        auto map = cache.Get(host, err);
        int64_t k = map ? map->FindHost(c) : -1;
        // An entry without a DOS name cannot be reached from DOS, so neither can anything below
        // it.
        if (k < 0 || map->At(size_t(k)).dos.empty()) {
          ok = false;
          break;
        }
        parts.push_back(map->At(size_t(k)).dos);
        host = JoinHost(host, c);
      }
      if (ok) {
        std::string dos = JoinDos(best->Letter, parts);
        return dos.size() <= MaxPathLength ? dos : std::string();  // out of DOS's reach
      }
    }
    char real[PATH_MAX];
    // realpath fails for a path that does not exist, and an unchanged result would only repeat the
    // first round; both end with an empty answer.
    if (attempt == 0 && realpath(p.c_str(), real) != nullptr && p != real) {
      p = real;
    } else {
      break;
    }
  }
  return {};
}

std::string Dos::FullPath(std::string_view path) const {
  try {
    char drive;
    std::vector<std::string> parts;
    // Unchecked, so the components need not exist or even be valid; only an unknown drive gives an
    // empty string.
    if (impl_->Expand(path, drive, parts, false, true) != DosOk) return {};
    return JoinDos(drive, parts);
  } catch (...) {
    return {};
  }
}

std::string Dos::DosPathOf(std::string_view hostPath) const {
  try {
    return impl_->DosPathOf(hostPath);
  } catch (...) {
    return {};
  }
}

std::string Dos::HostPathOf(std::string_view dosPath) {
  try {
    Resolved r;
    if (impl_->Resolve(dosPath, r) != DosOk) return {};
    if (r.exists) return r.host;
    // A missing file gets the path it would be created under; a missing parent has already given
    // an empty answer.
    std::string name = impl_->NewHostName(*r.map, r.Last());
    return name.empty() ? std::string() : JoinHost(r.hostDir, name);
  } catch (...) {
    return {};
  }
}

std::string Dos::AliasedHostName(std::string_view dosPath) {
  try {
    // Every alias holds a "~"; other names need no look-up.
    size_t last = dosPath.find_last_of("\\/");
    // The search starts at the last separator, so a "~" in a directory name does not count:
    // "C:\PROGRA~1\A.TXT" returns at once.
    if (dosPath.find('~', last == std::string_view::npos ? 0 : last) == std::string_view::npos)
      return {};
    Resolved r;
    if (impl_->Resolve(dosPath, r) != DosOk || !r.exists || r.isRoot || r.parts.empty()) return {};
    // The file's own name is this short name, "~" included, so it is no alias.
    if (PlainShortName(r.hostName) == r.Last()) return {};
    std::string shown;
    std::string_view rest = r.hostName;
    while (!rest.empty()) {
      char32_t cp = 0;
      size_t length = 1;
      if (DecodeUtf8(rest, cp, length) == Utf8Status::Ok) {
        shown += static_cast<char>(UnicodeToCp437OrQuestion(cp));
      } else {
        shown += '?';
        length = std::max<size_t>(length, 1);
      }
      // The step is at least 1, so that the loop ends on bytes that do not decode, and at most
      // what is left, since remove_prefix past the end is undefined.
      rest.remove_prefix(std::min(length, rest.size()));
    }
    return shown;
  } catch (...) {
    return {};
  }
}

}  // namespace pellmar::platform
