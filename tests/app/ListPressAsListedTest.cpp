// A list's press that deletes a record or changes its state acts on the record only as its row
// showed it: another workstation changed it first, and this list had not heard yet, heard it while
// the press's question was up, heard it but lost the read of the row, or heard a notice that named
// no rows. The press is refused in words, nothing is written, and the row is shown as it stands.
#include "support/AppFixture.h"
#include "support/Child.h"
#include "support/ListRead.h"
#include "support/OtherWorkstation.h"

#include "app/Registration.h"
#include "core/TextHelpers.h"
#include "fulfilment/windows/DespatchWindows.h"
#include "returns/rules/ReturnRecord.h"
#include "returns/windows/ReturnWindows.h"
#include "ui/RowSetModel.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <ostream>

namespace {

constexpr qint64 kPressed = 50;  // the row the user presses on
constexpr int kNamedInOneNotice = 1500;  // more documents than one notice names

// One list's press: its window, its row of kPressed, the work another workstation does on that
// record, and what the press says when it finds the record changed.
struct ListPress {
    const char* name;
    const QString* window;
    const char* grid;
    const char* keyColumn;
    const char* table;
    ChangeNotices::Document kind;
    void (*add)(Rows&, qint64 k);
    // The other workstation's work on the record: what the notice names is marked by the work.
    void (*changeElsewhere)(Database& other, const Session& who);
    // The user's press on the selected row, the question answered Yes.
    void (*press)(QWidget* window, DataGrid* grid);
    bool asks;  // the press asks a question first
    const char* refusal;
    const char* storedStatus;  // the record's status after the other workstation's work
};

void clickDelete(QWidget* w, DataGrid*) { QTest::mouseClick(child<QPushButton>(w, "cbtDelete"), Qt::LeftButton); }
void pressEnter(QWidget*, DataGrid* grid)
{
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
}

const ListPress kPresses[] = {
    {"ReturnsDelete", &kReturnsListName, "returnsListGrd", "Return_No", "return_s", ChangeNotices::Document::Return,
     [](Rows& r, qint64 k) { r.insert("return_s", {{"Return_No", k}, {"Status", "Pending"}, {"Customer_No", "C1"}}); },
     [](Database& other, const Session& who) {
         ASSERT_EQ(returns::completeReturn(other, who, kPressed, std::nullopt).valueOr(returns::Completion::Missing),
                   returns::Completion::Completed);
     },
     clickDelete, true, "Return No 50 was completed on another workstation. Nothing was deleted.", "Complete"},
    {"DespatchOpening", &kDespatchListName, "DespatchListGrd", "Despatch_No", "despatch", ChangeNotices::Document::Despatch,
     [](Rows& r, qint64 k) {
         r.insert("sales_order", {{"Sales_Order_No", k}, {"Status", "In Despatch"}, {"Customer_No", "C1"}});
         r.insert("despatch", {{"Despatch_No", k}, {"Sales_Order_No", k}, {"Status", "Pending"}, {"Customer_No", "C1"}});
     },
     [](Database& other, const Session&) {
         ASSERT_TRUE(other.selectRaw("UPDATE despatch SET Status = 'Complete' WHERE Despatch_No = ?", {kPressed}).ok());
         other.notices().documentChanged(ChangeNotices::Document::Despatch, kPressed);
     },
     pressEnter, false, "Despatch No 50 was completed on another workstation. It was not opened.", "Complete"},
};

// What this workstation heard of the other's work when the user pressed.
enum class Heard { NothingYet, WhileAsked, ButItsReadWasLost, ANoticeNamingNoRows };

struct Case {
    ListPress press;
    Heard heard;
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.press.name; }

class AListPress : public AppFixture, public ::testing::WithParamInterface<Case> {
protected:
    std::unique_ptr<Database> other;
    QWidget* window = nullptr;
    DataGrid* grid = nullptr;
    int heard = 0;  // notices heard from the other workstation

    const ListPress& press() const { return GetParam().press; }

    void SetUp() override
    {
        AppFixture::SetUp();
        ctx.session.currentUser = QStringLiteral("BOSS");
        ctx.session.adminUser = true;
        ctx.session.toolbarValue = ctx.session.heldRights = 0xFFF;
        registerAllWindows(ctx);
        rows.contact("C1", "Customer", {{"Account_Name", "ACME LTD"}});
        for (qint64 k = 40; k <= 60; k += 10)
            press().add(rows, k);
        startBesideAnother(t, cache, other);
        if (HasFatalFailure())
            return;
        window = windows.open(*press().window);
        ASSERT_NE(window, nullptr);
        window->show();
        untilListed(window);
        grid = child<DataGrid>(window, press().grid);
        ASSERT_NE(grid, nullptr);
        countHeardFromElsewhere(t.db(), grid, heard);
        const int row = rowOf(kPressed);
        ASSERT_GE(row, 0);
        grid->selectRowIndex(row);
    }
    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        other.reset();
    }

    int rowOf(qint64 k) const
    {
        RowSetModel* m = grid->rows();
        for (int r = 0; r < m->rowCount(); ++r)
            if (text::num(m->value(r, QLatin1String(press().keyColumn))) == k)
                return r;
        return -1;
    }
    QString storedStatus()
    {
        auto r = t->selectRaw(QStringLiteral("SELECT Status FROM %1 WHERE %2 = ?").arg(QLatin1String(press().table),
                                                                                       QLatin1String(press().keyColumn)),
                              {kPressed});
        return r && !r->isEmpty() ? r->text(0, "Status").trimmed() : QStringLiteral("<gone>");
    }

    // The other workstation does its work on the record (with documents beyond what one notice
    // names when `beyondOneNotice`); `meanwhile` runs after its commit and before this workstation
    // hears of it. Returns once it has.
    void elsewhere(bool beyondOneNotice = false, const std::function<void()>& meanwhile = {})
    {
        const int before = heard;
        {
            Transaction tx(*other);
            press().changeElsewhere(*other, ctx.session);
            if (beyondOneNotice)
                for (int k = 0; k < kNamedInOneNotice; ++k)
                    other->notices().documentChanged(press().kind, 9000000 + k);
            ASSERT_TRUE(tx.commit().ok());
        }
        if (meanwhile)
            meanwhile();
        untilHeard(t.db(), [&] { return heard > before; });
    }
    // The same change, of which this workstation hears nothing before the press.
    void elsewhereUnheard()
    {
        ASSERT_TRUE(other
                        ->selectRaw(QStringLiteral("UPDATE %1 SET Status = 'Complete' WHERE %2 = ?")
                                        .arg(QLatin1String(press().table), QLatin1String(press().keyColumn)),
                                    {kPressed})
                        .ok());
    }
    void renameTable(const QString& from, const QString& to)
    {
        ASSERT_TRUE(t.db().execRaw(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(from, to)).ok());
    }
};

TEST_P(AListPress, OnARecordChangedElsewhereIsRefusedInWordsAndTheRowShowsItAsItStands)
{
    const QString table = QLatin1String(press().table);
    switch (GetParam().heard) {
    case Heard::NothingYet:
        elsewhereUnheard();
        break;
    case Heard::WhileAsked:
        ui.whileAsked = [&, done = false](const ScriptedUi::Asked&) mutable {
            if (std::exchange(done, true))
                return;
            elsewhere();
            EXPECT_LT(rowOf(kPressed), 0) << "the row leaves the list as the notice is heard";
        };
        break;
    case Heard::ButItsReadWasLost:
        elsewhere(false, [&] { renameTable(table, QStringLiteral("gone_away")); });
        renameTable(QStringLiteral("gone_away"), table);
        ASSERT_FALSE(ui.messages().isEmpty()) << "the lost read is told";
        break;
    case Heard::ANoticeNamingNoRows:
        elsewhere(true);
        break;
    }
    if (GetParam().heard != Heard::WhileAsked) {
        ASSERT_GE(rowOf(kPressed), 0) << "the row still shows the record as it was";
        ASSERT_EQ(storedStatus(), QLatin1String(press().storedStatus));
    }
    const qsizetype toldBefore = ui.messages().size();

    ui.answer(ui::Answer::Yes);
    press().press(window, grid);
    ui.whileAsked = nullptr;

    EXPECT_EQ(storedStatus(), QLatin1String(press().storedStatus)) << "nothing was written";
    ASSERT_FALSE(ui.messages().isEmpty());
    EXPECT_EQ(ui.lastMessage()->text, QLatin1String(press().refusal)) << ui.messages().join('\n').toStdString();
    EXPECT_EQ(ui.messages().size() - toldBefore, press().asks ? 2 : 1) << ui.messages().join('\n').toStdString();
    EXPECT_LT(rowOf(kPressed), 0) << "the row shows the record as it stands";
    EXPECT_GE(rowOf(40), 0);
    EXPECT_FALSE(windows.isLoaded(kDespatchItemsName)) << "nothing was opened";
}

std::vector<Case> cases()
{
    std::vector<Case> out;
    for (const ListPress& p : kPresses)
        for (Heard h : {Heard::NothingYet, Heard::WhileAsked, Heard::ButItsReadWasLost, Heard::ANoticeNamingNoRows})
            if (h != Heard::WhileAsked || p.asks)
                out.push_back({p, h});
    return out;
}

const char* const kHeardNames[] = {"HeardNothingYet", "HeardWhileAsked", "HeardButItsReadWasLost",
                                   "HeardANoticeNamingNoRows"};

INSTANTIATE_TEST_SUITE_P(Lists, AListPress, ::testing::ValuesIn(cases()), [](const auto& info) {
    return std::string(info.param.press.name) + kHeardNames[int(info.param.heard)];
});

}  // namespace
