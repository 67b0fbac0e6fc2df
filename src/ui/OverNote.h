#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QWidget;

// A note laid over a widget (a list, a grid) while what the widget is to show is on its way: as
// large as the widget, or as its words need, shown while the widget is and said, and gone with the
// widget. Under a box of one line (a combo box, a line edit), so that what is typed in it is seen.
class OverNote : public QObject {
public:
    explicit OverNote(QWidget* over);
    ~OverNote() override;

    void say(const QString& text);
    void clear();
    // What it says; "" when it says nothing.
    QString text() const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void place();

    QPointer<QWidget> m_over;
    QPointer<QLabel> m_label;
    bool m_saying = false;
};
