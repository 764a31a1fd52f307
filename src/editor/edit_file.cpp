// Loading and saving the editor's file through the DOS layer.
#include "editor/edit_file.hpp"

#include <vector>

#include "platform/dos.hpp"
#include "session/session.hpp"

namespace pellmar::editor {

namespace {

using namespace platform;

// Reads up to maxBytes from an open handle; the DOS error of the read.
int ReadUpTo(Dos& dos, int h, size_t maxBytes, std::string& out) {
  out.clear();
  std::vector<char> chunk(32768);
  while (out.size() < maxBytes) {
    size_t want = std::min(chunk.size(), maxBytes - out.size());
    size_t done = 0;
    int e = dos.Read(h, chunk.data(), want, done);
    if (e != DosOk) return e;
    out.append(chunk.data(), done);
    if (done < want) break;
  }
  return DosOk;
}

int FileSize(Dos& dos, int h, int64_t& size) {
  int64_t pos = 0;
  int e = dos.Seek(h, 0, SeekEnd, size);
  if (e != DosOk) return e;
  return dos.Seek(h, 0, SeekStart, pos);
}

int WriteAndClose(Dos& dos, int h, std::string_view bytes, bool truncate) {
  size_t done = 0;
  int e = bytes.empty() ? int(DosOk) : dos.Write(h, bytes.data(), bytes.size(), done);
  if (e == DosOk && done != bytes.size()) e = ErrDiskFull;
  if (e == DosOk && truncate) e = dos.Write(h, nullptr, 0, done);
  int c = dos.Close(h);
  return e != DosOk ? e : c;
}

}  // namespace

LoadResult LoadFile(Session& s, std::string_view name, const LoadOptions& options,
                    EditBuffer& buffer) {
  buffer.Load({});
  if (name.empty()) return LoadResult::NewText;
  Dos& dos = s.dos;
  uint8_t attr = 0;
  int e = dos.GetAttr(name, attr);
  if (e == DosOk && (attr & AttrDirectory)) return LoadResult::ReadError;
  int h = -1;
  e = dos.Open(name, OpenRead | (options.ReadOnlyKind ? ShareDenyWrite : 0), h);
  if (e == ErrFileNotFound) return LoadResult::NewText;
  // A file that is there but cannot be opened is never taken for a new one: saving the
  // empty text would replace it.
  if (e != DosOk) return LoadResult::ReadError;
  int64_t size = 0;
  if (FileSize(dos, h, size) != DosOk) {
    (void)dos.Close(h);  // the read error is what counts
    return LoadResult::ReadError;
  }
  bool partial = false;
  size_t want = static_cast<size_t>(size);
  if (size > static_cast<int64_t>(MaxFileSize)) {
    if (!options.ReadOnlyKind) {
      (void)dos.Close(h);
      return LoadResult::TooLarge;
    }
    partial = true;
    want = MaxFileSize;
  }
  std::string bytes;
  e = ReadUpTo(dos, h, want, bytes);
  int c = dos.Close(h);
  if (e != DosOk || c != DosOk) return LoadResult::ReadError;
  // A file that grew while it was read is taken as far as it was asked for; one that
  // shrank is what was read.
  if (!partial && options.RefuseReadOnly && e == DosOk && dos.GetAttr(name, attr) == DosOk &&
      (attr & AttrReadOnly)) {
    return LoadResult::ReadOnly;
  }
  buffer.Load(bytes);
  return partial ? LoadResult::Partial : LoadResult::Loaded;
}

ui::Msg LoadMessage(LoadResult r) {
  switch (r) {
    case LoadResult::ReadError:
      return ui::Msg::ReadFile;
    case LoadResult::TooLarge:
      return ui::Msg::FileTooLarge;
    case LoadResult::ReadOnly:
      return ui::Msg::NonExpert;
    default:
      return ui::Msg{};
  }
}

int SaveBytesSafely(Session& s, std::string_view name, std::string_view bytes) {
  Dos& dos = s.dos;
  std::string full = dos.FullPath(name);
  uint8_t attr = 0;
  bool exists = dos.GetAttr(full, attr) == DosOk;
  if (exists && (attr & (AttrDirectory | AttrVolume))) return ErrAccessDenied;
  // A read-only file (saved in expert mode) is writable while it is saved.
  bool readOnly = exists && (attr & AttrReadOnly);
  int e = DosOk;
  if (readOnly && (e = dos.SetAttr(full, uint8_t(attr & ~AttrReadOnly))) != DosOk) return e;
  const uint8_t kept =
      exists ? uint8_t((attr & (AttrReadOnly | AttrHidden | AttrSystem)) | AttrArchive)
             : uint8_t(AttrArchive);
  auto restore = [&] {
    if (readOnly) (void)dos.SetAttr(full, attr);  // as far as it goes: the save failed already
  };

  // 1. The whole new text goes to a temporary beside the file: a full disk or a directory
  // without write access shows here, while the old file is untouched.
  int h = -1;
  e = dos.CreateSide(full, {.Replace = exists}, h);
  if (e != DosOk) {
    restore();
    return e;
  }
  size_t done = 0;
  e = bytes.empty() ? int(DosOk) : dos.Write(h, bytes.data(), bytes.size(), done);
  if (e == DosOk && done != bytes.size()) e = ErrDiskFull;
  if (e != DosOk) {
    (void)dos.AbandonSide(h);
    restore();
    return e;
  }

  // 2. A file of one name takes the temporary's place, with its permissions, owner where
  // possible and DOS attributes.
  if (!exists || dos.LinkCount(full) <= 1) {
    e = dos.CommitSide(h, kept);
    if (e != DosOk) restore();
    return e;
  }

  // 3. A file with several hard links is rewritten in place, so that every name keeps
  // seeing it. The temporary has proved the space and goes first; the old bytes are kept
  // to be put back should the rewrite fail after all.
  (void)dos.AbandonSide(h);
  std::string old;
  if (dos.Open(full, OpenRead, h) == DosOk) {
    ReadUpTo(dos, h, 64u << 20, old);
    (void)dos.Close(h);
  }
  e = dos.Open(full, OpenWrite, h);
  if (e == DosOk) {
    e = WriteAndClose(dos, h, bytes, true);
    if (e != DosOk && dos.Open(full, OpenWrite, h) == DosOk) WriteAndClose(dos, h, old, true);
  }
  // The text is where it belongs; attributes the file system refuses do not undo that.
  (void)dos.SetAttr(full, e == DosOk ? kept : attr);
  return e;
}

int ReadWholeFile(Session& s, std::string_view name, size_t maxSize, std::string& bytes) {
  Dos& dos = s.dos;
  uint8_t attr = 0;
  if (dos.GetAttr(name, attr) == DosOk && (attr & AttrDirectory)) return ErrAccessDenied;
  int h = -1;
  int e = dos.Open(name, OpenRead | ShareDenyWrite, h);
  if (e != DosOk) return e;
  int64_t size = 0;
  e = FileSize(dos, h, size);
  if (e == DosOk && size > static_cast<int64_t>(maxSize)) e = ErrInsufficientMemory;
  if (e == DosOk) e = ReadUpTo(dos, h, static_cast<size_t>(size), bytes);
  int c = dos.Close(h);
  return e != DosOk ? e : c;
}

}  // namespace pellmar::editor
