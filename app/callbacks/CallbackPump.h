#pragma once

#include "app/callbacks/CallbackDatagram.h"

#include <QObject>

#include <functional>
#include <vector>

class CallbackDispatcher;

// Feeds the dispatcher's slices from the callback receiver and lets the event
// loop run between two slices, so that quotes, paints and clicks keep flowing
// while a storm of callbacks is dispatched. The next hand-over is taken only
// once the previous one is dispatched: until then the records wait in the
// receiver, in order; after each hand-over the pump asks the source again
// itself, so a notice of the receiver that came meanwhile is never needed.
// User-interface thread only.
class CallbackPump : public QObject {
    Q_OBJECT
public:
    using Source = std::function<std::vector<CallbackDatagram>()>;

    CallbackPump(CallbackDispatcher* dispatcher, Source source, QObject* parent = nullptr);

    // A further slice is posted and not yet run.
    bool isPosted() const { return m_posted; }

public slots:
    // The receiver has records: a slice runs now unless one is posted already.
    void onDatagramsReady();

signals:
    // Everything is dispatched and the source had no more.
    void drained();

private:
    void runSlice();

    CallbackDispatcher* m_dispatcher;
    Source m_source;
    bool m_posted = false;
    bool m_inSlice = false;
};
