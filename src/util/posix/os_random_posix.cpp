#include <sys/random.h>

#include <cerrno>
#include <system_error>

#include "util/qen_guid.h"

namespace k27305 {

// Loops because getrandom may deliver fewer bytes than asked; an interrupted call (EINTR) is
// retried, and any other error throws with errno. A size of 0 reads nothing.
void OsRandomBytes(std::uint8_t* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = getrandom(buffer + done, size - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "reading random bytes from the system");
    }
    done += static_cast<std::size_t>(got);
  }
}

}  // namespace k27305
