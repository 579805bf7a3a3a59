#pragma once
// Two ways for a host to fail on purpose at the socket level: a listener that accepts every
// connection, reads what comes and never answers, and a port that is bound but not
// listening, so every connection to it is refused while nothing else can take the port.

#include <string>
#include <thread>
#include <vector>

namespace zorvik::demo {

class HangingListener {
 public:
  HangingListener() = default;
  ~HangingListener();
  HangingListener(const HangingListener&) = delete;
  HangingListener& operator=(const HangingListener&) = delete;

  // port 0: chosen by the system. False (with error) when the port cannot be bound.
  bool Start(const std::string& host, int port, std::string& error);
  void Stop();
  int Port() const { return port_; }

 private:
  void Run();

  int listenFd_ = -1;
  int wakeFd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

class RefusingPort {
 public:
  RefusingPort() = default;
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  bool Start(const std::string& host, int port, std::string& error);
  void Stop();
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace zorvik::demo
