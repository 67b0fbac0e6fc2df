#pragma once

#include <QDialog>
#include <optional>

class QPlainTextEdit;

// The fault-report box "frmFault" ("Fault Report") of a unit being booked onto a return.
class FaultDialog : public QDialog {
    Q_OBJECT
public:
    explicit FaultDialog(QWidget* parent = nullptr);

    // Asks what is wrong with the unit: the text typed (untrimmed, "" for none, after saying the
    // unit will not be marked faulty); nullopt when the box was closed without OK, which
    // abandons the booking.
    static std::optional<QString> ask(QWidget* parent);

private:
    void okClicked();

    QPlainTextEdit* m_txtFaultReport;
};
