// A small HTTP server for tests: it listens on 127.0.0.1 at an ephemeral port in
// a thread of its own, answers each path as scripted, records the request
// lines, and stops when destroyed or after a fixed lifetime, whichever comes first.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// One thread takes one connection at a time: Serve accepts it, Answer reads the request and sends
// the scripted reply, then the socket is closed. A stalled or endless reply therefore holds up
// every later client. The test thread and the server thread share replies_ and lines_ under
// mutex_. The waits are short polls with Running() tested between them, so the thread notices the
// stop flag or the deadline soon and the destructor's join can return.
class LoopbackHttpServer {
public:
    // Truncated announces twice the body's size and then closes, so it needs a body that is not
    // empty. Stall announces 100 bytes and sends none. Endless gives no length and keeps sending.
    enum class Mode { Normal, Truncated, Stall, Endless };
    struct Reply {
        int status = 200;
        std::string body;
        std::string location;  // a redirect target
        Mode mode = Mode::Normal;
    };

    explicit LoopbackHttpServer(std::chrono::seconds lifetime = std::chrono::seconds(30))
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port; getsockname below reads back which one, for
        // Url.
        a.sin_port = 0;
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 16);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        deadline_ = std::chrono::steady_clock::now() + lifetime;
        // Started last, because Serve reads fd_ and deadline_ without a lock.
        thread_ = std::thread([this] { Serve(); });
    }
    // The descriptor is closed only after the join, as the thread polls it until then.
    ~LoopbackHttpServer()
    {
        stop_ = true;
        thread_.join();
        close(fd_);
    }

    // May be called while the server runs. Answer works on a copy, so a new script counts from the
    // next request on. The path must match whole, with any query string.
    void Script(const std::string& path, const Reply& reply)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        replies_[path] = reply;
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::vector<std::string> RequestLines()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

private:
    bool Running() const { return !stop_ && std::chrono::steady_clock::now() < deadline_; }

    void Serve()
    {
        while (Running()) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0)
                continue;
            const int c = accept(fd_, nullptr, nullptr);
            if (c >= 0) {
                Answer(c);
                close(c);
            }
        }
    }

    // send may take only part of the data, so the loop goes on from what was taken. MSG_NOSIGNAL
    // turns a client that has gone into an error return instead of a signal that would end the
    // test process.
    bool SendAll(int c, const std::string& data)
    {
        std::size_t at = 0;
        while (at < data.size() && Running()) {
            pollfd p{c, POLLOUT, 0};
            if (poll(&p, 1, 20) <= 0)
                continue;
            const ssize_t n = send(c, data.data() + at, data.size() - at, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            at += static_cast<std::size_t>(n);
        }
        return at == data.size();
    }

    void Answer(int c)
    {
        std::string request;
        char buf[4096];
        while (request.find("\r\n\r\n") == std::string::npos && Running()) {
            pollfd p{c, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0)
                continue;
            const ssize_t n = recv(c, buf, sizeof buf, 0);
            // A client that closes before the blank line gets no answer, and its request is not
            // recorded.
            if (n <= 0)
                return;
            request.append(buf, static_cast<std::size_t>(n));
        }
        const std::string line = request.substr(0, request.find("\r\n"));
        const std::size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
        // The path lies between the first and the last space: "GET /a HTTP/1.1" gives "/a". With
        // fewer than two spaces it is empty.
        const std::string path = sp1 != std::string::npos && sp2 > sp1 ? line.substr(sp1 + 1, sp2 - sp1 - 1) : "";
        Reply r;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
            auto it = replies_.find(path);
            if (it != replies_.end())
                r = it->second;
            else
                r.status = 404;
        }
        std::string head = "HTTP/1.1 " + std::to_string(r.status) + " Scripted\r\nConnection: close\r\n";
        if (!r.location.empty())
            head += "Location: " + r.location + "\r\n";
        switch (r.mode) {
        case Mode::Normal:
            SendAll(c, head + "Content-Length: " + std::to_string(r.body.size()) + "\r\n\r\n" + r.body);
            break;
        case Mode::Truncated:
            SendAll(c, head + "Content-Length: " + std::to_string(r.body.size() * 2) + "\r\n\r\n" + r.body);
            break;
        case Mode::Stall:
            SendAll(c, head + "Content-Length: 100\r\n\r\n");
            while (Running()) {  // until the client lets go
                pollfd p{c, POLLIN, 0};
                char b;
                // recv returns 0 once the client has closed; bytes it still sends are read and
                // dropped.
                if (poll(&p, 1, 10) > 0 && recv(c, &b, 1, 0) <= 0)
                    break;
            }
            break;
        case Mode::Endless:
            if (SendAll(c, head + "\r\n"))
                while (Running() && SendAll(c, std::string(4096, 'x'))) {
                }
            break;
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::chrono::steady_clock::time_point deadline_;
    std::mutex mutex_;
    std::map<std::string, Reply> replies_;
    std::vector<std::string> lines_;
    std::thread thread_;
};
