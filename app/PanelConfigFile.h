#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class InstrumentConfig;

// The values of korvel.json. Texts empty and numbers 0 when missing.
struct PanelConfig {
    QString userId;
    QString tradeServer;
    QString marketDataServer;
    int tdCallbackQt = 0;
    int sendOrderAlert = 0;
    int cancelOrderAlert = 0;
    bool isSimulation = false;
};

// What the saved quote-board list held.
struct SavedContracts {
    enum State { Missing, Loaded, Damaged };
    State state = Missing;
    QStringList contracts;
    QString problem; // why a damaged list could not be read
};

// korvel.json and korvelAppSymbol.json, read and written with the panel's
// diagnostic lines. No widgets: the window calls these.
class PanelConfigFile {
public:
    // Reads korvel.json. Returns false (after its diagnostic line, also left in
    // *problem) when the file is missing, not UTF-8, not JSON or not an object;
    // *config then keeps its defaults. The three numbers are digits in a text or
    // JSON numbers; a negative, fractional or out-of-range one reads as 0.
    static bool read(const QString& path, const QString& simulationServer, PanelConfig* config,
                     QString* problem = nullptr);
    // What the user must be told about values that were read: no user id, or
    // no callback port. Empty when there is nothing.
    static QString startProblem(const PanelConfig& config);
    static void store(const PanelConfig& config, InstrumentConfig* catalogue);

    // The saved quote-board contracts: trimmed texts, empty and non-text entries
    // skipped. Damaged: not a regular file, too large, not JSON, not an object
    // or no array of contracts; the trader's list is then elsewhere than in the file.
    static SavedContracts loadSavedContracts(const QString& path);
    static QStringList readSavedContracts(const QString& path) { return loadSavedContracts(path).contracts; }
    // Moves a damaged saved list out of the way (beside it, "<name>.bad-<stamp>"),
    // so that nothing later writes over it. The new path, or empty when it could not be moved.
    static QString keepAside(const QString& path, const QDateTime& at);
    // Written atomically: a failed write leaves the previous file as it was.
    static bool writeSavedContracts(const QString& path, const QStringList& contracts, const QDateTime& savedAt);
};
