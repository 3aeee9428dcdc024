// The minisign signature check against signatures made by Debian's minisign
// tool, and a table of broken ones. Where the tool is missing (Windows, under
// Wine) the signatures minisign made once and kept in signatures/ stand in.

#include "tests/updater/TestSigner.h"
#include "updater/PackageSignature.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// An unreadable file and an empty one both come back as an empty array, so the set-up checks the
// signatures for emptiness itself.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file is closed when the function returns, so minisign or the verifier can open it by path
// right after. An existing file is cut to nothing first.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Line `index` of a signature file, decoded, changed by `change` and encoded again.
QByteArray withDecodedLine(const QByteArray& signature, int index, const std::function<void(QByteArray&)>& change)
{
    // Lines count from 0: untrusted comment, signature, trusted comment, global signature. The
    // line end that closes the file gives one more, empty element, so join() puts it back. `index`
    // has to exist, as neither helper checks it.
    QList<QByteArray> lines = signature.split('\n');
    QByteArray bytes = QByteArray::fromBase64(lines[index]);
    change(bytes);
    lines[index] = bytes.toBase64();
    return lines.join('\n');
}

// Puts `line` in as it is, so a row can also place text there that is not base64.
QByteArray withLine(const QByteArray& signature, int index, const QByteArray& line)
{
    QList<QByteArray> lines = signature.split('\n');
    lines[index] = line;
    return lines.join('\n');
}

} // namespace

using Transform = std::function<QByteArray(const QByteArray&)>;
// addColumn() and QFETCH carry values through Qt's meta types, so a function can only be a column
// once its type is declared here.
Q_DECLARE_METATYPE(Transform)

class SignatureTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before all tests, and each `_data` function just before its test. The
    // tables can therefore use the keys and signatures loaded here.
    void initTestCase();
    void decodeBase64_data();
    void decodeBase64();
    void publicKey_data();
    void publicKey();
    void verify_data();
    void verify();

private:
    // Holds the package, the generated key folders and the file that verify() rewrites for each
    // row. It is removed with the test object.
    QTemporaryDir m_dir;
    QByteArray m_data;
    QString m_publicKey; // the key lines
    // A well-formed key that did not sign the package, for the row that checks with the wrong key.
    QString m_strangerKey;
    QByteArray m_publicKeyFile;
    QByteArray m_secretKeyFile; // empty with the kept signatures
    QByteArray m_prehashed;     // the signature files minisign wrote
    QByteArray m_legacy;
};

void SignatureTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(PackageSignature::initialise());
    // Larger than one read of the hashing, with every byte value.
    for (int i = 0; i < 200000; ++i)
        m_data.append(char(i * 7 % 256));
    // The kept signatures cover exactly these bytes, so a change to the loop above makes them fail
    // where minisign is missing. The name counts too: minisign is given `file:package.zip` as
    // trusted comment and its output is read from beside this file.
    const QString file = m_dir.filePath(QStringLiteral("package.zip"));
    QVERIFY(writeFile(file, m_data));

    if (!TestSigner::missingTool().isEmpty()) {
        QString kept = QStringLiteral(KORVEL_UPDATER_TEST_SIGNATURES);
        if (!QFile::exists(kept + QStringLiteral("/ours.pub")))
            kept.prepend(QStringLiteral("Z:")); // Wine's drive for the host's root
        m_publicKeyFile = readFile(kept + QStringLiteral("/ours.pub"));
        // The second line of a public key file is the key. value(1) gives an empty array when
        // there is no such line, where at(1) would assert, so a missing folder gets as far as the
        // check below, which prints its path.
        m_publicKey = QString::fromLatin1(m_publicKeyFile.split('\n').value(1));
        m_strangerKey = QString::fromLatin1(readFile(kept + QStringLiteral("/theirs.pub")).split('\n').value(1));
        m_prehashed = readFile(kept + QStringLiteral("/package.zip.minisig"));
        m_legacy = readFile(kept + QStringLiteral("/package.zip.legacy.minisig"));
        QVERIFY2(!m_prehashed.isEmpty() && !m_legacy.isEmpty(), qPrintable(kept));
        qInfo("minisign is missing: the signatures it made once are checked");
    } else {
        // Two separate key pairs: one signs, the other only lends its public key.
        TestSigner signer, stranger;
        QString error;
        QVERIFY2(signer.makeKey(m_dir.filePath(QStringLiteral("ours")), &error), qPrintable(error));
        QVERIFY2(stranger.makeKey(m_dir.filePath(QStringLiteral("theirs")), &error), qPrintable(error));
        m_publicKey = signer.publicKeyLine();
        m_strangerKey = stranger.publicKeyLine();
        m_publicKeyFile = readFile(m_dir.filePath(QStringLiteral("ours/minisign.pub")));
        m_secretKeyFile = readFile(m_dir.filePath(QStringLiteral("ours/minisign.key")));
        // The timestamp is fixed because verify() compares the trusted comment word for word, for
        // fresh and kept signatures alike.
        QVERIFY2(signer.sign(file, QStringLiteral("timestamp:1767225600\tfile:package.zip"), &error),
                 qPrintable(error));
        // Read before the next signing, which writes to the same `.minisig` path and would replace
        // this signature.
        m_prehashed = readFile(file + QStringLiteral(".minisig"));
        QVERIFY2(signer.sign(file, QStringLiteral("legacy form"), &error, true), qPrintable(error));
        m_legacy = readFile(file + QStringLiteral(".minisig"));
    }
    // The first two decoded bytes name the algorithm: `ED` signs a hash of the package, `Ed` the
    // package itself. If both files had the same form, the rows for the other form would test
    // nothing.
    QVERIFY(QByteArray::fromBase64(m_prehashed.split('\n').value(1)).startsWith("ED"));
    QVERIFY(QByteArray::fromBase64(m_legacy.split('\n').value(1)).startsWith("Ed"));
}

void SignatureTest::decodeBase64_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    // Only compared when the text is valid; refused rows leave it empty.
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("three bytes") << QByteArray("QUJD") << true << QByteArray("ABC");
    QTest::newRow("two bytes, one pad") << QByteArray("QUI=") << true << QByteArray("AB");
    QTest::newRow("one byte, two pads") << QByteArray("QQ==") << true << QByteArray("A");
    // Covers the last two digits of the alphabet, 62 and 63. The bytes are FB FF BF.
    QTest::newRow("every digit") << QByteArray("+/+/") << true << QByteArray::fromBase64("+/+/");
    QTest::newRow("empty") << QByteArray("") << false << QByteArray();
    QTest::newRow("padding missing") << QByteArray("QQ") << false << QByteArray();
    QTest::newRow("digit after padding") << QByteArray("QQ=A") << false << QByteArray();
    // A single digit carries six bits, too few for one byte.
    QTest::newRow("three pads") << QByteArray("Q===") << false << QByteArray();
    // Both groups of four are valid alone, but padding may only end the whole text.
    QTest::newRow("padding inside") << QByteArray("QQ==QUJD") << false << QByteArray();
    QTest::newRow("URL alphabet") << QByteArray("-_-_") << false << QByteArray();
    // A lenient decoder such as QByteArray::fromBase64() skips the blank and returns `ABC`, so
    // this row tells a strict decoder from a lenient one.
    QTest::newRow("a blank inside") << QByteArray("QU JD") << false << QByteArray();
}

void SignatureTest::decodeBase64()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QFETCH(QByteArray, bytes);
    const std::optional<std::string> decoded = PackageSignature::decodeBase64(text.toStdString());
    QCOMPARE(decoded.has_value(), valid);
    if (valid)
        QCOMPARE(QByteArray::fromStdString(*decoded), bytes);
}

void SignatureTest::publicKey_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");

    const QByteArray line = m_publicKey.toLatin1();
    // The decoded key is 42 bytes: two for the algorithm, eight for the key id and 32 for the key.
    // The rows below change one of these facts at a time, for instance 41 or 43 bytes, or `EX` in
    // front with the length unchanged.
    const QByteArray bytes = QByteArray::fromBase64(line);
    QTest::newRow("the key line") << line << true;
    QTest::newRow("the whole public key file") << m_publicKeyFile << true;
    QTest::newRow("with blanks and a line end") << QByteArray("  " + line + "\r\n") << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("not base64") << QByteArray("not a key at all") << false;
    QTest::newRow("one byte short") << bytes.left(bytes.size() - 1).toBase64() << false;
    QTest::newRow("one byte more") << QByteArray(bytes + 'x').toBase64() << false;
    QTest::newRow("another algorithm") << QByteArray("EX" + bytes.mid(2)).toBase64() << false;
    // There is no secret key among the kept files, so this row exists only when the keys were made
    // in this run.
    if (!m_secretKeyFile.isEmpty())
        QTest::newRow("the secret key file") << m_secretKeyFile << false;
    // Refused although both lines hold the same key: the text has to name exactly one.
    QTest::newRow("two key lines") << QByteArray(line + "\n" + line) << false;
}

void SignatureTest::publicKey()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    const std::optional<PublicKey> key = PackageSignature::parsePublicKey(text.toStdString());
    QCOMPARE(key.has_value(), valid);
    if (valid) {
        // The id as minisign prints it in the comment of its key file.
        const QByteArray comment = m_publicKeyFile.split('\n').first();
        QVERIFY2(comment.endsWith(QByteArray::fromStdString(PackageSignature::keyIdText(key->keyId))),
                 comment.constData());
    }
}

void SignatureTest::verify_data()
{
    QTest::addColumn<bool>("legacy");         // start from the legacy signature
    // Stored as a function and applied in verify(), so that the same change can start from either
    // signature form.
    QTest::addColumn<Transform>("signature"); // what is done to the signature file
    QTest::addColumn<bool>("changeData");     // one byte of the package changed
    QTest::addColumn<bool>("strangersKey");   // checked with another key
    QTest::addColumn<QString>("reason");      // empty: good; else the reason starts so

    const Transform same = [](const QByteArray& s) { return s; };
    const QString noMatch = QStringLiteral("its signature does not match");
    const QString commentNoMatch = QStringLiteral("the trusted comment of its signature does not match");
    const QString format = QStringLiteral("the signature file is not in the minisign format");
    const QString notSignature = QStringLiteral("the signature line is not a signature");

    QTest::newRow("hashed form, good") << false << same << false << false << QString();
    QTest::newRow("legacy form, good") << true << same << false << false << QString();
    // Only the line ends differ, so the `\r` must not count as part of the signed trusted comment.
    // The row with a blank added shows the opposite case: that blank does count.
    QTest::newRow("line ends of Windows")
        << false << Transform([](const QByteArray& s) { return QByteArray(s).replace("\n", "\r\n"); }) << false << false
        << QString();
    QTest::newRow("another key") << false << same << false << true << QStringLiteral("it is signed with key ");
    QTest::newRow("a changed byte of the package") << false << same << true << false << noMatch;
    QTest::newRow("a changed byte of the package, legacy form") << true << same << true << false << noMatch;
    // The prefix is kept, so the line still parses and only the global signature, which covers the
    // trusted comment, can catch the change.
    QTest::newRow("a changed trusted comment")
        << false << Transform([](const QByteArray& s) { return withLine(s, 2, "trusted comment: timestamp:0"); })
        << false << false << commentNoMatch;
    QTest::newRow("a trusted comment with a blank added")
        << false << Transform([](const QByteArray& s) { return withLine(s, 2, s.split('\n').at(2) + ' '); }) << false
        << false << commentNoMatch;
    // Byte 20 lies behind the two algorithm bytes and the eight of the key id, so it belongs to
    // the signature proper. The global signature covers these bytes too, but the expected reason
    // names the package signature.
    QTest::newRow("a changed byte of the signature") << false << Transform([](const QByteArray& s) {
        return withDecodedLine(s, 1, [](QByteArray& b) { b[20] = char(b[20] ^ 1); });
    }) << false << false << noMatch;
    // This line holds a bare signature with nothing in front, so byte 0 is already part of it. The
    // package signature stays good, and the reason names the comment.
    QTest::newRow("a changed byte of the global signature") << false << Transform([](const QByteArray& s) {
        return withDecodedLine(s, 3, [](QByteArray& b) { b[0] = char(b[0] ^ 0x80); });
    }) << false << false << commentNoMatch;
    // Byte 2 is the first of the key id. The expected reason is the foreign key, not a signature
    // that fails to match.
    QTest::newRow("a changed key id") << false << Transform([](const QByteArray& s) {
        return withDecodedLine(s, 1, [](QByteArray& b) { b[2] = char(b[2] ^ 1); });
    }) << false << false << QStringLiteral("it is signed with key ");
    // Turning `ED` into `Ed` makes the check run over the package itself instead of its hash, so a
    // signature made for one form must not pass as the other.
    QTest::newRow("hashed signature passed off as legacy") << false << Transform([](const QByteArray& s) {
        return withDecodedLine(s, 1, [](QByteArray& b) { b[1] = 'd'; });
    }) << false << false << noMatch;
    QTest::newRow("unknown algorithm") << false << Transform([](const QByteArray& s) {
        return withDecodedLine(s, 1, [](QByteArray& b) { b[1] = 'X'; });
    }) << false << false << QStringLiteral("the signature uses an unknown algorithm");
    QTest::newRow("signature one byte short") << false << Transform([](const QByteArray& s) {
        return withDecodedLine(s, 1, [](QByteArray& b) { b.chop(1); });
    }) << false << false << notSignature;
    QTest::newRow("signature line not base64")
        << false << Transform([](const QByteArray& s) { return withLine(s, 1, "RUT!!!!"); }) << false << false
        << notSignature;
    QTest::newRow("global signature cut") << false << Transform([](const QByteArray& s) {
        return withDecodedLine(s, 3, [](QByteArray& b) { b.chop(4); });
    }) << false << false << QStringLiteral("the global signature line is not a signature");
    QTest::newRow("trusted comment line missing its prefix")
        << false << Transform([](const QByteArray& s) { return withLine(s, 2, "timestamp:1767225600"); }) << false
        << false << QStringLiteral("the trusted comment line is missing");
    // The search starts at size - 2 to step over the line end that closes the file. It finds the
    // one before the global signature, and three lines remain.
    QTest::newRow("global signature line dropped")
        << false << Transform([](const QByteArray& s) { return s.left(s.lastIndexOf('\n', s.size() - 2)); }) << false
        << false << format;
    QTest::newRow("untrusted comment line dropped")
        << false << Transform([](const QByteArray& s) { return s.mid(s.indexOf('\n') + 1); }) << false << false
        << format;
    QTest::newRow("empty file") << false << Transform([](const QByteArray&) { return QByteArray(); }) << false << false
                                << format;
    QTest::newRow("a server's page for an unknown path")
        << false << Transform([](const QByteArray&) { return QByteArray("<html><body>Not here</body></html>\n"); })
        << false << false << format;
    // Only line ends are added, so the four real lines are intact and the size alone is the cause.
    QTest::newRow("far too large") << false << Transform([](const QByteArray& s) { return s + QByteArray(9000, '\n'); })
                                   << false << false << QStringLiteral("the signature file is too large");
}

void SignatureTest::verify()
{
    QFETCH(bool, legacy);
    QFETCH(Transform, signature);
    QFETCH(bool, changeData);
    QFETCH(bool, strangersKey);
    QFETCH(QString, reason);

    const std::optional<PublicKey> key =
        PackageSignature::parsePublicKey((strangersKey ? m_strangerKey : m_publicKey).toStdString());
    // Stops the row before the empty optional would be dereferenced below.
    QVERIFY(key);
    QByteArray data = m_data;
    // Writing detaches `data` from the shared buffer, so `m_data` stays whole for the next rows.
    // Byte 100000 is 700000 % 256 = 96 and becomes 97.
    if (changeData)
        data[100000] = char(data[100000] ^ 0x01);
    const std::string text = signature(legacy ? m_legacy : m_prehashed).toStdString();

    // From memory and from a file, the same verdict.
    const QString file = m_dir.filePath(QStringLiteral("checked.zip"));
    // The file is not called package.zip although the signed comment says so. The good rows
    // therefore also show that the verdict does not depend on the file name.
    QVERIFY(writeFile(file, data));
    const SignatureCheck fromData = PackageSignature::verifyData(*key, data.toStdString(), text);
    const SignatureCheck fromFile = PackageSignature::verifyFile(*key, file.toStdString(), text);
    for (const SignatureCheck& check : {fromData, fromFile}) {
        QCOMPARE(check.ok, reason.isEmpty());
        // Every text starts with an empty string, so for good rows startsWith() proves nothing.
        // The second half demands that a reason is given exactly when one is expected.
        QVERIFY2(QString::fromStdString(check.reason).startsWith(reason) && check.reason.empty() == reason.isEmpty(),
                 check.reason.c_str());
        if (check.ok)
            QCOMPARE(QString::fromStdString(check.trustedComment),
                     legacy ? QStringLiteral("legacy form") : QStringLiteral("timestamp:1767225600\tfile:package.zip"));
    }
}

QTEST_GUILESS_MAIN(SignatureTest)
#include "tst_signature.moc"
