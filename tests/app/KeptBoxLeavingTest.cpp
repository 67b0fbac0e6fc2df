// A box over the kept names or numbers of an office, left as the user leaves it (the focus moved
// on, Return, Tab): it takes for the text typed the entry Qt's own look-up took by going through
// every entry, and finds it where the text stands in the kept list, reading a few entries.
#include "support/AppFixture.h"

#include "core/KeptNamesModel.h"
#include "ui/KeptNamesBox.h"
#include "ui/KeyCombo.h"

#include <QApplication>
#include <QHash>
#include <QCompleter>
#include <QLineEdit>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <ostream>
#include <string>
#include <tuple>

namespace {

using Kind = KeptContacts::Kind;
using Shown = KeptNamesModel::Shown;

constexpr int kCustomers = 20000;
const QString kDirect = QStringLiteral("DIRECT");

// The one model of the customers' names (or numbers) that every box shares, made before any box
// asks for it under the name the boxes find it by, so that every box over the kept customers is a
// box over this one; it counts every read of an entry.
class CountedNames : public KeptNamesModel {
public:
    CountedNames(LookupCache& cache, Shown shown) : KeptNamesModel(cache, Kind::Customer, shown, &cache)
    {
        setObjectName(QStringLiteral("keptNames-%1-%2").arg(int(Kind::Customer)).arg(int(shown)));
    }
    mutable int reads = 0;
    QVariant data(const QModelIndex& index, int role) const override
    {
        ++reads;
        return KeptNamesModel::data(index, role);
    }
};

struct BoxOf {
    const char* name;
    Shown shown;
    QStringList after;  // entries after the kept ones
};

// What is typed into a box of names, and into a box of numbers.
struct TypedText {
    const char* name;
    const char* name_;    // UTF-8
    const char* number_;  // UTF-8
};

enum class Leave { FocusMovedOn, Return, Tab };
const char* const kLeaves[] = {"FocusMovedOn", "Return", "Tab"};

void PrintTo(const BoxOf& b, std::ostream* os) { *os << b.name; }
void PrintTo(const TypedText& t, std::ostream* os) { *os << t.name; }
void PrintTo(Leave l, std::ostream* os) { *os << kLeaves[int(l)]; }

class KeptBoxLeaving : public AppFixture, public ::testing::WithParamInterface<std::tuple<BoxOf, TypedText, Leave>> {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // The office's customers, and after them in either order a few of the same letters in
        // other cases: each text typed is found, if at all, after every other entry.
        QVector<ContactRow> rows;
        for (int i = 1; i <= kCustomers; ++i)
            rows << ContactRow{"Customer", QStringLiteral("Kunde %1").arg(i, 5, 10, QLatin1Char('0')),
                               QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0'))};
        for (const auto& [name, number] : {std::pair{"ZANDER AG", "Z1"}, std::pair{"zander ag", "z1"},
                                           std::pair{"Z\xC3\xB6llner KG", "Z3"}, std::pair{"Zeta", "z4"}})
            rows << ContactRow{"Customer", QString::fromUtf8(name), QString::fromUtf8(number)};
        for (int i = 0; i < rows.size(); ++i)
            rows[i].id = i + 1;
        cache.contactList = KeptContacts(rows);
        counted = new CountedNames(cache, std::get<0>(GetParam()).shown);

        auto* layout = new QVBoxLayout(&form);
        box = new KeyCombo(&form, &t.db());
        box->setEditable(true);
        plain = new KeyCombo(&form, &t.db());
        plain->setEditable(true);
        next = new QLineEdit(&form);
        for (QWidget* w : {static_cast<QWidget*>(box), static_cast<QWidget*>(plain), static_cast<QWidget*>(next)})
            layout->addWidget(w);
        const BoxOf& of = std::get<0>(GetParam());
        ui::showKeptNames(box, cache, Kind::Customer, of.shown, of.after);
        // The same entries in a plain list: the box as Qt's look-up found its entry, going through
        // them all. Its completer, like the kept box's, offers nothing and compares as it does.
        QStringList entries;
        for (int row = 0; row < box->count(); ++row)
            entries << box->itemText(row);
        plain->setModel(new QStringListModel(entries, plain));
        plain->setCurrentIndex(-1);
        plain->completer()->setModel(new QStringListModel(plain->completer()));
        for (KeyCombo* b : {box, plain})
            QObject::connect(b, &QComboBox::activated, &form, [this, b](int row) { activated[b] << b->itemText(row); });
        form.show();
        form.activateWindow();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    QString typed() const
    {
        const TypedText& t = std::get<1>(GetParam());
        return QString::fromUtf8(std::get<0>(GetParam()).shown == Shown::Names ? t.name_ : t.number_);
    }
    // The text typed into `b` and the box left; the entries of the model read meanwhile.
    int typeAndLeave(KeyCombo* b)
    {
        QTest::mouseClick(b->lineEdit(), Qt::LeftButton);
        EXPECT_TRUE(b->hasFocus());
        // Each character as its key types it; an invisible one, which no key types, put in as a
        // paste puts it.
        for (const QChar ch : typed()) {
            if (ch.isPrint())
                QTest::sendKeyEvent(QTest::Click, b->lineEdit(), Qt::Key(ch.toUpper().unicode()), QString(ch),
                                    Qt::NoModifier);
            else
                b->lineEdit()->insert(QString(ch));
        }
        EXPECT_EQ(b->lineEdit()->text(), typed()) << "nothing was completed to the text typed";
        counted->reads = 0;
        switch (std::get<2>(GetParam())) {
        case Leave::FocusMovedOn: QTest::mouseClick(next, Qt::LeftButton); break;
        case Leave::Return: QTest::keyClick(b, Qt::Key_Return); break;
        case Leave::Tab: QTest::keyClick(b, Qt::Key_Tab); break;
        }
        QApplication::processEvents();
        return counted->reads;
    }

    QWidget form;
    KeyCombo* box = nullptr;
    KeyCombo* plain = nullptr;
    QLineEdit* next = nullptr;
    CountedNames* counted = nullptr;
    QHash<KeyCombo*, QStringList> activated;
};

TEST_P(KeptBoxLeaving, TakesTheEntryQtsWalkTookReadingAFewEntries)
{
    const int reads = typeAndLeave(box);
    typeAndLeave(plain);
    EXPECT_LT(reads, 100) << "the box read " << reads << " of its " << box->count() << " entries as it was left";
    EXPECT_EQ(box->currentIndex(), plain->currentIndex());
    EXPECT_EQ(box->currentText(), plain->currentText());
    EXPECT_EQ(activated.value(box), activated.value(plain));
}

const BoxOf kBoxes[] = {{"Names", Shown::Names, {}},
                        {"Numbers", Shown::Numbers, {}},
                        {"NamesThenDirect", Shown::Names, {kDirect}}};

const TypedText kTexts[] = {{"Exact", "Z\xC3\xB6llner KG", "Z3"},
                            {"OtherCase", "Z\xC3\x96LLNER kg", "z3"},
                            {"OneOfTwoCases", "zander ag", "z1"},
                            {"TrailingSpaces", "Z\xC3\xB6llner KG  ", "Z3  "},
                            {"InvisibleMark", "Z\xC3\xB6llner KG\xE2\x80\x8B", "Z3\xE2\x80\x8B"},
                            {"NotPresent", "Zyklop", "Z9"},
                            {"Direct", "DIRECT", "DIRECT"},
                            {"DirectInSmallLetters", "direct", "direct"}};

INSTANTIATE_TEST_SUITE_P(
    Boxes, KeptBoxLeaving,
    ::testing::Combine(::testing::ValuesIn(kBoxes), ::testing::ValuesIn(kTexts),
                       ::testing::Values(Leave::FocusMovedOn, Leave::Return, Leave::Tab)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name + "_"
               + kLeaves[int(std::get<2>(info.param))];
    });

}  // namespace
