/*
 * Looks the port up in the system's UDP endpoint tables, IPv4 first and IPv6 only if that gave
 * nothing. findIn works for both because the two table types share the field names it reads; the
 * first row with the port decides the owner.
 */
#include "app/callbacks/UdpPortOwners.h"

// In this order: the socket header before the system's, the helper's after both.
#include <winsock2.h>
// clang-format off
#include <windows.h>
#include <iphlpapi.h>
// clang-format on

#include <vector>

namespace {
QString processName(DWORD pid)
{
    // A process that may not be opened gives an empty name; its pid is still reported.
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return QString();
    wchar_t path[MAX_PATH];
    DWORD size = MAX_PATH;
    QString name;
    // size goes in as the buffer's capacity and comes back as the path's length, without the
    // terminator.
    if (::QueryFullProcessImageNameW(process, 0, path, &size))
        name = QString::fromWCharArray(path, static_cast<int>(size)).section(QLatin1Char('\\'), -1);
    ::CloseHandle(process);
    return name;
}

template <typename Table> bool findIn(ULONG family, quint16 port, UdpPortOwner* owner)
{
    // With no buffer, the first call only reports the size needed.
    ULONG size = 0;
    ::GetExtendedUdpTable(nullptr, &size, FALSE, family, UDP_TABLE_OWNER_PID, 0);
    // The table may grow between the two calls.
    std::vector<char> buffer(size + 4096);
    size = static_cast<ULONG>(buffer.size());
    if (::GetExtendedUdpTable(buffer.data(), &size, FALSE, family, UDP_TABLE_OWNER_PID, 0) != NO_ERROR)
        return false;
    const auto* table = reinterpret_cast<const Table*>(buffer.data());
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        // The port is stored in network byte order: 8080 (0x1F90) reads as 0x901F until ntohs
        // swaps it.
        if (ntohs(static_cast<u_short>(table->table[i].dwLocalPort)) != port)
            continue;
        const DWORD pid = table->table[i].dwOwningPid;
        owner->found = true;
        owner->pid = pid;
        owner->ours = pid == ::GetCurrentProcessId();
        if (!owner->ours)
            owner->name = processName(pid);
        return true;
    }
    return false;
}
} // namespace

UdpPortOwner findUdpPortOwner(quint16 port)
{
    UdpPortOwner owner;
    if (!findIn<MIB_UDPTABLE_OWNER_PID>(AF_INET, port, &owner))
        findIn<MIB_UDP6TABLE_OWNER_PID>(AF_INET6, port, &owner);
    return owner;
}
