// Winsock form of the stand-in libraries' sockets. select() rather than
// WSAPoll, which on some Windows versions never reports a refused connect.
#include "sim/core/SimSocket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace SimSocket {
namespace {

// Runs WSAStartup once, on the first call from whichever thread comes first, and remembers the
// result. A failure is remembered too and not retried. The functions that create sockets or look
// up hosts call this first, since Winsock refuses them before startup.
bool started()
{
    static const bool ok = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ok;
}

// SOCKET is unsigned and has its own invalid value, so raw and handleOf translate between it and
// none instead of relying on a cast alone.
SOCKET raw(Handle handle)
{
    return handle == none ? INVALID_SOCKET : static_cast<SOCKET>(handle);
}

Handle handleOf(SOCKET socket)
{
    return socket == INVALID_SOCKET ? none : static_cast<Handle>(socket);
}

// Gives select() its timeout: null, which waits without limit, for a negative value, otherwise
// storage filled in. 1500 ms becomes 1 s and 500000 microseconds. The result points into storage,
// which must live until select() returns.
timeval* timeoutOf(int timeoutMs, timeval* storage)
{
    if (timeoutMs < 0)
        return nullptr;
    storage->tv_sec = timeoutMs / 1000;
    storage->tv_usec = (timeoutMs % 1000) * 1000;
    return storage;
}

void setBlocking(SOCKET socket, bool blocking)
{
    u_long nonBlocking = blocking ? 0 : 1;
    ::ioctlsocket(socket, FIONBIO, &nonBlocking);
}

} // namespace

bool openWake(Handle pair[2])
{
    // Set before the first early return, so a failed call leaves no stale handles for closeWake.
    pair[0] = pair[1] = none;
    if (!started())
        return false;
    // One loopback datagram socket, connected to itself: a byte sent makes it
    // readable, and select() can watch it beside the TCP socket.
    SOCKET socket = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (socket == INVALID_SOCKET)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    // The order matters: bind with port 0 lets the system pick a free port, getsockname writes
    // that port into address, and connect then aims the socket at itself. Once connected, it takes
    // datagrams from its own address alone, so other local programs cannot wake it.
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::closesocket(socket);
        return false;
    }
    // Without this, drain would block in recv once the queue is empty.
    setBlocking(socket, false);
    // Both entries hold the same socket, which is why closeWake closes just the first.
    pair[0] = pair[1] = handleOf(socket);
    return true;
}

void poke(Handle wakeWrite)
{
    if (wakeWrite == none)
        return;
    const char byte = 1;
    ::send(raw(wakeWrite), &byte, 1, 0);
}

void drain(Handle wakeRead)
{
    char buffer[16];
    // Ends when recv fails because nothing is queued, so several pokes count as one wake.
    while (wakeRead != none && ::recv(raw(wakeRead), buffer, sizeof buffer, 0) > 0) {
    }
}

void closeWake(Handle pair[2])
{
    if (pair[0] != none)
        ::closesocket(raw(pair[0]));
    pair[0] = pair[1] = none;
}

Handle connectTcp(const std::string& host, unsigned short port, int timeoutMs, Handle wakeRead)
{
    if (!started())
        return none;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found)
        return none;
    SOCKET socket = ::socket(found->ai_family, found->ai_socktype, found->ai_protocol);
    if (socket == INVALID_SOCKET) {
        ::freeaddrinfo(found);
        return none;
    }
    // Not inherited by programs the host starts.
    ::SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
    // connect() then returns at once with WSAEWOULDBLOCK, and select() does the waiting.
    setBlocking(socket, false);
    const int result = ::connect(socket, found->ai_addr, static_cast<int>(found->ai_addrlen));
    ::freeaddrinfo(found);
    if (result != 0 && ::WSAGetLastError() != WSAEWOULDBLOCK) {
        ::closesocket(socket);
        return none;
    }
    if (result != 0) {
        fd_set writable, failed, woken;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_ZERO(&woken);
        FD_SET(socket, &writable);
        // Winsock reports a failed connect in the exception set, not the writable one; without it
        // a refusal would look like a timeout.
        FD_SET(socket, &failed);
        if (wakeRead != none)
            FD_SET(raw(wakeRead), &woken);
        timeval storage;
        // Winsock ignores the first argument, so 0 does here.
        const int ready = ::select(0, &woken, &writable, &failed, timeoutOf(timeoutMs, &storage));
        // Besides timeout and failure, a wake also abandons the attempt, even if the socket has
        // just become writable.
        if (ready <= 0 || FD_ISSET(socket, &failed) || !FD_ISSET(socket, &writable) ||
            (wakeRead != none && FD_ISSET(raw(wakeRead), &woken))) {
            ::closesocket(socket);
            return none;
        }
        // Confirms that the connect ended without a pending error.
        int error = 0;
        int length = sizeof error;
        if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0 || error != 0) {
            ::closesocket(socket);
            return none;
        }
    }
    // Callers of receive and sendSome expect a blocking socket, as the header says.
    setBlocking(socket, true);
    const BOOL one = TRUE;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    return handleOf(socket);
}

// Both handles share one set, which select() overwrites with those that are ready, so it is built
// afresh on each call.
Wait waitReadable(Handle socket, Handle wakeRead, int timeoutMs)
{
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(raw(socket), &readable);
    if (wakeRead != none)
        FD_SET(raw(wakeRead), &readable);
    timeval storage;
    const int ready = ::select(0, &readable, nullptr, nullptr, timeoutOf(timeoutMs, &storage));
    if (ready < 0)
        return ::WSAGetLastError() == WSAEINTR ? Wait::Interrupted : Wait::Failed;
    if (ready == 0)
        return Wait::TimedOut;
    // The wake goes first; unread data keeps the socket readable for the next call.
    if (wakeRead != none && FD_ISSET(raw(wakeRead), &readable))
        return Wait::Woken;
    // A closed or reset connection counts as readable too; receive then returns 0 or an error.
    return Wait::Readable;
}

long receive(Handle socket, char* data, std::size_t size)
{
    const int got = ::recv(raw(socket), data, static_cast<int>(size), 0);
    if (got == SOCKET_ERROR)
        return ::WSAGetLastError() == WSAEINTR ? -2 : -1;
    return got;
}

// May send fewer bytes than size; the caller has to send the rest.
long sendSome(Handle socket, const char* data, std::size_t size)
{
    const int sent = ::send(raw(socket), data, static_cast<int>(size), 0);
    if (sent == SOCKET_ERROR)
        return ::WSAGetLastError() == WSAEINTR ? -2 : -1;
    return sent;
}

void shutdownAndClose(Handle socket)
{
    if (socket == none)
        return;
    ::shutdown(raw(socket), SD_BOTH);
    ::closesocket(raw(socket));
}

Handle openDatagram()
{
    // A datagram socket may be the first one opened, so startup cannot be taken for granted.
    if (!started())
        return none;
    return handleOf(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
}

void sendDatagramToLoopback(Handle socket, const char* data, std::size_t size, unsigned short port)
{
    if (socket == none)
        return;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::sendto(raw(socket), data, static_cast<int>(size), 0, reinterpret_cast<const sockaddr*>(&target), sizeof target);
}

void closeDatagram(Handle socket)
{
    if (socket != none)
        ::closesocket(raw(socket));
}

} // namespace SimSocket
