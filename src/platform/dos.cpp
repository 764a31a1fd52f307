// DOS file services over the host file system (temporary stubs; the real layer follows).
#include "platform/dos.hpp"

namespace pellmar::platform {

struct Dos::Impl {
  std::vector<DriveMapEntry> drives;
  char current = 'C';
};

Dos::Dos(std::string_view) : impl_(std::make_unique<Impl>()) {
  impl_->drives.push_back({'C', "/", ""});
}
Dos::~Dos() = default;
const std::vector<DriveMapEntry>& Dos::Drives() const { return impl_->drives; }
bool Dos::DriveExists(char letter) const { return letter == 'C'; }
char Dos::CurrentDrive() const { return impl_->current; }
int Dos::SetCurrentDrive(char) { return DosOk; }
int Dos::GetCurDir(char, std::string& dir) const { dir = "C:\\"; return DosOk; }
int Dos::ChDir(std::string_view) { return DosOk; }
int Dos::DiskFree(char, DiskSpace& space) const { space = {}; return DosOk; }
int Dos::VolumeLabel(char, std::string& label) const { label.clear(); return DosOk; }
std::string Dos::FullPath(std::string_view path) const { return std::string(path); }
int Dos::FindFirst(std::string_view, uint8_t, SearchRec&) { return ErrNoMoreFiles; }
int Dos::FindNext(SearchRec&) { return ErrNoMoreFiles; }
int Dos::GetAttr(std::string_view, uint8_t& attr) { attr = 0; return ErrFileNotFound; }
int Dos::SetAttr(std::string_view, uint8_t) { return ErrFileNotFound; }
int Dos::GetFileTime(int, uint32_t& time) { time = 0; return ErrInvalidHandle; }
int Dos::SetFileTime(int, uint32_t) { return ErrInvalidHandle; }
int Dos::SetPathTime(std::string_view, uint32_t) { return ErrFileNotFound; }
int Dos::Open(std::string_view, uint8_t, int& handle) { handle = -1; return ErrFileNotFound; }
int Dos::Create(std::string_view, uint8_t, int& handle) { handle = -1; return ErrPathNotFound; }
int Dos::CreateNew(std::string_view, uint8_t, int& handle) { handle = -1; return ErrPathNotFound; }
int Dos::Read(int, void*, size_t, size_t& done) { done = 0; return ErrInvalidHandle; }
int Dos::Write(int, const void*, size_t, size_t& done) { done = 0; return ErrInvalidHandle; }
int Dos::Seek(int, int64_t, SeekFrom, int64_t& position) { position = 0; return ErrInvalidHandle; }
int Dos::Close(int) { return ErrInvalidHandle; }
int Dos::Delete(std::string_view) { return ErrFileNotFound; }
int Dos::Rename(std::string_view, std::string_view) { return ErrFileNotFound; }
int Dos::MkDir(std::string_view) { return ErrPathNotFound; }
int Dos::RmDir(std::string_view) { return ErrPathNotFound; }
bool Dos::SameFile(std::string_view, std::string_view) { return false; }
std::string Dos::DosPathOf(std::string_view) const { return {}; }
std::string Dos::HostPathOf(std::string_view) { return {}; }
std::string Dos::EnsureDriveFor(std::string_view) { return {}; }

uint32_t PackTime(const DosDateTime& t) {
  return (uint32_t((t.Year - 1980) << 9 | t.Month << 5 | t.Day) << 16) |
         uint32_t(t.Hour << 11 | t.Minute << 5 | t.Second / 2);
}
DosDateTime UnpackTime(uint32_t p) {
  DosDateTime t;
  t.Year = 1980 + int(p >> 25);
  t.Month = int(p >> 21) & 15;
  t.Day = int(p >> 16) & 31;
  t.Hour = int(p >> 11) & 31;
  t.Minute = int(p >> 5) & 63;
  t.Second = int(p & 31) * 2;
  return t;
}

}  // namespace pellmar::platform
