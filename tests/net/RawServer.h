#pragma once
// A raw HTTP peer on 127.0.0.1 (port chosen by the system) for the fetch tests: it records the
// request bytes exactly as they arrive and answers each connection with the next scripted
// answer, or holds the connection open without answering. An answer is fixed bytes, or a
// writer that streams to the connection until the client goes away (endless bodies, a
// trickle); the hostile ones are below.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zorvik::test {

// Sends all of data unless the client has gone or stop is set; false then.
inline bool SendAll(int socket, std::string_view data, const std::atomic<bool>& stop) {
  while (!data.empty()) {
    pollfd p{socket, POLLOUT, 0};
    if (stop) return false;
    if (poll(&p, 1, 100) <= 0) continue;
    ssize_t n = send(socket, data.data(), data.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

struct Answer {
  using Writer = std::function<void(int socket, const std::atomic<bool>& stop)>;
  Answer(std::string b) : bytes(std::move(b)) {}
  Answer(const char* b) : bytes(b) {}
  Answer(Writer w) : writer(std::move(w)) {}
  std::string bytes;  // empty (and no writer): accept, read the request, never answer
  Writer writer;
};

class RawServer {
 public:
  explicit RawServer(std::vector<Answer> answers) : responses_(answers.begin(), answers.end()) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    listen(fd_, 16);
    thread_ = std::thread([this] { Serve(); });
  }
  ~RawServer() {
    stop_ = true;
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
    for (int c : held_) close(c);
  }

  int Port() const { return port_; }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Request bytes in arrival order, one per connection.
  std::vector<std::string> Requests() {
    std::lock_guard lock(m_);
    return requests_;
  }
  size_t ConnectionCount() {
    std::lock_guard lock(m_);
    return connections_;
  }
  // One more answer, after those given so far.
  void Add(Answer answer) {
    std::lock_guard lock(m_);
    responses_.push_back(std::move(answer));
  }

 private:
  static std::string ReadRequest(int c) {
    std::string req;
    char buf[4096];
    size_t need = std::string::npos;
    for (;;) {
      pollfd p{c, POLLIN, 0};
      if (poll(&p, 1, 2000) <= 0) break;
      ssize_t n = recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      req.append(buf, static_cast<size_t>(n));
      if (req[0] == '\x16') break;  // a TLS hello: no HTTP request follows
      size_t end = req.find("\r\n\r\n");
      if (end != std::string::npos && need == std::string::npos) {
        need = end + 4;
        std::string lower = req.substr(0, end);
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        size_t cl = lower.find("\r\ncontent-length: ");
        if (cl != std::string::npos) need += std::stoul(lower.substr(cl + 18));
      }
      if (need != std::string::npos && req.size() >= need) break;
    }
    return req;
  }

  void Serve() {
    while (!stop_) {
      int c = accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      Answer response("");
      {
        std::lock_guard lock(m_);
        ++connections_;
        if (!responses_.empty()) {
          response = std::move(responses_.front());
          responses_.pop_front();
        }
      }
      std::string req = ReadRequest(c);
      {
        std::lock_guard lock(m_);
        requests_.push_back(req);
      }
      if (response.writer) {
        response.writer(c, stop_);
      } else if (response.bytes.empty()) {
        held_.push_back(c);  // never answered
        continue;
      }
      SendAll(c, response.bytes, stop_);
      shutdown(c, SHUT_WR);
      close(c);
    }
  }

  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex m_;
  std::deque<Answer> responses_;
  std::vector<std::string> requests_;
  std::vector<int> held_;
  size_t connections_ = 0;
  std::thread thread_;
};

// A complete response with a body and the given extra header lines (each ending in "\r\n").
inline std::string HttpResponse(const std::string& body, const std::string& extraHeaders = {},
                                const std::string& status = "200 OK") {
  return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
         extraHeaders + "\r\n" + body;
}

// A chunked body that never ends.
inline Answer EndlessChunkedBody() {
  return Answer([](int c, const std::atomic<bool>& stop) {
    if (!SendAll(c, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", stop)) return;
    const std::string chunk = "10000\r\n" + std::string(0x10000, 'e') + "\r\n";
    while (SendAll(c, chunk, stop)) {
    }
  });
}

// A head, then one body byte every intervalMs for as long as the client listens.
inline Answer Trickle(std::string head, int intervalMs) {
  return Answer([head = std::move(head), intervalMs](int c, const std::atomic<bool>& stop) {
    if (!SendAll(c, head, stop)) return;
    while (SendAll(c, "t", stop)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
    }
  });
}

}  // namespace zorvik::test
