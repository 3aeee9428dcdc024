// Who sent a callback datagram: the holder of the sender's port found from
// process-folder tables fed to the reader, and the decision taken on it, once
// per port, with one report per other process.

#include "app/callbacks/CallbackSenderCheck.h"
#include "app/callbacks/ProcUdpSockets.h"

#include <QtTest>

namespace {
// The column titles do not line up word for word with the data: tx_queue and rx_queue are two
// titles but one colon-joined value, and so are tr and tm->when. Splitting on spaces puts the
// inode at index 11 in the titles and at index 9 in a row.
const QByteArray kHeader =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode ref pointer "
    "drops\n";
const QByteArray kHeader6 =
    "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
    "tm->when retrnsmt   uid  timeout inode ref pointer drops\n";

// Builds one IPv4 row in which the local address and the inode vary. The inode is the link between
// the two halves of the fake machine: the same number must appear in a "socket:[...]" link of some
// process for the row to have a findable holder.
QByteArray line(const QByteArray& local, quint64 inode)
{
    return "  12: " + local + " 00000000:0000 07 00000000:00000000 00:00000000 00000000  1000        0 " +
           QByteArray::number(inode) + " 2 0000000000000000 0\n";
}

// As line(), but both addresses are 32 hex digits wide, as udp6 writes them.
QByteArray line6(const QByteArray& local, quint64 inode)
{
    return "  40: " + local +
           " 00000000000000000000000000000000:0000 07 00000000:00000000 00:00000000 00000000  "
           "1000        0 " +
           QByteArray::number(inode) + " 2 0000000000000000 0\n";
}

// A process folder as tables: files by path, folder entries, link targets.
struct FakeProc {
    QMap<QString, QByteArray> files;
    QMap<QString, QStringList> folders;
    QMap<QString, QString> links;
    // Counts listings of "/proc" itself, so a search through other processes shows up as a number
    // above 0. Listing "/proc/self/fd" does not count.
    int processFolderReads = 0;

    // Appends the pid to the "/proc" listing and lays out its comm file and fd links. Descriptors
    // 0 and 1 are not sockets, so a reader has to pass over links of other kinds. Sockets are
    // numbered from 5: process 200 with inodes 9002, 9003 and 9005 gets descriptors 5, 6 and 7.
    void addProcess(qint64 pid, const QString& comm, const QList<quint64>& socketInodes)
    {
        const QString folder = QStringLiteral("/proc/%1").arg(pid);
        folders[QStringLiteral("/proc")] << QString::number(pid);
        files[folder + QStringLiteral("/comm")] = comm.toUtf8() + "\n";
        QStringList fds{QStringLiteral("0"), QStringLiteral("1")};
        links[folder + QStringLiteral("/fd/0")] = QStringLiteral("/dev/null");
        links[folder + QStringLiteral("/fd/1")] = QStringLiteral("pipe:[77]");
        int fd = 5;
        for (quint64 inode : socketInodes) {
            fds << QString::number(fd);
            links[folder + QStringLiteral("/fd/%1").arg(fd)] = QStringLiteral("socket:[%1]").arg(inode);
            ++fd;
        }
        folders[folder + QStringLiteral("/fd")] = fds;
    }
    // Copies the process's fd list and links as they stand now, so it has to run after
    // addProcess() for the same pid. Called earlier it would copy an empty list, and this
    // process's own sockets would no longer be found through "/proc/self".
    void setSelf(qint64 pid)
    {
        links[QStringLiteral("/proc/self")] = QString::number(pid);
        const QString own = QStringLiteral("/proc/%1/fd").arg(pid);
        folders[QStringLiteral("/proc/self/fd")] = folders.value(own);
        for (const QString& fd : folders.value(own))
            links[QStringLiteral("/proc/self/fd/") + fd] = links.value(own + QLatin1Char('/') + fd);
    }
    // The returned functions hold a pointer to this object, so it must stay in place and outlive
    // the reader that uses them. A path missing from a table gives an empty value, which stands
    // for a file, folder or link that cannot be read. Changes to the tables are seen by later
    // calls.
    ProcUdpSockets::Fs fs()
    {
        ProcUdpSockets::Fs f;
        f.readFile = [this](const QString& path) { return files.value(path); };
        f.list = [this](const QString& folder) {
            if (folder == QLatin1String("/proc"))
                ++processFolderReads;
            return folders.value(folder);
        };
        f.readLink = [this](const QString& path) { return links.value(path); };
        return f;
    }
};

// This process (100) holds 127.0.0.1:40100 (inode 9001); a tool (200) holds
// 127.0.0.1:40200 (9002) and [::]:40300 (9003); another panel (300) holds
// 0.0.0.0:40400 (9004); 10.0.0.5:40500 (9005) belongs to process 200 but is not loopback.
FakeProc machine()
{
    FakeProc proc;
    proc.files[QStringLiteral("/proc/net/udp")] = kHeader + line("0100007F:9CA4", 9001) + line("0100007F:9D08", 9002) +
                                                  line("00000000:9DD0", 9004) + line("0500000A:9E34", 9005);
    proc.files[QStringLiteral("/proc/net/udp6")] = kHeader6 + line6("00000000000000000000000000000000:9D6C", 9003);
    proc.addProcess(100, QStringLiteral("korvelApp"), {9001});
    proc.addProcess(200, QStringLiteral("forger"), {9002, 9003, 9005});
    proc.addProcess(300, QStringLiteral("korvelApp"), {9004});
    // Comes after addProcess(100, ...), whose descriptors it copies.
    proc.setSelf(100);
    return proc;
}
} // namespace

// Runs the port reader on fake tables, the sender check on the reader, and the check alone with
// small lookup functions that count their calls or give a fixed owner. A slot ending in _data
// supplies the rows for the slot of the same name, which then runs once per row.
class SenderCheckTest : public QObject {
    Q_OBJECT
private slots:
    void portsOwners_data();
    void portsOwners();
    void unnamedHolderStillRefused();
    void verdicts_data();
    void verdicts();
    void eachPortLookedUpOnce();
    void acceptOthersTakesEverySender();
    void reportsAreCapped();
    void dropTextNamesTheProcess();
};

// Both rows that are not found expect pid 0 and an empty name. Port 40500 does have a row in the
// udp table and a holder, process 200, so it shows that the address is compared and not the port
// alone. The row for our own socket also expects no pid or name: "ours" is the whole answer there.
void SenderCheckTest::portsOwners_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("found");
    QTest::addColumn<bool>("ours");
    QTest::addColumn<qint64>("pid");
    QTest::addColumn<QString>("name");
    QTest::newRow("this process's socket on 127.0.0.1") << 40100 << true << true << qint64(0) << QString();
    QTest::newRow("another process on 127.0.0.1") << 40200 << true << false << qint64(200) << "forger";
    QTest::newRow("another process on [::], from udp6") << 40300 << true << false << qint64(200) << "forger";
    QTest::newRow("another panel on 0.0.0.0") << 40400 << true << false << qint64(300) << "korvelApp";
    QTest::newRow("a port held only on a non-loopback address") << 40500 << false << false << qint64(0) << QString();
    QTest::newRow("a port nobody holds (socket gone)") << 40600 << false << false << qint64(0) << QString();
}

void SenderCheckTest::portsOwners()
{
    QFETCH(int, port);
    FakeProc proc = machine();
    // Keeps functions that point into proc, so proc is declared first and is destroyed last.
    const ProcUdpSockets sockets(proc.fs());
    const UdpPortOwner owner = sockets.ownerOf(static_cast<quint16>(port));
    QTEST(owner.found, "found");
    QTEST(owner.ours, "ours");
    QTEST(owner.pid, "pid");
    QTEST(owner.name, "name");
    // This process's own sockets are found without reading any other process.
    if (owner.ours)
        QCOMPARE(proc.processFolderReads, 0);
}

void SenderCheckTest::unnamedHolderStillRefused()
{
    // The holder's fd folder cannot be read (another user's process): not ours, without a name.
    FakeProc proc = machine();
    // The udp table still lists inode 9002, so the port counts as held, yet no readable descriptor
    // leads to a process. The result is found without a pid, which must not be mistaken for a
    // socket of ours.
    proc.folders.remove(QStringLiteral("/proc/200/fd"));
    const UdpPortOwner owner = ProcUdpSockets(proc.fs()).ownerOf(40200);
    QVERIFY(owner.found);
    QVERIFY(!owner.ours);
    QCOMPARE(owner.pid, qint64(0));
}

// The three lists of a row run in parallel, one entry per datagram. In the row with two ports,
// 40200 and 40300 both belong to process 200, so the second is dropped without a report: reports
// go by process, not by port. Port 40600 has no holder, and its repeat is not reported again
// either.
void SenderCheckTest::verdicts_data()
{
    // Sender ports in arrival order -> taken (1) or dropped (0), and reported (1) or not.
    QTest::addColumn<QList<int>>("ports");
    QTest::addColumn<QList<int>>("taken");
    QTest::addColumn<QList<int>>("reported");
    QTest::newRow("the panel's own library") << QList<int>{40100, 40100} << QList<int>{1, 1} << QList<int>{0, 0};
    QTest::newRow("another process: dropped, said once")
        << QList<int>{40200, 40200, 40200} << QList<int>{0, 0, 0} << QList<int>{1, 0, 0};
    QTest::newRow("another panel's library beside ours")
        << QList<int>{40100, 40400, 40100, 40400} << QList<int>{1, 0, 1, 0} << QList<int>{0, 1, 0, 0};
    QTest::newRow("one process from two ports: said once")
        << QList<int>{40200, 40300} << QList<int>{0, 0} << QList<int>{1, 0};
    QTest::newRow("a replayed datagram from a gone socket")
        << QList<int>{40600, 40600} << QList<int>{0, 0} << QList<int>{1, 0};
}

void SenderCheckTest::verdicts()
{
    QFETCH(QList<int>, ports);
    QFETCH(QList<int>, taken);
    QFETCH(QList<int>, reported);
    FakeProc proc = machine();
    const ProcUdpSockets sockets(proc.fs());
    // One check serves the whole row, because what it remembers of earlier ports and reports is
    // what the row tests.
    CallbackSenderCheck check([&sockets](quint16 port) { return sockets.ownerOf(port); });
    QList<int> gotTaken;
    QList<int> gotReported;
    for (int port : ports) {
        const CallbackSenderCheck::Verdict v = check.check(static_cast<quint16>(port));
        gotTaken << (v.accept ? 1 : 0);
        gotReported << (v.report ? 1 : 0);
    }
    QCOMPARE(gotTaken, taken);
    QCOMPARE(gotReported, reported);
}

// Uses a made-up lookup in which port 1 has no holder, port 2 is ours and port 3 belongs to
// process 33.
void SenderCheckTest::eachPortLookedUpOnce()
{
    int calls = 0;
    CallbackSenderCheck check([&calls](quint16 port) {
        ++calls;
        UdpPortOwner owner;
        owner.found = port != 1;
        owner.ours = port == 2;
        owner.pid = port == 3 ? 33 : 0;
        return owner;
    });
    for (int i = 0; i < 5; ++i) {
        QVERIFY(check.check(2).accept);
        QVERIFY(!check.check(3).accept);
    }
    // Ten checks on two ports cost two lookups: both the accepting and the refusing answer are
    // remembered.
    QCOMPARE(calls, 2);
    // A port without a holder is asked again: a new socket may hold it next time.
    check.check(1);
    check.check(1);
    // Two more checks of port 1 cost two more lookups, 2 + 2 = 4. Remembering "no holder" would
    // lock out a socket of ours that later gets the same port.
    QCOMPARE(calls, 4);
    QCOMPARE(check.lookups(), 4);
}

// With other senders accepted, the answer does not depend on the holder, so the lookup must not
// run at all and nothing is reported.
void SenderCheckTest::acceptOthersTakesEverySender()
{
    int calls = 0;
    CallbackSenderCheck check([&calls](quint16) {
        ++calls;
        return UdpPortOwner{true, false, 5, QStringLiteral("helper")};
    });
    check.setAcceptOthers(true);
    QVERIFY(check.check(40200).accept);
    QVERIFY(!check.check(40200).report);
    QCOMPARE(calls, 0);
}

void SenderCheckTest::reportsAreCapped()
{
    // Ever new ports whose sockets are gone by the time they are looked up.
    CallbackSenderCheck check([](quint16) { return UdpPortOwner(); });
    int reported = 0;
    // Three times as many distinct ports as there may be reports. With no pid to group them by,
    // every port would otherwise earn a report of its own, and a sender changing ports could flood
    // the log. Refusal goes on after the cap; just the reports stop.
    for (int port = 1000; port < 1000 + 3 * CallbackSenderCheck::kMaxReports; ++port) {
        const CallbackSenderCheck::Verdict v = check.check(static_cast<quint16>(port));
        QVERIFY(!v.accept);
        reported += v.report ? 1 : 0;
    }
    QCOMPARE(reported, CallbackSenderCheck::kMaxReports);
}

void SenderCheckTest::dropTextNamesTheProcess()
{
    const QString text =
        CallbackSenderCheck::dropText(40200, UdpPortOwner{true, false, 4242, QStringLiteral("forger")});
    QVERIFY2(text.contains(QStringLiteral("forger")) && text.contains(QStringLiteral("4242")) &&
                 text.contains(QStringLiteral("40200")),
             qPrintable(text));
    // Without a holder there is no name or pid to give, so the port is what the text must still
    // carry.
    const QString gone = CallbackSenderCheck::dropText(40600, UdpPortOwner());
    QVERIFY2(gone.contains(QStringLiteral("40600")) && gone != text, qPrintable(gone));
}

// Needs no display: nothing here creates a widget.
QTEST_GUILESS_MAIN(SenderCheckTest)
#include "tst_senderCheck.moc"
