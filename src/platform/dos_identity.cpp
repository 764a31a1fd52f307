// Identities and targets in the DOS layer: the calls that act only when a path still
// names the file the caller saw (device, inode and host name), the identity of a path,
// and a copy's or move's target looked up by host name.
#include "platform/dos.hpp"
#include "platform/dos_impl.hpp"
#include "platform/names.hpp"

namespace pellmar::platform {

// Looks the file up by its host name rather than by whatever path resolves to now, so a DOS name
// that has come to lead to another host file can still be accepted and steered back to the
// expected one.
int Dos::Impl::Expect(std::string_view path, const FileId& expect, bool absentOk) {
  if (expect.Host.empty()) return ErrFileNotFound;
  Resolved r;
  int e = Resolve(path, r);
  if (e != DosOk) return e;
  if (r.isRoot || HasWildcards(r.Last())) return ErrFileNotFound;
  int64_t k = r.map->FindHost(expect.Host);
  if (k < 0) {
    // A known identity means the caller saw the file, so its absence is an error even with
    // absentOk: Create over a listed file that has since gone gives ErrFileNotFound, not a new
    // file.
    if (!absentOk || expect.Known()) {
      cache.Invalidate(r.hostDir);  // whatever the panel shows is out of date
      return ErrFileNotFound;
    }
    if (r.map->HostNameTaken(expect.Host)) return ErrFileExists;
  } else {
    // Here the caller saw no such file, so one has appeared since; refusing keeps Create from
    // truncating it.
    if (absentOk && !expect.Known()) return ErrFileExists;
    struct stat st;
    std::string host = JoinHost(r.hostDir, expect.Host);
    // lstat takes a link's own identity, as Identify does. Device and inode are compared together
    // because inode numbers repeat across file systems.
    if (lstat(host.c_str(), &st) != 0 || (expect.Known() && (uint64_t(st.st_dev) != expect.Dev ||
                                                             uint64_t(st.st_ino) != expect.Ino))) {
      cache.Invalidate(r.hostDir);
      return ErrFileNotFound;
    }
  }
  // The plain call that follows a check resolves path afresh; this binding is what leads it to the
  // same host file.
  if (r.hostName != expect.Host) Bind(*r.map, r.Last(), expect.Host);
  Tunnel(*r.map, r.Last(), expect.Host);  // the name stands for this file from here on
  return DosOk;
}

DosError Dos::Check(std::string_view path, const FileId& expect) {
  return DosError(Guarded([&] { return impl_->Expect(path, expect, false); }));
}

DosError Dos::Delete(std::string_view path, const FileId& expect) {
  int e = Guarded([&] { return impl_->Expect(path, expect, false); });
  return DosError(e != DosOk ? e : Delete(path));
}

DosError Dos::Remove(std::string_view path, const FileId& expect) {
  int e = Guarded([&] { return impl_->Expect(path, expect, false); });
  return DosError(e != DosOk ? e : Remove(path));
}

DosError Dos::RmDir(std::string_view path, const FileId& expect) {
  int e = Guarded([&] { return impl_->Expect(path, expect, false); });
  // A missing directory is reported in DOS as path not found; other codes pass unchanged.
  return DosError(e != DosOk ? e == ErrFileNotFound ? ErrPathNotFound : e : RmDir(path));
}

DosError Dos::Rename(std::string_view from, std::string_view to, const FileId& expect) {
  int e = Guarded([&] { return impl_->Expect(from, expect, false); });
  return DosError(e != DosOk ? e : Rename(from, to));
}

DosError Dos::SetAttr(std::string_view path, uint8_t attr, const FileId& expect) {
  int e = Guarded([&] { return impl_->Expect(path, expect, false); });
  return DosError(e != DosOk ? e : SetAttr(path, attr));
}

DosError Dos::SetPathTime(std::string_view path, uint32_t time, const FileId& expect) {
  int e = Guarded([&] { return impl_->Expect(path, expect, false); });
  return DosError(e != DosOk ? e : SetPathTime(path, time));
}

DosError Dos::Open(std::string_view path, uint8_t mode, int& handle, const FileId& expect) {
  // Set before the check, since a refusal returns without reaching the plain Open that would reset
  // it.
  handle = -1;
  int e = Guarded([&] { return impl_->Expect(path, expect, false); });
  return DosError(e != DosOk ? e : Open(path, mode, handle));
}

DosError Dos::Create(std::string_view path, uint8_t attr, int& handle, const FileId& expect) {
  handle = -1;
  // Unlike the other checked calls here, absence is allowed: a host name without an identity asks
  // for a new file, one with an identity for overwriting that very file.
  int e = Guarded([&] { return impl_->Expect(path, expect, true); });
  return DosError(e != DosOk ? e : Create(path, attr, handle));
}

DosError Dos::Identify(std::string_view path, FileId& id) {
  return DosError(Guarded([&] {
    // Cleared first, so a failed call leaves an empty host name, which Expect refuses.
    id = {};
    Resolved r;
    int e = impl_->Resolve(path, r);
    if (e != DosOk) return e;
    if (r.isRoot || !r.exists) return int(ErrFileNotFound);
    struct stat st;
    if (lstat(r.host.c_str(), &st) != 0) return int(ErrFileNotFound);
    id.Host = r.hostName;
    id.Dev = uint64_t(st.st_dev);
    id.Ino = uint64_t(st.st_ino);
    return int(DosOk);
  }));
}

DosError Dos::FindTarget(std::string_view path, uint8_t attrMask, SearchRec& rec) {
  return DosError(Guarded([&] {
    rec.Cursor.reset();
    rec.Id = {};
    Resolved r;
    int e = impl_->ResolveTarget(path, r);
    if (e != DosOk) return e;
    if (r.isRoot) return int(ErrPathNotFound);
    if (HasWildcards(r.Last())) return int(ErrPathNotFound);
    if (!r.exists) {
      // Device and inode stay unset, so this Id can go to Create as a file expected to be absent.
      rec.Id.Host = impl_->NewHostName(*r.map, r.Last());
      return int(ErrFileNotFound);
    }
    EntryInfo info;
    // Same code as for an absent target, but Id.Host stays empty here.
    if (!StatEntry(r.host, r.hostName, info) || !Admitted(info.attr, attrMask)) {
      return int(ErrFileNotFound);
    }
    int64_t k = r.map->FindHost(r.hostName);
    // The map's DOS name is preferred because the typed name may be bound to a file listed under
    // another one.
    FillSearchRec(rec, k >= 0 ? r.map->At(size_t(k)).dos : r.Last(), r.hostName, info);
    return int(DosOk);
  }));
}

DosError Dos::GetTargetAttr(std::string_view path, uint8_t& attr) {
  return DosError(Guarded([&] {
    Resolved r;
    int e = impl_->ResolveTarget(path, r);
    return e != DosOk ? e : AttrOf(r, attr);
  }));
}

}  // namespace pellmar::platform
