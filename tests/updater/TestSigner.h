#pragma once
// TestSigner: packages signed by Debian's minisign tool with a key made in the
// test's own folder (no password), so the updater's verifier is checked against
// an independent implementation.

#include <QString>

class TestSigner {
public:
    // Empty when minisign is there, else its name.
    static QString missingTool();

    // Makes "<folder>/minisign.pub" and "<folder>/minisign.key". False (with the
    // reason) on failure.
    bool makeKey(const QString& folder, QString* error);

    // The base64 line of the public key, as the publicKey setting takes it.
    QString publicKeyLine() const { return m_publicKey; }

    // Writes `<file>.minisig`; `legacy` signs the file itself rather than its hash.
    bool sign(const QString& file, const QString& trustedComment, QString* error, bool legacy = false) const;

private:
    QString m_folder;
    QString m_publicKey;
};
