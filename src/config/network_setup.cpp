// The network set-up file.
#include "config/network_setup.hpp"

#include "config/settings.hpp"
#include "platform/names.hpp"
#include "session/session.hpp"

namespace pellmar::config {

namespace {

// Line i (0-based) of a text, at most 80 characters; empty when the text has fewer.
bool TextLine(std::string_view text, int index, std::string& line) {
  // Ctrl+Z ends the text as in DOS; without one, find gives npos and substr keeps everything.
  text = text.substr(0, text.find('\x1A'));
  size_t pos = 0;
  for (int i = 0; i < index; ++i) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) return false;
    pos = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  if (pos >= text.size()) return false;
  size_t end = text.find_first_of("\r\n", pos);
  if (end == std::string_view::npos) end = text.size();
  line = std::string(text.substr(pos, std::min<size_t>(end - pos, 80)));
  return true;
}

std::string WithBackslash(std::string dir) {
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  return dir;
}

}  // namespace

void ParseNetworkSetupText(std::string_view text, NetworkSetup& net) {
  net.NetworkUserDirectory.clear();
  net.NetworkSharedDirectory.clear();
  std::string user;
  if (TextLine(text, 0, user)) {
    // This turns "D:\" into "D:"; ReadNetworkSetup puts the backslash back before it enters the
    // directory.
    if (!user.empty() && user.back() == '\\') user.pop_back();
    user = platform::DosUpper(user);
    net.NetworkUserDirectory = user;
    // The result can be ignored: with no second line the shared directory stays empty from the
    // clear above.
    TextLine(text, 1, net.NetworkSharedDirectory);
  }
}

bool ReadNetworkSetup(Session& s) {
  NetworkSetup& net = s.network;
  net = NetworkSetup{};
  std::string path = WithBackslash(s.prog.ProgramDirectory) + s.prog.BaseName + ".NET";
  int handle = -1;
  if (s.dos.Open(path, static_cast<uint8_t>(platform::OpenRead | s.prog.ReadShareMode), handle) !=
      platform::DosOk)
    return false;
  std::string text;
  char buffer[4096];
  while (text.size() < 4096) {
    size_t done = 0;
    // A read error ends the loop just as the end of the file does, and what was read so far is
    // parsed.
    if (s.dos.Read(handle, buffer, sizeof buffer, done) != platform::DosOk || done == 0) break;
    text.append(buffer, done);
  }
  (void)s.dos.Close(handle);  // read only: the text is complete
  ParseNetworkSetupText(text, net);

  if (!net.NetworkSharedDirectory.empty()) {
    platform::SearchRec rec;
    std::string log = WithBackslash(net.NetworkSharedDirectory) + s.prog.BaseName + ".LOG";
    if (s.dos.FindFirst(log,
                        platform::AttrReadOnly | platform::AttrHidden | platform::AttrSystem |
                            platform::AttrArchive,
                        rec) == platform::DosOk)
      net.CurrentLogStamp = static_cast<int32_t>(rec.Time);
  }
  if (net.NetworkUserDirectory.empty()) return false;

  // The directory must be enterable; every drive keeps its current directory.
  std::string target = net.NetworkUserDirectory;
  // A bare "D:" means the current directory of D, so without the backslash the root would not be
  // tested.
  if (target.size() == 2 && target[1] == ':') target += '\\';
  char drive = target.size() >= 2 && target[1] == ':' ? target[0] : s.dos.CurrentDrive();
  std::string before;
  // ChDir changes the current directory of the target's drive, so that drive's directory is noted
  // first.
  bool known = s.dos.GetCurDir(drive, before) == platform::DosOk;
  net.NetworkMode = s.dos.ChDir(target) == platform::DosOk;
  if (net.NetworkMode && known) (void)s.dos.ChDir(before);  // it was current a moment ago
  return net.NetworkMode;
}

// Depends on NetworkMode, so ReadNetworkSetup has to run first. For "F:\U1" and base name "AB" the
// stem is "F:\U1\AB".
std::string FormUserFileStem(const Session& s) {
  if (s.network.NetworkMode) return WithBackslash(s.network.NetworkUserDirectory) + s.prog.BaseName;
  if (!s.prog.UserDirectory.empty()) return WithBackslash(s.prog.UserDirectory) + s.prog.BaseName;
  return WithBackslash(s.prog.ProgramDirectory) + s.prog.BaseName;
}

}  // namespace pellmar::config
