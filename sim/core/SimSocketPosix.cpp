/*
 * Implements the socket calls with file descriptors and poll(). openWake makes a pipe whose read
 * end is handed to connectTcp and waitReadable; a poke on the write end from another thread makes
 * their poll() return early. The byte stays in the pipe until drain reads it, so a wait begun
 * before draining reports Woken at once. A socket from connectTcp goes through waitReadable,
 * receive and sendSome and ends in shutdownAndClose. Descriptors are opened close-on-exec, so a
 * program started with exec does not inherit them.
 */
#include "sim/core/SimSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace SimSocket {

bool openWake(Handle pair[2])
{
    int fds[2];
    // Both ends are non-blocking: poke must not hang on a full pipe, and drain must stop once the
    // pipe is empty.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pair[0] = pair[1] = none;
        return false;
    }
    pair[0] = fds[0];
    pair[1] = fds[1];
    return true;
}

void poke(Handle wakeWrite)
{
    if (wakeWrite < 0)
        return;
    const char byte = 1;
    // The result can be ignored: when the pipe is full it is already readable, so the wake is
    // pending anyway.
    [[maybe_unused]] ssize_t written = ::write(static_cast<int>(wakeWrite), &byte, 1);
}

void drain(Handle wakeRead)
{
    char buffer[16];
    // Reads until the pipe is empty, so several pokes count as one wake.
    while (wakeRead >= 0 && ::read(static_cast<int>(wakeRead), buffer, sizeof buffer) > 0) {
    }
}

void closeWake(Handle pair[2])
{
    for (int i = 0; i < 2; ++i) {
        if (pair[i] >= 0)
            ::close(static_cast<int>(pair[i]));
        // Resetting the entry makes a second closeWake do nothing.
        pair[i] = none;
    }
}

Handle connectTcp(const std::string& host, unsigned short port, int timeoutMs, Handle wakeRead)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found)
        return none;
    // Non-blocking from the start, so connect() returns at once and the wait can be bounded and
    // woken in poll().
    const int fd = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, found->ai_protocol);
    if (fd < 0) {
        ::freeaddrinfo(found);
        return none;
    }
    const int result = ::connect(fd, found->ai_addr, found->ai_addrlen);
    ::freeaddrinfo(found);
    if (result != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return none;
    }
    if (result != 0) {
        // poll() skips a negative descriptor, so a wakeRead of none simply leaves the wake out.
        pollfd fds[2] = {{fd, POLLOUT, 0}, {static_cast<int>(wakeRead), POLLIN, 0}};
        // A wake wins even when the connection completes at the same moment.
        if (::poll(fds, 2, timeoutMs) <= 0 || (fds[1].revents & POLLIN)) {
            ::close(fd);
            return none;
        }
        // A refused connection also makes the socket writable; SO_ERROR tells the two apart.
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            ::close(fd);
            return none;
        }
    }
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

Wait waitReadable(Handle socket, Handle wakeRead, int timeoutMs)
{
    pollfd fds[2] = {{static_cast<int>(socket), POLLIN, 0}, {static_cast<int>(wakeRead), POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeoutMs);
    if (ready < 0)
        return errno == EINTR ? Wait::Interrupted : Wait::Failed;
    if (ready == 0)
        return Wait::TimedOut;
    // The wake is tested first; data waiting on the socket stays there for the next wait.
    if (fds[1].revents & POLLIN)
        return Wait::Woken;
    // A hang-up or error on the socket lands here too, and the following receive reports it.
    return Wait::Readable;
}

long receive(Handle socket, char* data, std::size_t size)
{
    const ssize_t got = ::recv(static_cast<int>(socket), data, size, 0);
    if (got < 0)
        return errno == EINTR ? -2 : -1;
    return static_cast<long>(got);
}

// May send fewer bytes than size; the caller has to send the rest.
long sendSome(Handle socket, const char* data, std::size_t size)
{
    const ssize_t sent = ::send(static_cast<int>(socket), data, size, MSG_NOSIGNAL);
    if (sent < 0)
        return errno == EINTR ? -2 : -1;
    return static_cast<long>(sent);
}

void shutdownAndClose(Handle socket)
{
    if (socket < 0)
        return;
    ::shutdown(static_cast<int>(socket), SHUT_RDWR);
    ::close(static_cast<int>(socket));
}

Handle openDatagram()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    return fd < 0 ? none : fd;
}

void sendDatagramToLoopback(Handle socket, const char* data, std::size_t size, unsigned short port)
{
    if (socket < 0)
        return;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::sendto(static_cast<int>(socket), data, size, 0, reinterpret_cast<const sockaddr*>(&target), sizeof target);
}

void closeDatagram(Handle socket)
{
    if (socket >= 0)
        ::close(static_cast<int>(socket));
}

} // namespace SimSocket
