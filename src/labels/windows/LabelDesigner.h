#pragma once

#include <QDialog>
#include <QPoint>
#include <QStringList>

struct AppContext;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Label Designer": a template's fields placed on a picture of one label of its size, the
// sheet's offsets and counts, saved as a template (administrators) and printed as a sheet with
// a fresh barcode number on every label. Opened for one item, new fields show the item's texts.
class LabelDesigner : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxFields = 6;
    static constexpr int kTwipsPerPixel = 15;

    explicit LabelDesigner(AppContext& ctx, QWidget* parent = nullptr);

    // For one item: the texts its fields print.
    void setItem(const QString& manufacturer, const QString& model, const QString& specification,
                 const QString& stockCode);
    // From the menu: captions in the boxes again.
    void clearItem();

    void chooseSize(int index);
    void loadTemplate(const QString& name);
    void addField(const QString& caption);
    void removeField(int index);
    // Places field box `index` at (x, y) twips within the label.
    void moveField(int index, int x, int y);
    void save();
    void printSheet();

    QStringList fieldCaptions() const { return m_captions; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTemplateChoice();
    QWidget* buildFields();
    QWidget* buildDimensions();
    QWidget* buildPreview();
    QWidget* buildButtons();
    void fillLists();
    void hideFieldBoxes();
    void showSizeSettings(const QString& sizeName, bool withDefaults);
    QString itemText(const QString& caption) const;
    int boxWidth() const;
    bool canSave() const;

    AppContext& m_ctx;
    QComboBox* m_template = nullptr;
    QComboBox* m_size = nullptr;
    QComboBox* m_field = nullptr;
    QListWidget* m_list = nullptr;
    QLineEdit *m_left = nullptr, *m_top = nullptr, *m_width = nullptr, *m_height = nullptr;
    QLineEdit *m_across = nullptr, *m_down = nullptr, *m_barsize = nullptr;
    QWidget* m_preview = nullptr;
    QWidget* m_label = nullptr;
    QLineEdit* m_boxes[kMaxFields] = {};
    QPushButton* m_save = nullptr;
    QStringList m_captions;  // the fields in list order
    bool m_singleItem = false;
    QString m_manu, m_model, m_spec, m_stockCode;
    QPoint m_grab;
    QLineEdit* m_dragging = nullptr;
};
