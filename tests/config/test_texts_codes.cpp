// The pool, text and code editors driven as an administrator drives them: a pool row written
// in the pool editor changes which texts a house's forms read, the text and code editors
// refuse a key that is stored already, and the parameter string's position indicator.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include "../framework/config_fixture.h"
#include "config/c_code.h"
#include "config/c_label.h"
#include "config/c_pool.h"
#include "engines/travellers/registration_web.h"
#include "framework/device_secrets.h"
#include "framework/forms/c_code_grid.h"
#include "framework/forms/form_control.h"
#include "framework/forms/house_code_picker.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvtextbox.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"

namespace {

struct houses : fixture::installation {
    houses()
    {
        nelvform::set_installation(inst);
        row("s_firm", {{"org", "001"}, {"firm", "001"}, {"descript", "Seaside Hostel"}});
        row("s_firm", {{"org", "001"}, {"firm", "002"}, {"descript", "Harbour Hotel"}});
        row("s_firm", {{"org", "002"}, {"firm", "001"}, {"descript", "Mountain Lodge"}});
        rule("", "", "dupkey", {{"range", "Y"}, {"afrom", "Y"}, {"ato", "Y"}});
        message("", "", "dupkey", "This key exists already.");
        label("FC", "", "s_demo", "", "Arrivals");
        label("FC", "P1", "s_demo", "", "Arrivals of the pool");
    }
    long long count(const QString& table)
    {
        long long n = 0;
        s->read_rows(QStringLiteral("SELECT COUNT(*) FROM ") + table, {}, [&](const std::vector<xbase::value>& r) {
            n = r[0].number().to_int();
            return false;
        });
        return n;
    }
};

template <class W>
W& input(QWidget& f, const char* name)
{
    W* w = f.findChild<W*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no input %s", name);
    return *w;
}

// The caption a house-bound form shows for house org/firm when it opens.
QString caption_of_house(const QString& firm)
{
    framework::g().inst.g_firm = firm;
    nelvform f(QStringLiteral("s_demo"));
    f.open_table(QStringLiteral("s_firm"));
    f.start();
    return f.caption();
}

bool type(QWidget& f, const char* name, const QString& v)
{
    forms::form_control* c = forms::find_control(&f, QString::fromLatin1(name));
    return c && forms::input(*c, xbase::value(v));
}

}  // namespace

class test_texts_codes : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        framework::g() = {};
        framework::g().run.g_autostart = true;
        framework::g().user.g_user = QStringLiteral("ADMIN     ");
        framework::g().user.g_seclevel = QStringLiteral("30");
        framework::g().inst.g_org = QStringLiteral("001");
    }

    // A pool row made in the editor gives the house the pooled caption from its next opening;
    // the other house keeps the rows without pool; the row marked deleted counts as missing.
    void pool_changes_the_text_a_form_reads()
    {
        houses h;
        QCOMPARE(caption_of_house(QStringLiteral("001")), QStringLiteral("Arrivals @Seaside Hostel"));
        {
            config::c_pool f;
            f.start();
            nelvbtns& b = *f.bar;
            b.cmdadd_click();
            QVERIFY(type(f, "i_org", QStringLiteral("001")));
            QVERIFY(forms::enter(*f.firm_picker));
            // the house picker lists the houses of the organisation with their names
            QCOMPARE(f.firm_picker->codes(), (QStringList{QStringLiteral("001"), QStringLiteral("002")}));
            QVERIFY(type(f, "i_firm", QStringLiteral("001")));
            QCOMPARE(f.firm_picker->description_box->text(), QStringLiteral("Seaside Hostel"));
            QVERIFY(type(f, "i_pool", QStringLiteral("P1")));
            b.cmdadd_click();
            QVERIFY(!b.editmode());
            // another organisation: the list follows it, and the house is emptied
            b.cmdadd_click();
            QVERIFY(type(f, "i_org", QStringLiteral("001")));
            QVERIFY(type(f, "i_firm", QStringLiteral("002")));
            QVERIFY(type(f, "i_org", QStringLiteral("002")));
            QVERIFY(forms::enter(*f.firm_picker));
            QCOMPARE(f.firm_picker->codes(), QStringList{QStringLiteral("001")});
            QCOMPARE(f.firm_picker->currentText(), QString());
            QCOMPARE(f.firm_picker->description_box->text(), QString());
            b.cmdedit_click(true);  // undo
        }
        QCOMPARE(h.count(QStringLiteral("c_pool")), 1LL);
        QCOMPARE(caption_of_house(QStringLiteral("001")), QStringLiteral("Arrivals of the pool @Seaside Hostel"));
        QCOMPARE(caption_of_house(QStringLiteral("002")), QStringLiteral("Arrivals @Harbour Hotel"));
        {
            config::c_pool f;
            f.start();
            f.bar->cmdedit_click();
            QVERIFY(f.bar->editmode());
            QVERIFY(type(f, "i_delete", QStringLiteral("Y")));
            f.bar->cmdadd_click();
            QVERIFY(!f.bar->editmode());
        }
        QCOMPARE(caption_of_house(QStringLiteral("001")), QStringLiteral("Arrivals @Seaside Hostel"));
        // a pooled text never reaches the editors themselves, which are bound to no house
        QVERIFY(!config::c_pool().lorgfirm);
    }

    // A text row's key is section, pool, form, name and language: a stored key is refused,
    // a key that differs in one part is saved and read by the form from its next opening.
    void text_key_data()
    {
        QTest::addColumn<QString>("pool");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("saved");
        QTest::newRow("stored key") << "" << "E" << false;
        QTest::newRow("pooled key stored") << "P1" << "E" << false;
        QTest::newRow("other language") << "" << "D" << true;
        QTest::newRow("other pool") << "P2" << "E" << true;
    }
    void text_key()
    {
        QFETCH(QString, pool);
        QFETCH(QString, language);
        QFETCH(bool, saved);
        houses h;
        config::c_label f;
        f.start();
        QCOMPARE(input<nelvcombobox>(f, "i_language").keylength, 2);
        nelvbtns& b = *f.bar;
        b.cmdadd_click();
        QVERIFY(type(f, "i_section", QStringLiteral("FC")));
        QVERIFY(type(f, "i_pool", pool));
        QVERIFY(type(f, "i_form", QStringLiteral("s_demo")));
        QVERIFY(type(f, "i_language", language));
        QVERIFY(type(f, "i_label", QStringLiteral("Departures")));
        b.cmdadd_click();
        QCOMPARE(!b.editmode(), saved);
        QCOMPARE(h.count(QStringLiteral("c_label")), saved ? 3LL : 2LL);
        if (!saved)
            QCOMPARE(b.last_findings(), QStringLiteral("This key exists already."));
        if (saved && language == QLatin1String("D")) {
            framework::g().inst.g_language = QStringLiteral("D ");
            QCOMPARE(caption_of_house(QStringLiteral("001")), QStringLiteral("Departures @Seaside Hostel"));
        }
    }

    // Changing a stored text and marking another deleted: the form reads the change, and the
    // marked pooled row gives way to the row without pool.
    void text_change_and_mark()
    {
        houses h;
        h.pool(QStringLiteral("001"), QStringLiteral("001"), {}, QStringLiteral("P1"));
        config::c_label f;
        f.start();
        db::cursor& c = *f.cursor(f.edited_alias());
        // to the pooled row as the user gets there, through the bar
        f.bar->cmdtop_click();
        const auto pool = [&] { return c.eof() ? QString() : c.text(QStringLiteral("pool")); };
        for (int i = 0; i < 5 && pool() != QLatin1String("P1    "); ++i)
            f.bar->cmdnext_click();
        QCOMPARE(pool(), QStringLiteral("P1    "));
        f.bar->cmdedit_click();
        QVERIFY(f.bar->editmode());
        QVERIFY(type(f, "i_delete", QStringLiteral("Y")));
        f.bar->cmdadd_click();
        QVERIFY(!f.bar->editmode());
        QCOMPARE(caption_of_house(QStringLiteral("001")), QStringLiteral("Arrivals @Seaside Hostel"));
    }

    void code_key()
    {
        houses h;
        h.code(QStringLiteral("regcode"), QStringLiteral("01"), QStringLiteral("N"));
        config::c_code f;
        f.start();
        QCOMPARE(input<nelvtextbox>(f, "i_code").keylength, 15);
        nelvbtns& b = *f.bar;
        for (const char* code : {"01", "02"}) {
            b.cmdadd_click();
            QVERIFY(type(f, "i_field", QStringLiteral("regcode")));
            QVERIFY(type(f, "i_code", QString::fromLatin1(code)));
            QVERIFY(type(f, "i_control", QStringLiteral("YN")));
            b.cmdadd_click();
            if (b.editmode())
                b.cmdedit_click(true);
        }
        QCOMPARE(h.count(QStringLiteral("c_code")), 2LL);  // "01" refused, "02" saved
    }

    // Descriptions are saved with their code: a copied code takes the stored descriptions
    // over when the grid is entered, with new stamps and running numbers; a description
    // added and dropped in the same edit leaves no trace; a stored one goes at the save.
    void code_descriptions()
    {
        houses h;
        h.code(QStringLiteral("board"), QStringLiteral("HB"), QStringLiteral("N"));
        for (const auto& [lang, text] : {std::pair{"E ", "Half board"}, {"D ", "Halbpension"}, {"F ", "Demi-pension"}})
            h.descript(QStringLiteral("board"), QStringLiteral("HB"), QString::fromLatin1(text), QString::fromLatin1(lang));
        config::c_code f;
        f.start();
        forms::c_code_grid& g = *f.descriptions;
        QCOMPARE(g.rows(), 3);
        nelvbtns& b = *f.bar;
        b.cmdcopy_click();
        QVERIFY(b.editmode() && b.keymode());
        QVERIFY(!g.enter());  // the copied key is still the stored one
        QVERIFY(b.keymode());
        QVERIFY(type(f, "i_code", QStringLiteral("FB")));
        QVERIFY(g.enter());
        QVERIFY(!b.keymode());
        QCOMPARE(g.rows(), 3);
        g.add_row();
        QCOMPARE(g.rows(), 4);
        g.delete_row();  // the new row, current, added in this edit: gone
        g.grid->setCurrentCell(0, 0);
        g.delete_row();  // stored with the copy only in the buffer: gone too
        QCOMPARE(g.rows(), 2);
        g.grid->item(0, 1)->setText(QStringLiteral("Full board"));
        b.cmdadd_click();
        QVERIFY(!b.editmode());
        QCOMPARE(h.count(QStringLiteral("c_code")), 2LL);
        QCOMPARE(h.count(QStringLiteral("c_code_d")), 5LL);
        long long cnt_sum = -1;
        h.s->read_rows(QStringLiteral("SELECT SUM(cnt) FROM c_code_d WHERE code = ?"), {xbase::value(QStringLiteral("FB"))},
                       [&](const std::vector<xbase::value>& r) {
                           cnt_sum = r[0].number().to_int();
                           return false;
                       });
        QCOMPARE(cnt_sum, 1LL + 2LL);  // the copies numbered 0, 1, 2; the first dropped
        h.s->read_rows(QStringLiteral("SELECT COUNT(*) FROM c_code_d WHERE code = ? AND descript = ?"),
                       {xbase::value(QStringLiteral("FB")), xbase::value(QStringLiteral("Full board"))},
                       [&](const std::vector<xbase::value>& r) {
                           cnt_sum = r[0].number().to_int();
                           return false;
                       });
        QCOMPARE(cnt_sum, 1LL);
        // a stored description removed and the edit undone: it is back
        db::cursor& c = *f.cursor(f.edited_alias());
        QVERIFY(c.seek(QString(16, u' ') + xbase::padr(QStringLiteral("board"), 10) + QStringLiteral("HB")));
        f.bar->navrefresh();
        f.refresh_form();
        QCOMPARE(g.rows(), 3);
        b.cmdedit_click();
        g.grid->setCurrentCell(0, 0);
        g.delete_row();
        QCOMPARE(g.rows(), 2);
        b.cmdedit_click(true);
        f.refresh_form();
        QCOMPARE(g.rows(), 3);
    }

    // A registration service row keeps no password: a clear one in the string and one typed
    // in the masked box go sealed into the device file, the string keeps "*"; the masked box
    // serves those rows only.
    void scanweb_password_sealed()
    {
        houses h;
        h.code(QStringLiteral("regcode"), QStringLiteral("01"), QStringLiteral("N"));
        h.code(QStringLiteral("scanweb"), QStringLiteral("send"), QStringLiteral("https://reg.example.org/send,desk,clear-one,Y"));
        config::c_code f;
        f.start();
        db::cursor& c = *f.cursor(f.edited_alias());
        nelvbtns& b = *f.bar;
        const QString key = QString(16, u' ') + xbase::padr(QStringLiteral("scanweb"), 10) + QStringLiteral("send");
        const auto go = [&](const QString& k) {
            QVERIFY(c.seek(k));
            b.navrefresh();
            f.refresh_form();
        };
        go(QString(16, u' ') + xbase::padr(QStringLiteral("regcode"), 10) + QStringLiteral("01"));
        QVERIFY(f.scanpw->isHidden());
        go(key);
        QVERIFY(!f.scanpw->isHidden());
        QCOMPARE(f.scanpw->echoMode(), QLineEdit::Password);
        const QString root = f.session().inst().root();
        const auto stored = [&] {
            QString out;
            h.s->read_rows(QStringLiteral("SELECT control FROM c_code WHERE field = ?"), {xbase::value(xbase::padr(QStringLiteral("scanweb"), 10))},
                           [&](const std::vector<xbase::value>& r) {
                               out = xbase::rtrim(r[0].text());
                               return false;
                           });
            return out;
        };
        const struct { const char* typed; const char* secret; } cases[] = {{"", "clear-one"}, {"s3cret,with comma", "s3cret,with comma"}, {"", "s3cret,with comma"}};
        for (const auto& k : cases) {
            b.cmdedit_click();
            QVERIFY(b.editmode());
            f.scanpw->setText(QString::fromLatin1(k.typed));
            b.cmdadd_click();
            QVERIFY(!b.editmode());
            QCOMPARE(stored(), QStringLiteral("https://reg.example.org/send,desk,*,Y"));
            QCOMPARE(framework::device_secrets::value(root, QStringLiteral("scanweb.send")), QString::fromLatin1(k.secret));
            QVERIFY(f.scanpw->text().isEmpty());
            go(key);
        }
        QFile file(QDir(root).filePath(framework::device_secrets::file_name()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(!text.contains("s3cret") && !text.contains("clear-one"));
        QCOMPARE(file.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    }

    // Rows written with a clear password before passwords were sealed are sealed when the
    // installation is opened (or the row read): each clear one goes into the device file and
    // its row keeps "*"; a marked row, a row without a password and other lists stay as
    // they are, and a second pass seals nothing.
    void scanweb_clear_rows_sealed_once()
    {
        houses h;
        const struct { const char* code; const char* control; const char* stored; const char* secret; } rows[] = {
            {"send", "https://reg.example.org/send,desk,old-clear,Y", "https://reg.example.org/send,desk,*,Y", "old-clear"},
            {"import", "https://reg.example.org/import,desk,*", "https://reg.example.org/import,desk,*", "kept"},
            {"open", "https://reg.example.org/open,desk", "https://reg.example.org/open,desk", ""},
        };
        for (const auto& r : rows)
            h.code(QStringLiteral("scanweb"), QString::fromLatin1(r.code), QString::fromLatin1(r.control));
        h.code(QStringLiteral("regcode"), QStringLiteral("01"), QStringLiteral("N,x,not-a-password"));
        const QString root = h.inst->root();
        QString problem;
        QVERIFY(framework::device_secrets::write(root, QStringLiteral("scanweb.import"), QStringLiteral("kept"), problem));
        QCOMPARE(engines::travellers::registration_web::service::seal_stored_passwords(*h.s, problem), 1);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const auto control = [&](const char* field, const char* code) {
            QString out;
            h.s->read_rows(QStringLiteral("SELECT control FROM c_code WHERE field = ? AND code = ?"),
                           {xbase::value(xbase::padr(QString::fromLatin1(field), 10)), xbase::value(xbase::padr(QString::fromLatin1(code), 15))},
                           [&](const std::vector<xbase::value>& r) {
                               out = xbase::rtrim(r[0].text());
                               return false;
                           });
            return out;
        };
        for (const auto& r : rows) {
            QCOMPARE(control("scanweb", r.code), QString::fromLatin1(r.stored));
            QCOMPARE(framework::device_secrets::value(root, QStringLiteral("scanweb.") + QString::fromLatin1(r.code)), QString::fromLatin1(r.secret));
        }
        QCOMPARE(control("regcode", "01"), QStringLiteral("N,x,not-a-password"));
        QCOMPARE(engines::travellers::registration_web::service::seal_stored_passwords(*h.s, problem), 0);
        QFile file(QDir(root).filePath(framework::device_secrets::file_name()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("old-clear"));
    }

    // The position indicator follows the caret while the parameter string has the focus.
    void control_position()
    {
        houses h;
        h.code(QStringLiteral("regcode"), QStringLiteral("01"), QStringLiteral("NYN"));
        config::c_code f;
        f.start();
        f.show();
        f.set_active_page(2);
        f.bar->cmdedit_click();
        QVERIFY(f.bar->editmode());
        f.activateWindow();
        f.control->setFocus();
        QTRY_VERIFY(f.control->hasFocus());
        f.control->setCursorPosition(0);
        f.show_control_pos();
        QCOMPARE(f.control_pos->text(), QStringLiteral("1"));
        QTest::keyClick(f.control, Qt::Key_Right);
        QTest::keyClick(f.control, Qt::Key_Right);
        QTRY_COMPARE_WITH_TIMEOUT(f.control_pos->text(), QStringLiteral("3"), 3000);
        input<nelvtextbox>(f, "i_code").setEnabled(true);
        f.findChild<QWidget*>(QStringLiteral("i_disable"))->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(f.control_pos->text(), QString(), 3000);
        f.bar->cmdedit_click(true);
    }
};

QTEST_MAIN(test_texts_codes)
#include "test_texts_codes.moc"
