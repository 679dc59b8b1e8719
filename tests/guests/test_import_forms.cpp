// The import forms, on the files and on the server: the candidate dialog's states and its
// four answers (Use writes the shown address into the candidate, New adds a guest of it, a
// refused link stores neither and names no guest, a missing counter stores nothing), the
// import form's silent options and its run's cancel, and the spreadsheet form's road from a
// file to its guests and back.
#include <QtTest>

#include <cstdlib>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "framework/forms/bound_combo.h"
#include "framework/forms/form_control.h"
#include "guests/guest_services.h"
#include "guests/guests_forms.h"
#include "guests/m_import.h"
#include "guests/w_gimport.h"
#include "guests/w_import.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixtures::house_fixture;
using engines::guests::import_row;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }
QString no(int n) { return house_fixture::guest_no(n); }

struct import_desk : fixtures::form_desk {
    import_desk()
    {
        fixtures::sign_on();
        h.house();
        h.guest(no(5), {}, {{s("lastname"), s("Meyer")}, {s("name1"), s("Meyer")}, {s("city"), s("Graz")}, {s("street"), s("")},
                            {s("user03"), s("keep")}, {s("birth"), xbase::value(fixtures::ymd(1970, 1, 2))}});
        guests::register_forms();
        ready();
    }
    // `other` as the source of house row 009/001, every guest of it selected, candidates by sound
    void source(const house_fixture& other)
    {
        h.house_of(s("009"), s("001"), {{s("fuser12"), other.root()}, {s("orgc"), s("002")}, {s("firmc"), s("001")},
                                        {s("descript"), s("Other house")}});
        h.code(s("sql"), s("0"), s("*SOUND"));
        h.code(s("sql"), s("1"), s(".T."));
    }
    QString one(const QString& sql, const std::vector<xbase::value>& p = {})
    {
        QString v = s("<none>");
        h.session().read_rows(sql, p, [&](const std::vector<xbase::value>& r) {
            v = r[0].is_text() ? r[0].text().trimmed() : QString::number(r[0].number().to_int());
            return false;
        });
        return v;
    }
};

import_row source_guest()
{
    return {{s("org"), xbase::value(s("002"))},        {s("firm"), xbase::value(s("001"))},
            {s("guest"), xbase::value(no(7))},         {s("lastname"), xbase::value(s("Meier"))},
            {s("firstname"), xbase::value(s("Jo"))},   {s("street"), xbase::value(s("Hauptstr. 5"))},
            {s("city"), xbase::value(s("Wien"))},      {s("name3"), xbase::value(s("Dept"))},
            {s("user04"), xbase::value(s("VIP"))},     {s("stays"), xbase::value(950)},
            {s("birth"), xbase::value(fixtures::ymd(1980, 5, 6))}};
}

import_row candidate(import_desk& d)
{
    import_row c;
    d.h.session().read_rows(s("SELECT org, firm, guest, lastname, name1, city, street FROM s_guest WHERE guest = ?"), {xbase::value(no(5))},
                            [&](const std::vector<xbase::value>& r) {
                                const char* names[] = {"org", "firm", "guest", "lastname", "name1", "city", "street"};
                                for (size_t i = 0; i < r.size(); ++i)
                                    c.emplace_back(s(names[i]), r[i]);
                                return false;
                            });
    return c;
}

QString box(guests::m_import& m, const char* name)
{
    if (auto* t = m.findChild<QLineEdit*>(s("i_") + s(name)); t && !qobject_cast<QComboBox*>(t->parentWidget()))
        return t->text();
    if (auto* c = m.findChild<QComboBox*>(s("i_") + s(name)))
        return c->currentText().trimmed();
    return s("<no box>");
}

}  // namespace

class test_import_forms : public QObject {
    Q_OBJECT

private slots:
    void dialog_states_and_use();
    void dialog_new_and_refusals();
    void dialog_address_steps();
    void import_form_options_and_cancel();
    void start_opens_the_dialog();
    void spreadsheet_form_road();
};

void test_import_forms::dialog_states_and_use()
{
    import_desk d;
    guests::w_import w;
    w.start();
    engines::guests::guest_import engine(w.session(), w.nelv1, s("001"), s("001"), {}, framework::g());
    guests::m_import m(w, engine, source_guest(), {candidate(d)});
    m.start();
    QCOMPARE(m.i_matches->count(), 1);
    QVERIFY(!m.cmduse->isEnabled() && !m.addr_option2->isEnabled() && m.cmdnew->isEnabled());
    QCOMPARE(m.i_currentry->text(), s("Jo Meier, Hauptstr. 5,  Wien, , "));
    QCOMPARE(box(m, "name2"), s("Meier"));
    // the hidden prompts: their inputs stand beside a shown prompt, in its cell
    for (const char* hidden : {"nation1", "nation2", "zip_city_c", "zip", "salut2", "phone2", "state"}) {
        QVERIFY2(!m.findChild<QLabel*>(s(hidden)), hidden);
        QVERIFY2(box(m, hidden) != s("<no box>"), hidden);
    }
    for (const char* shown : {"city", "country", "zip_city", "salutation", "phone", "name2", "birth"})
        QVERIFY2(m.findChild<QLabel*>(s(shown)), shown);
    // a cell: post code, city and state side by side under the prompt of the city
    const auto beside = [&](const char* a, const char* b) {
        QWidget* x = m.findChild<QWidget*>(s("i_") + s(a));
        QWidget* y = m.findChild<QWidget*>(s("i_") + s(b));
        return x && y && std::abs(x->geometry().center().y() - y->geometry().center().y()) < 4 && x->x() < y->x();
    };
    m.resize(900, 700);
    m.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m));
    QVERIFY(beside("zip", "city") && beside("city", "state") && beside("nation1", "country") && beside("zip_city_c", "zip_city") &&
            beside("salutation", "salut2") && beside("phone", "phone2"));
    m.hide();
    // a candidate chosen: the source's address still, Use and option 2 open
    m.i_matches->setCurrentRow(0);
    QVERIFY(m.cmduse->isEnabled() && m.addr_option2->isEnabled());
    QCOMPARE(box(m, "city"), s("Wien"));
    // option 2: the candidate's own values, its empty street from the source guest
    m.addr_option2->click();
    QCOMPARE(box(m, "city"), s("Graz"));
    QCOMPARE(box(m, "street"), s("Hauptstr. 5"));
    QCOMPARE(box(m, "name2"), s("Meyer"));
    QVERIFY(!m.cmdnew->isEnabled());
    m.addr_option1->click();
    QVERIFY(m.cmdnew->isEnabled());
    // Use with the source's address: written into the candidate, its birth date kept,
    // user fields 3-14 only where the source has one
    m.use_click();
    QVERIFY(m.status);
    QCOMPARE(*m.status, s("001001") + no(5));
    QCOMPARE(d.one(s("SELECT city FROM s_guest WHERE guest = ?"), {xbase::value(no(5))}), s("Wien"));
    QCOMPARE(d.one(s("SELECT lastname FROM s_guest WHERE guest = ?"), {xbase::value(no(5))}), s("Meier"));
    QCOMPARE(d.one(s("SELECT user03 FROM s_guest WHERE guest = ?"), {xbase::value(no(5))}), s("keep"));
    QCOMPARE(d.one(s("SELECT user04 FROM s_guest WHERE guest = ?"), {xbase::value(no(5))}), s("VIP"));
    QCOMPARE(d.one(s("SELECT COUNT(*) FROM s_guest WHERE guest = ? AND birth = ?"), {xbase::value(no(5)), xbase::value(fixtures::ymd(1970, 1, 2))}),
             s("1"));
    // the link keeps the source's own name 3 and its stay count as it stands
    QCOMPARE(d.one(s("SELECT subname3 FROM s_guest_a WHERE subguest = ?"), {xbase::value(no(7))}), s("Dept"));
    QCOMPARE(d.one(s("SELECT substays FROM s_guest_a WHERE subguest = ?"), {xbase::value(no(7))}), s("950"));
}

void test_import_forms::dialog_new_and_refusals()
{
    import_desk d;
    guests::w_import w;
    w.start();
    engines::guests::guest_import engine(w.session(), w.nelv1, s("001"), s("001"), {}, framework::g());
    {
        // Skip and Cancel store nothing
        guests::m_import skip(w, engine, source_guest(), {});
        skip.start();
        skip.skip_click();
        QVERIFY(skip.status && skip.status->isEmpty());
        guests::m_import cancel(w, engine, source_guest(), {});
        cancel.start();
        cancel.cancel_click();
        QVERIFY(!cancel.status);
    }
    {
        // a refused link: neither the guest nor the link is stored, no key
        d.h.refuse(s("s_guest_a"), s("INSERT"), s("1 = 1"));
        guests::m_import m(w, engine, source_guest(), {});
        m.start();
        m.new_click();
        QVERIFY(m.status && m.status->isEmpty());
        QCOMPARE(d.one(s("SELECT COUNT(*) FROM s_guest WHERE lastname = 'Meier'")), s("0"));
        d.h.lift_refusal(s("s_guest_a"));
    }
    {
        // New: the shown name 3 on the guest and its link, the source's birth date
        guests::m_import m(w, engine, source_guest(), {});
        m.start();
        m.findChild<QLineEdit*>(s("i_name3"))->setText(s("Sales"));
        m.new_click();
        QVERIFY(m.status && m.status->size() == 16);
        const xbase::value number(m.status->mid(6));
        QCOMPARE(d.one(s("SELECT name3 FROM s_guest WHERE guest = ?"), {number}), s("Sales"));
        QCOMPARE(d.one(s("SELECT subname3 FROM s_guest_a WHERE guest = ?"), {number}), s("Sales"));
        QCOMPARE(d.one(s("SELECT COUNT(*) FROM s_guest WHERE guest = ? AND birth = ?"), {number, xbase::value(fixtures::ymd(1980, 5, 6))}),
                 s("1"));
    }
    {
        // without a counter row New stores nothing and names no guest
        d.h.session().execute(s("DELETE FROM c_number WHERE field = 'guest'"));
        import_row other = source_guest();
        other[2].second = xbase::value(no(8));  // a source guest not linked yet
        guests::m_import m(w, engine, other, {});
        m.start();
        m.new_click();
        QVERIFY(m.status && m.status->isEmpty());
        QCOMPARE(engine.problem(), s("Invalid key generated!"));
        QCOMPARE(d.one(s("SELECT COUNT(*) FROM s_guest_a")), s("1"));
    }
}

// The boxes' own steps: post code and city from each other (red when unknown), the match
// code's proposals and its default from the city, the composed salutation, the blacklist
// check of the names and the city, a nationality not in its list, two-digit birth years.
void test_import_forms::dialog_address_steps()
{
    import_desk d;
    const QString home = xbase::padr(framework::g().inst.g_home, 3);
    for (const auto& [code, city, state] : {std::tuple{"1010", "Wien", "W"}, std::tuple{"4020", "Linz", "O"}, std::tuple{"4020", "Leonding", "O"}})
        d.h.insert(s("s_zip"), {{s("country"), home}, {s("zip"), s(code)}, {s("city"), s(city)}, {s("state"), s(state)}});
    d.h.code(s("salutation"), s("MR"), {}, s("Dear Mr,"), s("X"));
    d.h.code(s("salutation"), s("MF"), {}, s("Hello"), s("F"));
    d.h.code(s("salut1"), s("MR"), {}, s("Mr"));
    std::vector<QString> searched;
    const guests::blacklist_hook before = guests::blacklist();
    guests::set_blacklist_check([&](nelvform&, const QString& key) { searched.push_back(key); });
    guests::w_import w;
    w.start();
    engines::guests::guest_import engine(w.session(), w.nelv1, s("001"), s("001"), {}, framework::g());
    import_row source = source_guest();
    source.emplace_back(s("zip"), xbase::value(s("")));
    guests::m_import m(w, engine, source, {});
    m.start();
    const auto line = [&](const char* name) { return m.findChild<QLineEdit*>(s("i_") + s(name)); };
    const auto combo = [&](const char* name) { return m.findChild<QComboBox*>(s("i_") + s(name)); };
    const auto leave = [&](const char* name) { forms::confirm(*dynamic_cast<forms::form_control*>(m.findChild<QWidget*>(s("i_") + s(name)))); };
    // post codes: one match sets city and state, several fill the city list, none is red
    struct zip_case {
        const char* typed;
        const char* city;
        int city_list;
        bool red;
    };
    for (const zip_case& c : {zip_case{"1010", "Wien", -1, false}, zip_case{"4020", nullptr, 2, false}, zip_case{"9999", nullptr, -1, true}}) {
        m.i_zip->setEditText(s(c.typed));
        leave("zip");
        if (c.city)
            QCOMPARE(m.i_city->currentText().trimmed(), s(c.city));
        if (c.city_list >= 0)
            QCOMPARE(m.i_city->count(), c.city_list);
        QCOMPARE(m.i_zip->lineEdit()->styleSheet().contains(u"red"), c.red);
    }
    // the city the post code set was taken as if left: the blank match code took it
    QCOMPARE(m.i_match1->currentText().trimmed(), s("WIEN"));
    m.i_zip->setEditText(s("1010"));
    leave("zip");
    QCOMPARE(combo("state")->currentText().trimmed(), s("W"));
    // a city the table does not know is red; a match code no longer blank stays; entering
    // it proposes the words of the names, the city and "LAST, FIRST"
    m.i_city->setEditText(s("Graz"));
    leave("city");
    QVERIFY(m.i_city->lineEdit()->styleSheet().contains(u"red"));
    QCOMPARE(m.i_match1->currentText().trimmed(), s("WIEN"));
    forms::enter(*dynamic_cast<forms::form_control*>(m.i_match1));
    QStringList proposals;
    for (int i = 0; i < m.i_match1->count(); ++i)
        proposals << m.i_match1->itemText(i);
    QCOMPARE(proposals, QStringList({s("MEIER"), s("GRAZ"), s("MEIER, JO")}));
    QCOMPARE(m.i_match1->currentText().trimmed(), s("WIEN"));
    // the blacklist is searched by name 1, last name, name 3 and city, once per key
    QCOMPARE(searched.back(), s("MEIERDEPTGRAZ"));
    searched.clear();
    line("name2")->setText(s("Meister"));
    leave("name2");
    leave("firstname");
    QCOMPARE(searched, std::vector<QString>({s("MEISTERDEPTGRAZ")}));
    guests::set_blacklist_check(before);
    // the salutation: the name 3's last word before the last comma, the short salutation
    // left while a name 3 is shown; without it the last name and the short salutation; "F"
    // the first name
    const auto pick = [&](const char* code) {
        for (int i = 0; i < m.i_salutation->count(); ++i)
            if (m.i_salutation->itemData(i).toStringList().value(0) == s(code))
                m.i_salutation->setCurrentIndex(i);
        leave("salutation");
    };
    pick("MR");
    QCOMPARE(line("salut2")->text(), s("Dear Mr Dept,"));
    QCOMPARE(line("salut1")->text(), QString());
    line("name3")->setText(QString());
    pick("MR");
    QCOMPARE(line("salut2")->text(), s("Dear Mr Meister,"));
    QCOMPARE(line("salut1")->text(), s("Mr"));
    pick("MF");
    QCOMPARE(line("salut2")->text(), s("Hello Jo"));
    // a nationality not in its list empties the nation code
    combo("nation1")->setEditText(s("D"));
    combo("nation2")->setEditText(s("XX"));
    leave("nation2");
    QCOMPARE(combo("nation1")->currentText().trimmed(), QString());
    // two-digit birth years: this year's two digits are this year, one more the last century
    const int year = os::clock::today().year();
    struct birth_case {
        int yy;
        int expected;
    };
    for (const birth_case& c : {birth_case{year % 100, year}, birth_case{(year + 1) % 100, 1900 + (year + 1) % 100}}) {
        const xbase::date typed = xbase::date::from_ymd(2000 + c.yy, 2, 3);
        QString text = xbase::to_text(xbase::value(typed));
        text.replace(QString::number(2000 + c.yy), QStringLiteral("%1").arg(c.yy, 2, 10, QChar(u'0')));
        line("birth")->setText(text);
        leave("birth");
        QCOMPARE(dynamic_cast<forms::form_control*>(line("birth"))->value().as_date().year(), c.expected);
    }
}

void test_import_forms::import_form_options_and_cancel()
{
    import_desk d;
    house_fixture other(s("002"), s("001"));
    other.guest(no(1), {}, {{s("lastname"), s("Mayer")}});
    d.source(other);
    guests::w_import w;
    w.start();
    QVERIFY(!w.i_silence->isChecked());
    QVERIFY(w.i_stopafter->isHidden());
    w.i_silence->setChecked(true);
    QVERIFY(!w.i_stopafter->isHidden());
    w.i_showact->setChecked(true);
    QVERIFY(!w.i_silence->isChecked() && w.i_stopafter->isHidden());
    // every action shown: the dialog is asked for Mayer; its cancel ends the run
    int asked = 0, offered = 0;
    const auto before = guests::w_import::ask();
    guests::w_import::ask() = [&](guests::w_import&, engines::guests::guest_import&, const import_row&, const std::vector<import_row>& c) {
        ++asked;
        offered = int(c.size());
        return std::optional<QString>();
    };
    QCOMPARE(w.start_click(), -1);
    guests::w_import::ask() = before;
    QCOMPARE(asked, 1);
    QCOMPARE(offered, 1);  // Meyer sounds alike
    QVERIFY(w.cmdstart->isEnabled() && w.cmdclose->isEnabled());
    QCOMPARE(d.one(s("SELECT COUNT(*) FROM s_guest_a")), s("0"));
    QCOMPARE(d.one(s("SELECT fuser11 FROM s_firm WHERE org = '009'")), QString());
}

// Start on a readable source with every action shown: the real dialog comes up for each
// source guest in turn (Mayer with Meyer as its candidate, then Novak with none); Use links
// Mayer to Meyer, New adds Novak, and both links are stored.
void test_import_forms::start_opens_the_dialog()
{
    import_desk d;
    house_fixture other(s("002"), s("001"));
    other.guest(no(1), {}, {{s("lastname"), s("Mayer")}, {s("firstname"), s("Eva")}, {s("city"), s("Linz")}});
    other.guest(no(2), {}, {{s("lastname"), s("Novak")}, {s("city"), s("Brno")}});
    d.source(other);
    guests::w_import w;
    w.start();
    w.i_showact->setChecked(true);
    struct seen {
        QString line;
        int listed = -1;
    };
    std::vector<seen> dialogs;
    bool over = false;
    std::function<void()> answer = [&] {
        if (over)
            return;
        guests::m_import* m = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<guests::m_import*>(top); f && f->isVisible() && !f->done())
                m = f;
        if (!m) {
            QTimer::singleShot(10, answer);
            return;
        }
        dialogs.push_back({m->i_currentry->text(), m->i_matches->count()});
        if (m->i_matches->count() > 0) {
            m->i_matches->setCurrentRow(0);
            m->cmduse->click();
        } else {
            m->cmdnew->click();
        }
        QTimer::singleShot(10, answer);
    };
    QTimer::singleShot(0, answer);
    const int status = w.start_click();
    over = true;
    QCOMPARE(status, 0);
    QCOMPARE(int(dialogs.size()), 2);
    QCOMPARE(dialogs[0].line, s("Eva Mayer, ,  Linz, , "));
    QCOMPARE(dialogs[0].listed, 1);
    QCOMPARE(dialogs[1].listed, 0);
    QCOMPARE(w.d_result->text(), QString());
    QCOMPARE(d.one(s("SELECT guest FROM s_guest_a WHERE subguest = ?"), {xbase::value(no(1))}), no(5).trimmed());
    QCOMPARE(d.one(s("SELECT lastname FROM s_guest WHERE guest = ?"), {xbase::value(no(5))}), s("Mayer"));
    QCOMPARE(d.one(s("SELECT COUNT(*) FROM s_guest_a")), s("2"));
    QCOMPARE(d.one(s("SELECT COUNT(*) FROM s_guest g, s_guest_a a WHERE a.subguest = ? AND g.guest = a.guest AND g.lastname = 'Novak'"),
                   {xbase::value(no(2))}),
             s("1"));
}

void test_import_forms::spreadsheet_form_road()
{
    import_desk d;
    QDir().mkpath(d.h.root() + s("/EXCHANGE"));
    QFile f(d.h.root() + s("/EXCHANGE/people.csv"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("Ann;Berg\nBob;Kern\n");
    f.close();
    guests::w_gimport w;
    w.start();
    QVERIFY(w.open_file(s("people.csv")));
    QCOMPARE(w.preview->rowCount(), 2);
    w.option2->click();
    QCOMPARE(w.assign->item(1, 0)->text(), s("ind_last"));
    w.assign->item(1, 1)->setText(s("(2)"));
    w.assign->item(2, 1)->setText(s("(1)"));
    QCOMPARE(w.assign->item(1, 2)->text(), s("Berg"));
    w.preview->setCurrentCell(1, 0);
    QCOMPARE(w.assign->item(2, 2)->text(), s("Bob"));
    QVERIFY(!w.cmdUndo->isEnabled());
    QVERIFY(w.import_click());
    QVERIFY(w.cmdUndo->isEnabled());
    QCOMPARE(d.one(s("SELECT COUNT(*) FROM s_guest WHERE lastname = 'Kern'")), s("1"));
    // the mapping comes back with the file; a change of kind drops what was not saved
    guests::w_gimport again;
    again.start();
    again.open_file(s("people.csv"));
    again.option2->click();
    QCOMPARE(again.assign->item(1, 1)->text(), s("(2)"));
    again.assign->item(1, 1)->setText(s("(1)"));
    again.option1->click();
    again.option2->click();
    QCOMPARE(again.assign->item(1, 1)->text(), s("(2)"));
    QVERIFY(w.undo_click());
    QVERIFY(!w.cmdUndo->isEnabled());
    QCOMPARE(d.one(s("SELECT COUNT(*) FROM s_guest WHERE lastname = 'Kern' OR lastname = 'Berg'")), s("0"));
    // a desk of another house (the user's own, with its guest file) imports into that
    // house's guest file, not the installation's default one
    d.h.house_of(s("001"), s("002"), {{s("orgc"), s("001")}, {s("firmc"), s("002")}, {s("descript"), s("Hostel")}});
    auto& u = framework::g().user;
    const auto restore = qScopeGuard([&u] {
        u.g_userorg.clear();
        u.g_userfirm.clear();
        u.g_userorgc.clear();
        u.g_userfirmc.clear();
    });
    u.g_userorg = u.g_userorgc = s("001");
    u.g_userfirm = u.g_userfirmc = s("002");
    guests::w_gimport hostel;
    hostel.start();
    QCOMPARE(hostel.i_org->text().trimmed() + hostel.i_firm->text().trimmed(), s("001002"));
    QVERIFY(hostel.open_file(s("people.csv")));
    hostel.option2->click();
    QVERIFY(hostel.import_click());
    QCOMPARE(d.one(s("SELECT org || firm FROM s_guest WHERE lastname = 'Kern'")), s("001002"));
}

QTEST_MAIN(test_import_forms)
#include "test_import_forms.moc"
