/*
 * Opens IPv4 TCP sockets that misbehave on purpose. HangingListener binds and listens, then runs
 * one poll thread that accepts connections and reads and drops their input without ever writing.
 * RefusingPort only binds, so the port stays held without listening. Both use BoundSocket, which
 * reads back the port actually bound, so a requested port 0 is reported by Port() as the system's
 * choice. HangingListener's Stop wakes the thread through an eventfd before joining it, then
 * closes the listening and wake descriptors.
 */
#include "SilentPorts.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zorvik::demo {
namespace {

// A TCP socket bound to host:port (IPv4), or -1 with error set.
int BoundSocket(const std::string& host, int port, std::string& error, int& boundPort) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::strerror(errno);
    return -1;
  }
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) {
    error = "not an IPv4 address: " + host;
    ::close(fd);
    return -1;
  }
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    error = "cannot bind " + host + ":" + std::to_string(port) + ": " + std::strerror(errno);
    ::close(fd);
    return -1;
  }
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  boundPort = ntohs(addr.sin_port);
  return fd;
}

}  // namespace

HangingListener::~HangingListener() { Stop(); }

bool HangingListener::Start(const std::string& host, int port, std::string& error) {
  listenFd_ = BoundSocket(host, port, error, port_);
  if (listenFd_ < 0) return false;
  if (::listen(listenFd_, 64) != 0) {
    error = std::strerror(errno);
    ::close(listenFd_);
    listenFd_ = -1;
    return false;
  }
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
  thread_ = std::thread([this] { Run(); });
  return true;
}

void HangingListener::Run() {
  // Slot 0 is the listener and slot 1 the wake eventfd; accepted connections are appended from
  // index 2, which is why both client loops start there.
  std::vector<pollfd> fds{{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
  for (;;) {
    if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
    if (fds[1].revents) break;
    if (fds[0].revents & POLLIN) {
      int c = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c >= 0) fds.push_back({c, POLLIN, 0});
    }
    // Read and drop whatever the clients send; close only what they closed.
    for (size_t i = 2; i < fds.size();) {
      if (fds[i].revents) {
        char buf[4096];
        ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
        // A read of 0 means the client closed and a negative one an error. The entry is erased
        // without advancing i, because the next entry has moved into this slot.
        if (n <= 0) {
          ::close(fds[i].fd);
          fds.erase(fds.begin() + static_cast<long>(i));
          continue;
        }
      }
      fds[i].revents = 0;
      ++i;
    }
  }
  for (size_t i = 2; i < fds.size(); ++i) ::close(fds[i].fd);
}

void HangingListener::Stop() {
  if (thread_.joinable()) {
    uint64_t one = 1;
    (void)!::write(wakeFd_, &one, sizeof one);
    thread_.join();
  }
  if (listenFd_ >= 0) ::close(listenFd_);
  if (wakeFd_ >= 0) ::close(wakeFd_);
  listenFd_ = wakeFd_ = -1;
}

RefusingPort::~RefusingPort() { Stop(); }

bool RefusingPort::Start(const std::string& host, int port, std::string& error) {
  fd_ = BoundSocket(host, port, error, port_);
  return fd_ >= 0;
}

void RefusingPort::Stop() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace zorvik::demo
