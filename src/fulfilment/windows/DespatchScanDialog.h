#pragma once

#include "fulfilment/rules/DespatchItems.h"

#include <QDialog>

class QListWidget;
struct AppContext;

// The scanning dialog "frmDespatchItems": a keyboard-wedge scanner types a code and Enter; each
// code that names a unit of the despatch lists that unit's barcode once. Complete marks the
// listed units picked (after the quantity of each multi-item line is confirmed) and accepts the
// dialog; Cancel drops the scans.
class DespatchScanDialog : public QDialog {
    Q_OBJECT
public:
    DespatchScanDialog(AppContext& ctx, QList<despatch::ScanRow> rows, bool isReturn, qint64 despatchNo,
                       qint64 returnNo, QWidget* parent = nullptr);

    // One finished code, as the scanner's Enter ends it.
    void scanCode(const QString& code);
    QStringList listed() const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void completeScans();

    AppContext& m_ctx;
    despatch::ScanSession m_session;
    bool m_isReturn;
    qint64 m_despatchNo;
    qint64 m_returnNo;
    QString m_buffer;
    QListWidget* m_lstDespatchItems;
};
