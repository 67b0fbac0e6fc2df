#pragma once

#include <QWidget>

struct AppContext;
class QLabel;
class QProgressBar;
class QPushButton;

// The splash window (frmSplash): shows the start-up steps' captions, and later serves as the
// About window with its close button.
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    explicit SplashWindow(AppContext& ctx, QWidget* parent = nullptr);

    // Puts the caption of the step that runs now and lets the window show it.
    void setStep(const QString& caption);
    // The About window: no step runs, the close button is the only way out.
    void showAsAbout();
    // The line under the picture that shows the step's caption, and the start-up's status text
    // while the connection is made.
    QLabel* statusLine() const { return m_msg; }

private:
    AppContext& m_ctx;
    QLabel* m_msg = nullptr;
    QPushButton* m_cancel = nullptr;
};

// The progress window (frmProgress) that long loops show while they work, through the
// progress of the UI services.
class ProgressWindow : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget* parent = nullptr);

    // Its bar `progBar` at `value` of `maximum`.
    void setProgress(int value, int maximum);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QProgressBar* m_bar;
};
