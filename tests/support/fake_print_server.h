// A print server on a loopback port that answers every request of the print
// system (IPP over HTTP) late, with no printers, or never answers at all; it
// counts the connections and requests. Point CUPS_SERVER at address() (the
// guard ScopedPrintServerEnv does) to see what the program asks of a slow or
// dead print server. Used by the tests and the preview benchmark.
#pragma once

#include <QByteArray>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qvtest {

// Listens on a loopback port the kernel picks; one acceptor thread accepts connections and starts
// a handler thread per connection, which reads requests in a loop and answers each after delayMs_
// with an empty successful IPP reply. The counters are atomics because handlers write them while
// the test reads them.
class FakePrintServer {
public:
    // delayMs < 0: the server reads the requests and never answers.
    explicit FakePrintServer(int delayMs) : delayMs_(delayMs) {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel choose a free port, read back by getsockname below, so parallel
        // test runs do not collide.
        a.sin_port = 0;
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_, 16);
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    ~FakePrintServer() {
        // stopping_ is set first so the loops end; shutting the listening socket makes a blocked
        // accept fail, and shutting each client makes a blocked recv return 0; only then can the
        // joins finish, even with a server that never answers.
        stopping_ = true;
        ::shutdown(listen_, SHUT_RDWR);
        ::close(listen_);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (int fd : clients_) ::shutdown(fd, SHUT_RDWR);
        }
        acceptor_.join();
        for (std::thread& t : handlers_) t.join();
        // Descriptors are closed only after every handler has ended, so no handler reads a
        // descriptor number the system could hand out again.
        for (int fd : clients_) ::close(fd);
    }

    FakePrintServer(const FakePrintServer&) = delete;
    FakePrintServer& operator=(const FakePrintServer&) = delete;

    QByteArray address() const { return "127.0.0.1:" + QByteArray::number(port_); }
    int connections() const { return connections_.load(); }
    int requests() const { return requests_.load(); }

private:
    void acceptLoop() {
        while (!stopping_) {
            const int fd = ::accept(listen_, nullptr, nullptr);
            // A failed accept, as after the shutdown in the destructor, ends the loop.
            if (fd < 0) return;
            ++connections_;
            std::lock_guard<std::mutex> lock(mutex_);
            clients_.push_back(fd);
            handlers_.emplace_back([this, fd] { serve(fd); });
        }
    }

    // Reads one HTTP request (head and body by Content-Length or chunks).
    bool readRequest(int fd, QByteArray& buffer, QByteArray& body) {
        auto fill = [&] {
            char chunk[4096];
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) return false;
            buffer.append(chunk, int(n));
            return true;
        };
        qsizetype headEnd;
        while ((headEnd = buffer.indexOf("\r\n\r\n")) < 0)
            if (!fill()) return false;
        const QByteArray head = buffer.left(headEnd).toLower();
        // Removing only the head, and below only the body, keeps bytes of a following request in
        // buffer for the next call on the same connection.
        buffer.remove(0, headEnd + 4);
        body.clear();
        if (const qsizetype at = head.indexOf("content-length:"); at >= 0) {
            const qsizetype eol = head.indexOf("\r\n", at);
            // The value starts 15 characters past the match, the length of "content-length:";
            // "content-length: 42" leaves " 42", trimmed to 42. A value that is no number reads as
            // 0, an empty body.
            const int length = head.mid(at + 15, eol < 0 ? -1 : eol - at - 15).trimmed().toInt();
            while (buffer.size() < length)
                if (!fill()) return false;
            body = buffer.left(length);
            buffer.remove(0, length);
        } else if (head.contains("transfer-encoding: chunked")) {
            while (true) {
                qsizetype eol;
                while ((eol = buffer.indexOf("\r\n")) < 0)
                    if (!fill()) return false;
                const int size = buffer.left(eol).trimmed().toInt(nullptr, 16);
                // A chunk is its hex size line, CRLF, size bytes and CRLF; "1a\r\n" announces 26
                // bytes, so 4 + 26 + 2 bytes must be buffered. The zero-size chunk ends the body.
                while (buffer.size() < eol + 2 + size + 2)
                    if (!fill()) return false;
                body += buffer.mid(eol + 2, size);
                buffer.remove(0, eol + 2 + size + 2);
                if (size == 0) break;
            }
        }
        return true;
    }

    void serve(int fd) {
        QByteArray buffer, body;
        while (!stopping_ && readRequest(fd, buffer, body)) {
            ++requests_;
            // With a negative delay, requests are still read and counted but nothing is sent, so
            // the client waits until its own timeout.
            if (delayMs_ < 0) continue; // never answers
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs_));
            // successful-ok, the request's id, the two required attributes and nothing else.
            auto attr = [](char tag, const QByteArray& name, const QByteArray& value) {
                // Each attribute is the tag byte, the name length as two big-endian bytes, the
                // name, then the value the same way; "attributes-charset" has 18 characters,
                // giving the length bytes 0x00 0x12.
                QByteArray a(1, tag);
                a += char(name.size() >> 8);
                a += char(name.size() & 0xff);
                a += name;
                a += char(value.size() >> 8);
                a += char(value.size() & 0xff);
                a += value;
                return a;
            };
            QByteArray ipp("\x02\x00\x00\x00", 4);
            ipp += body.size() >= 8 ? body.mid(4, 4) : QByteArray("\x00\x00\x00\x01", 4);
            ipp += '\x01';
            ipp += attr('\x47', "attributes-charset", "utf-8");
            ipp += attr('\x48', "attributes-natural-language", "en-us");
            ipp += '\x03';
            const QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " +
                                     QByteArray::number(ipp.size()) + "\r\n\r\n" + ipp;
            // MSG_NOSIGNAL keeps a client that already closed from raising SIGPIPE and ending the
            // test process; a failed send ends this handler.
            if (::send(fd, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL) < 0) return;
        }
    }

    int delayMs_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::vector<int> clients_;
    std::vector<std::thread> handlers_;
    std::thread acceptor_;
};

// CUPS_SERVER set to a server's address for the guard's lifetime.
class ScopedPrintServerEnv {
public:
    explicit ScopedPrintServerEnv(const FakePrintServer& server) : old_(qgetenv("CUPS_SERVER")), had_(qEnvironmentVariableIsSet("CUPS_SERVER")) {
        qputenv("CUPS_SERVER", server.address());
    }
    ~ScopedPrintServerEnv() {
        if (had_) qputenv("CUPS_SERVER", old_);
        else qunsetenv("CUPS_SERVER");
    }

private:
    QByteArray old_;
    bool had_;
};

} // namespace qvtest
