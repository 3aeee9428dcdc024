#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The few socket calls the stand-in libraries make, over BSD sockets on Linux
// and Winsock on Windows. A handle is a plain integer; `none` is no socket.
// Each blocking wait also watches a wake handle, so another thread can cut it
// short (a pipe on Linux, a loopback datagram socket on Windows).
namespace SimSocket {
using Handle = std::intptr_t;
constexpr Handle none = -1;

// Makes a wake pair: [0] is watched, [1] is poked. False when the system has none.
bool openWake(Handle pair[2]);
void poke(Handle wakeWrite);
void drain(Handle wakeRead);
void closeWake(Handle pair[2]);

// Connects to host:port (IPv4) within timeoutMs; none on failure or when woken.
// The connected socket blocks and has Nagle's delay off.
Handle connectTcp(const std::string& host, unsigned short port, int timeoutMs, Handle wakeRead);

enum class Wait { Readable, TimedOut, Woken, Interrupted, Failed };
// timeoutMs < 0 waits without limit.
Wait waitReadable(Handle socket, Handle wakeRead, int timeoutMs);

// Bytes received, 0 at the end of the stream, < 0 on error (-2: interrupted, retry).
long receive(Handle socket, char* data, std::size_t size);
// Bytes sent, < 0 on error (-2: interrupted, retry). Never raises SIGPIPE.
long sendSome(Handle socket, const char* data, std::size_t size);
void shutdownAndClose(Handle socket);

Handle openDatagram();
void sendDatagramToLoopback(Handle socket, const char* data, std::size_t size, unsigned short port);
void closeDatagram(Handle socket);
} // namespace SimSocket
