#pragma once

#include <QPixmap>
#include <QWidget>

struct AppContext;
class QLabel;

namespace logo {

// The Logo page of the options window: the company logo as the printed documents find it, from
// this workstation's copy logo.dat, in the bordered picture box Image1.
class LogoPage : public QWidget {
    Q_OBJECT
public:
    explicit LogoPage(AppContext& ctx, QWidget* parent = nullptr);

    // Rewrites logo.dat from the database and shows it at its own size, fitted into the box when
    // it is larger. Without logo.dat the box keeps what it showed (empty at first).
    void PopulateImage();

    QLabel* image() const { return m_image; }

private:
    void showPicture(const QSize& size);

    AppContext& m_ctx;
    QLabel* m_image = nullptr;
    QPixmap m_picture;
};

}  // namespace logo
