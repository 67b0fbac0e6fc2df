#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

// Text typed key by key as a keyboard sends it, each character with its own key press and release:
// letters beyond Latin-1 too (the Greek small mu, which QTest::keyClicks cannot send), as a
// keyboard layout that has them gives them.
inline void typeKeys(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        const bool ascii = c.unicode() < 0x80;
        const auto key = ascii ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Press, w, key, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, key, QString(c), Qt::NoModifier);
    }
}
