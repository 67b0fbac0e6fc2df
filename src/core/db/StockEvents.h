#pragma once

#include <QObject>

// Announces changes to stock lines and their units, so that every window showing stock can list
// it again. A window that changes stock emits stockChanged; windows that show stock follow it.
class StockEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // A line's units or counters changed; `batchCode` 0 when any line may have changed.
    void stockChanged(qint64 batchCode);
};
