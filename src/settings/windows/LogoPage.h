#pragma once

#include <QPixmap>
#include <QWidget>

struct AppContext;
class QLabel;
class QLineEdit;

namespace logo {

// The Logo page of the options window: the company logo as the printed documents find it, from
// this workstation's copy logo.dat, in the bordered picture box Image1. Browse chooses, stores and
// shows a new logo; Scale to Fit fits the picture shown into the box.
class LogoPage : public QWidget {
    Q_OBJECT
public:
    explicit LogoPage(AppContext& ctx, QWidget* parent = nullptr);

    // Rewrites logo.dat from the database and shows it at its own size, fitted into the box when
    // it is larger. Without logo.dat the box keeps what it showed (empty at first).
    void PopulateImage();

    // The longer side of the picture shown fills the box; the other keeps its proportions.
    void ScaleToFit();

    QLabel* image() const { return m_image; }

private:
    void showPicture(const QSize& size);
    void browse();

    AppContext& m_ctx;
    QLabel* m_image = nullptr;
    QLineEdit* m_path = nullptr;
    QPixmap m_picture;
};

}  // namespace logo
