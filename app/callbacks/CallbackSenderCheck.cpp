/*
 * Judges a sender by who holds its port: lookup answers are cached by port, this process's sockets
 * are accepted, others refused. Whether a refusal is to be said is decided apart from the cache,
 * by process id or else by port.
 */
#include "app/callbacks/CallbackSenderCheck.h"

CallbackSenderCheck::CallbackSenderCheck(Lookup lookup) : m_lookup(std::move(lookup)) {}

CallbackSenderCheck::Verdict CallbackSenderCheck::check(quint16 senderPort)
{
    Verdict verdict;
    if (m_acceptOthers) {
        verdict.accept = true;
        return verdict;
    }
    const auto known = m_known.constFind(senderPort);
    if (known != m_known.constEnd()) {
        verdict.owner = known.value();
    } else {
        ++m_lookups;
        verdict.owner = m_lookup ? m_lookup(senderPort) : UdpPortOwner();
        // A port whose socket is already gone is not remembered: the next
        // datagram from it may come from a new holder.
        if (verdict.owner.found) {
            // Dropping every entry costs fresh lookups only; what was reported is kept apart, so
            // it is not said again.
            if (m_known.size() >= kMaxRemembered)
                m_known.clear();
            m_known.insert(senderPort, verdict.owner);
        }
    }
    if (verdict.owner.ours) {
        verdict.accept = true;
        return verdict;
    }
    if (verdict.owner.pid > 0) {
        verdict.report = !m_reportedPids.contains(verdict.owner.pid);
        m_reportedPids.insert(verdict.owner.pid);
    } else {
        verdict.report = !m_reportedPorts.contains(senderPort);
        m_reportedPorts.insert(senderPort);
    }
    // The count rises only for a new holder: the 32nd is still said, the 33rd is refused silently.
    if (verdict.report && ++m_reports > kMaxReports)
        verdict.report = false;
    return verdict;
}

QString CallbackSenderCheck::dropText(quint16 senderPort, const UdpPortOwner& owner)
{
    // Tested first: a default owner has pid 0 too and would get the text below.
    if (!owner.found)
        return QStringLiteral("已丢弃来源不明的交易回报（发送端口 %1 已无进程持有），只接收本进程交易库的回报")
            .arg(senderPort);
    if (owner.pid <= 0)
        return QStringLiteral("已丢弃其他进程发来的交易回报（发送端口 %1，进程无法识别），只接收本进程交易库的回报")
            .arg(senderPort);
    return QStringLiteral("已丢弃其他进程发来的交易回报：%1（进程号 %2，发送端口 %3），只接收本进程交易库的回报")
        .arg(owner.name.isEmpty() ? QStringLiteral("未知程序") : owner.name)
        .arg(owner.pid)
        .arg(senderPort);
}
