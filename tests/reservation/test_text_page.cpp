// The text page of the reservation form: its fields go to the reservation, text modules are
// put into a box by the paste and drop rule (from the form's own house only, never into a
// read-only box), and a memo locked for the user takes a dated entry through the entry box,
// which the save files on top of the memo; on the files and on the server.
#include <QtTest>

#include <QPlainTextEdit>
#include <QPushButton>

#include "reser_desk.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/nelveditbox.h"
#include "platform/expr/exposed_object.h"
#include "platform/os/clock.h"
#include "reservation/form/text_page.h"
#include "reservation/reservation_forms.h"

using fixtures::dec;
using fixtures::ymd;
using reser_test::desk;
using reser_test::g;
using xbase::value;

namespace {

const QString R1 = QStringLiteral("R1");

struct text_desk : desk {
    explicit text_desk(bool memo_locked = false, const QString& memo = {})
    {
        h.reservation(R1, QStringLiteral("1"), g(1), {{QStringLiteral("store"), QStringLiteral("Y")}, {QStringLiteral("memo"), value::memo(memo)}});
        h.path(R1, 1, ymd(2030, 6, 10), 2, 2);
        h.reservation(QStringLiteral("R2"), QStringLiteral("2"), g(1), {{QStringLiteral("store"), QStringLiteral("Y")}});
        h.path(QStringLiteral("R2"), 1, ymd(2030, 7, 10), 2, 2);
        if (memo_locked)   // the memo's prompt row disables it for every user
            h.raw_sql(QStringLiteral("hqfix"), QStringLiteral("UPDATE c_label SET applyprops = 'Y', disabled = 'Y' WHERE section = 'LA' "
                                                              "AND TRIM(form) = 's_reser' AND TRIM(field) = 'memo'"));
        ready();
    }
    QString stored_memo()
    {
        QString memo;
        h.session().read_rows(QStringLiteral("SELECT memo FROM s_reser WHERE ident = ?"), {value(fixtures::house_fixture::ident(R1))},
                              [&](const std::vector<value>& r) {
                                  memo = r[0].text();
                                  return false;
                              });
        return memo;
    }
};

nelveditbox& box(QWidget* page, const char* name) { return reser_test::control<nelveditbox>(page, QString::fromLatin1(name)); }

}  // namespace

class test_text_page : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { reservation::register_forms(); }
    void init() { reser_test::sign_on(); }

    // The fields of the page are the reservation's: the save keeps them.
    void fields_are_saved()
    {
        text_desk d;
        auto f = d.edit(6);
        QWidget* page = forms::find_page<reservation::text_page>(*f);
        QVERIFY(page);
        QVERIFY(reser_test::type_in(page, QStringLiteral("i_text"), value::memo(QStringLiteral("Two rooms side by side"))));
        QVERIFY(reser_test::type_in(page, QStringLiteral("i_email"), value(QStringLiteral("desk@example.org"))));
        QVERIFY(reser_test::type_in(page, QStringLiteral("i_st_lett_cu"), value(QStringLiteral("2"))));
        QCOMPARE(reser_test::control(page, QStringLiteral("d_st_lett_cu")).value().text().trimmed(), QStringLiteral("To the customer"));
        f->btns->cmdadd_click();
        QVERIFY(!f->btns->editmode());
        QCOMPARE(d.stored(QStringLiteral("s_reser"), QStringLiteral("st_lett_cu = '2' AND email LIKE 'desk@example.org%'")), 1LL);
    }

    // A module replaces the box's content when the insertion point is at the start and is
    // added after the last character otherwise; a module of another house and a read-only
    // box take nothing.
    void modules_into_boxes()
    {
        text_desk d(false, QStringLiteral("Old note"));
        auto f = d.edit(6);
        auto* page = forms::find_page<reservation::text_page>(*f);
        nelveditbox& memo = box(page, "i_memo");
        QTextCursor at = memo.textCursor();
        at.setPosition(3);
        memo.setTextCursor(at);
        QVERIFY(page->drop_text(QStringLiteral("i_memo"), QStringLiteral("001001"), QStringLiteral(" - late")));
        QCOMPARE(f->session().at(QStringLiteral("s_reser")).text(QStringLiteral("memo")), QStringLiteral("Old note - late"));
        at.setPosition(0);
        memo.setTextCursor(at);
        QVERIFY(page->drop_text(QStringLiteral("i_memo"), QStringLiteral("001001"), QStringLiteral("New")));
        QCOMPARE(f->session().at(QStringLiteral("s_reser")).text(QStringLiteral("memo")), QStringLiteral("New"));
        QVERIFY(!page->drop_text(QStringLiteral("i_memo"), QStringLiteral("002001"), QStringLiteral("Other house")));
        QCOMPARE(memo.toPlainText(), QStringLiteral("New"));

        QVERIFY(page->drop_text(QStringLiteral("i_text"), QStringLiteral("001001"), QStringLiteral("Direct")));
        QCOMPARE(f->session().at(QStringLiteral("s_reser")).text(QStringLiteral("text")), QStringLiteral("Direct"));

        f->btns->cmdedit_click(true);   // undo: browse, the boxes read-only
        f->refresh_form();
        QVERIFY(!page->put_text(QStringLiteral("i_memo"), QStringLiteral("x")));
        QVERIFY(!page->put_text(QStringLiteral("i_memo2"), QStringLiteral("x")));   // hidden
    }

    // A memo locked for the user stays read-only in edit mode; a double-click opens the entry
    // box, whose text the save puts on top of the memo under the user and the time; an entry
    // beginning "***" goes into the pinned block. An unlocked memo opens no entry box.
    void memo_entry()
    {
        os::fixed_clock at_desk(QDateTime(QDate(2030, 6, 1), QTime(9, 30)));
        text_desk d(true, QStringLiteral("ANNA 01.05.2030 10:00:\r\nfirst call\r\n"));
        auto f = d.edit(6);
        auto* page = forms::find_page<reservation::text_page>(*f);
        nelveditbox& memo = box(page, "i_memo");
        QVERIFY(memo.isReadOnly());
        QVERIFY(!page->put_text(QStringLiteral("i_memo"), QStringLiteral("typed over")));
        QTest::mouseDClick(memo.viewport(), Qt::LeftButton);
        nelveditbox& entry = box(page, "i_memo2");
        QVERIFY(entry.isVisibleTo(page));
        QVERIFY(reser_test::type_in(page, QStringLiteral("i_memo2"), value::memo(QStringLiteral("guest asked for a cot"))));
        f->btns->cmdadd_click();
        QVERIFY(!f->btns->editmode());
        QString memo_now = d.stored_memo();
        QVERIFY2(memo_now.startsWith(QStringLiteral("ANNA ")) && memo_now.contains(QStringLiteral(":\r\nguest asked for a cot\r\nANNA 01.05.2030")),
                 qPrintable(memo_now));
        QVERIFY(!entry.isVisibleTo(page));

        // a pinned entry
        f->btns->cmdedit_click();
        f->refresh_form();
        page->open_entry();
        QVERIFY(reser_test::type_in(page, QStringLiteral("i_memo2"), value::memo(QStringLiteral("***VIP guest"))));
        f->btns->cmdadd_click();
        memo_now = d.stored_memo();
        QVERIFY2(memo_now.startsWith(QStringLiteral("!----------------------------------------!\r\nANNA ")), qPrintable(memo_now));
        QVERIFY2(memo_now.contains(QStringLiteral("VIP guest\r\n!----------------------------------------!\r\n")), qPrintable(memo_now));
    }

    // An open entry goes when the form moves to another reservation or leaves edit mode
    // unsaved; an unlocked memo opens none.
    void entry_follows_the_reservation()
    {
        text_desk d(true);
        auto f = d.edit(6);
        auto* page = forms::find_page<reservation::text_page>(*f);
        page->open_entry();
        nelveditbox& entry = box(page, "i_memo2");
        forms::set(entry, value::memo(QStringLiteral("not saved")));
        f->btns->cmdedit_click(true);
        f->refresh_form();
        QVERIFY(!entry.isVisibleTo(page));
        QVERIFY(page->note().isEmpty());
        QVERIFY(d.stored_memo().trimmed().isEmpty());
        // open again, then on to another reservation
        f->btns->cmdedit_click();
        f->refresh_form();
        page->open_entry();
        QVERIFY(entry.isVisibleTo(page));
        f->btns->cmdedit_click(true);
        f->ident(fixtures::house_fixture::ident(QStringLiteral("R2")));
        f->btns->navrefresh();
        f->btns->cmdedit_click();
        f->refresh_form();
        QVERIFY(!entry.isVisibleTo(page));
    }

    void unlocked_memo_opens_no_entry()
    {
        text_desk d(false);
        auto f = d.edit(6);
        auto* page = forms::find_page<reservation::text_page>(*f);
        page->open_entry();
        QVERIFY(!box(page, "i_memo2").isVisibleTo(page));
    }

    // The library's paste reaches a box only while it takes input: a memo locked for the user
    // keeps its text, the reservation text beside it takes the module.
    void library_paste_respects_a_locked_memo()
    {
        std::vector<xbase::value> handles;
        forms::form_registry::add_form(QStringLiteral("s_text"), [&](std::span<const value> args) -> nelvform* {
            handles.push_back(args.size() > 2 ? args[2] : value());
            return new nelvform(QStringLiteral("s_text"));
        });
        {
            text_desk d(true, QStringLiteral("kept\r\n"));
            auto f = d.edit(6);
            auto* page = forms::find_page<reservation::text_page>(*f);
            for (const char* b : {"i_button_m", "i_button_t"}) {
                auto* button = page->findChild<QPushButton*>(QString::fromLatin1(b));
                QVERIFY(button && button->isEnabled());
                button->click();
            }
            QCOMPARE(handles.size(), size_t(2));
            const auto paste = [](const value& h) {
                const auto o = expr::exposed_object::of(h);
                o->call({QStringLiteral("paste")}, std::vector<value>{value(QStringLiteral("from the library"))});
                return o->get({QStringLiteral("enabled")});
            };
            QCOMPARE(paste(handles[0]), value(false));
            QCOMPARE(paste(handles[1]), value(true));
            db::cursor& h = f->session().at(QStringLiteral("s_reser"));
            QCOMPARE(h.text(QStringLiteral("memo")), QStringLiteral("kept\r\n"));
            QCOMPARE(h.text(QStringLiteral("text")), QStringLiteral("from the library"));
        }
        forms::form_registry::remove(QStringLiteral("s_text"));
    }
};

QTEST_MAIN(test_text_page)
#include "test_text_page.moc"
