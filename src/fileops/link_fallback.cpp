// Until the DOS layer provides link copies, a structure copy cannot recreate a link and
// reports that as a failure of the walk. The platform's own definition replaces this one.
#include "platform/dos.hpp"

namespace pellmar::platform {

__attribute__((weak)) int Dos::CopyLink(std::string_view, std::string_view) {
  return ErrAccessDenied;
}

}  // namespace pellmar::platform
