#pragma once

#include <QMap>
#include <QString>
#include <QTemporaryDir>

// A folder laid out as an installation for one test executable: the two
// stand-in libraries copied from the build, their korvelSim.ini (with
// settings of the test), a small contract list and korvel.json.
class SimLibraryFolder {
public:
    SimLibraryFolder();
    bool isValid() const { return m_dir.isValid() && m_valid; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // Ini keys like "library/reconnectMs" to set besides the token.
    bool writeIni(const QMap<QString, QString>& values, const QString& token = QString());
    bool writeContracts(const QString& csvText);
    bool writeConfig(const QString& userId, quint16 tradePort, quint16 marketDataPort, quint16 callbackPort);

    static QString defaultToken() { return QStringLiteral("K0rv3lLibAccess2026X"); }
    // A few contracts of four exchanges (and a main row) from the test contract
    // list, with the order volume limits and reference prices the front reads.
    static QString smallContractList();

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};
