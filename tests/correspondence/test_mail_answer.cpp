// The e-mail answer: the "mailto:" text as a table (escapes, quoting, the cut that never
// splits an escape, refused addresses, control characters), and the dialog on a house with a
// recording opener: the reservation's contact person, a guest without address, a supplier's
// subject in the session's language, a refused address told.
#include <QtTest>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>

#include "correspondence/correspondence_forms.h"
#include "correspondence/m_mail.h"
#include "engines/correspondence/mail_answer.h"
#include "fixtures/form_desk.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/nelvcmdbutton.h"
#include "platform/os/document_opener.h"

using correspondence::m_mail;
using engines::correspondence::mail_answer;
using fixtures::house_fixture;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

struct recording_opener : os::document_opener {
    QStringList opened;
    void open(const QString& file, const QString& verb) override { opened << verb + u' ' + file; }
    void start(const QString& program, const QStringList& arguments) override { opened << program + u' ' + arguments.join(u' '); }
};

struct desk : fixtures::form_desk {
    recording_opener opener;
    os::document_opener* before = nullptr;
    desk()
    {
        h.house({{s("orgc"), value(s("001"))}, {s("firmc"), value(s("001"))}});
        h.code(s("mail_sub"), s("R"), {}, s("Your stay & more?"));
        h.code(s("mail_sub"), s("S"), {}, s("Order"));
        h.guest(house_fixture::guest_no(1), s("01"), {{s("email"), value(s("anna@example.org"))}, {s("language"), value(s("E "))}});
        h.guest(house_fixture::guest_no(2), s("01"), {{s("email"), value(s("ben@example.org"))}});
        h.guest(house_fixture::guest_no(3), s("01"));
        h.guest(house_fixture::guest_no(4), s("01"), {{s("email"), value(s("x@example.org?cc=all@example.org"))}});
        h.reservation(house_fixture::ident(s("R1")), s("      1001"), house_fixture::guest_no(1),
                      {{s("guest_g"), value(house_fixture::guest_no(3))}, {s("guest_gco"), value(house_fixture::guest_no(2))},
                       {s("st_lett_cu"), value(s("2"))}, {s("match1"), value(s("MILLER"))}});
        h.insert(s("s_suppli"), {{s("suppli"), value(s("S1"))}, {s("match1"), value(s("Bakery"))}, {s("email"), value(s("shop@example.org"))}});
        fixtures::desk_globals();
        before = os::document_opener::install(&opener);
        ready();
    }
    ~desk() { os::document_opener::install(before); }
    std::unique_ptr<m_mail> open(const char* ident, const char* type)
    {
        const std::vector<value> args{value(s("001")), value(s("001")), value(s(ident)), value(s(type))};
        return std::unique_ptr<m_mail>(qobject_cast<m_mail*>(forms::form_registry::make(s("m_mail"), args)));
    }
};

}  // namespace

class test_mail_answer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { correspondence::register_forms(); }
    void mailto_data();
    void mailto();
    void quoting();
    void dialog();
    void mail_script();
};

void test_mail_answer::mailto_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");   // "-" none
    QTest::addColumn<int>("longest");
    QTest::addColumn<QString>("expected");   // "refused"
    QTest::newRow("ampersand and question") << "a@b.example" << "Rooms & beds?" << "-" << 254 << "mailto:a@b.example?Subject=Rooms %26 beds%3f";
    QTest::newRow("percent once") << "a@b.example" << "100% sure" << "-" << 254 << "mailto:a@b.example?Subject=100%25 sure";
    QTest::newRow("body lines") << "a@b.example" << "" << "> one\n> two\n" << 254 << "mailto:a@b.example?Subject=&Body=> one%0D%0A> two%0D%0A";
    QTest::newRow("hash and quote") << "a@b.example" << "#1 \"best\"" << "-" << 254 << "mailto:a@b.example?Subject=%231 %22best%22";
    QTest::newRow("controls leave") << "a@b.example" << "one\r\ntwo\tthree" << "x\r\ny" << 254 << "mailto:a@b.example?Subject=onetwothree&Body=x%0D%0Ay";
    QTest::newRow("cut before an escape") << "a@b.example" << "abc%" << "-" << 32 << "mailto:a@b.example?Subject=abc";
    QTest::newRow("cut after an escape") << "a@b.example" << "abc%" << "-" << 33 << "mailto:a@b.example?Subject=abc%25";
    QTest::newRow("cut plain") << "a@b.example" << "abcdef" << "-" << 30 << "mailto:a@b.example?Subject=abc";
    QTest::newRow("address with a header") << "a@b.example?cc=c@d.example" << "x" << "-" << 254 << "refused";
    QTest::newRow("address with a line break") << "a@b.example\r\nBcc: c@d.example" << "x" << "-" << 254 << "refused";
    QTest::newRow("address with an ampersand") << "a&b@c.example" << "x" << "-" << 254 << "refused";
    QTest::newRow("no plain form") << "anna" << "x" << "-" << 254 << "refused";
}

void test_mail_answer::mailto()
{
    QFETCH(QString, address);
    QFETCH(QString, subject);
    QFETCH(QString, body);
    QFETCH(int, longest);
    QFETCH(QString, expected);
    const auto out = mail_answer::mailto(address, subject, body == u"-" ? std::nullopt : std::optional<QString>(body), longest);
    QCOMPARE(out ? *out : s("refused"), expected);
}

// Two lines each ending in a line feed quote as two "> " lines and a final line feed; without
// the last line feed, without it; no setting or a bad one is 254.
void test_mail_answer::quoting()
{
    QCOMPARE(mail_answer::quoted(s("one\ntwo\n")), s("> one\n> two\n"));
    QCOMPARE(mail_answer::quoted(s("one\ntwo")), s("> one\n> two"));
    QCOMPARE(mail_answer::longest(std::nullopt), 254);
    QCOMPARE(mail_answer::longest(s("abc")), 254);
    QCOMPARE(mail_answer::longest(s(" 100 ")), 100);
}

// A reservation whose letters go to the customer is answered to the customer's contact
// person, with the subject of its type; a guest without address leaves both replies off; a
// supplier's answer; an address that is not plain is told and nothing opens.
void test_mail_answer::dialog()
{
    desk d;
    auto r = d.open(house_fixture::ident(s("R1")).toLatin1().constData(), "R");
    QVERIFY(r);
    QCOMPARE(r->email, s("ben@example.org"));
    QCOMPARE(r->d_name->text(), s("MILLER"));
    QVERIFY(r->replybtn->isEnabled());
    QVERIFY(!r->replybtnq->isEnabled());
    r->replybtn->click();
    QCOMPARE(d.opener.opened, QStringList{s("open mailto:ben@example.org?Subject=Your stay %26 more%3f")});

    auto g = d.open(house_fixture::guest_no(3).toLatin1().constData(), "G");
    QVERIFY(g);
    QVERIFY(!g->replybtn->isEnabled());
    QVERIFY(!d.open("9999999999", "G"));

    auto sup = d.open("S1", "S");
    QVERIFY(sup);
    sup->reply(false);
    QCOMPARE(d.opener.opened.last(), s("open mailto:shop@example.org?Subject=Order"));

    auto bad = d.open(house_fixture::guest_no(4).toLatin1().constData(), "G");
    QCOMPARE(bad->reply(false), QString());
    QCOMPARE(d.opener.opened.size(), 2);
    QCOMPARE(d.told, QStringList{s("The address is not a plain e-mail address: no message was started.")});
}

// With rule "cloud" "Y" and a script of type "91", command "2", the script takes address,
// subject and quoted text in its parameters, as data: a subject that reads like code stays
// text; no "mailto:" address is opened then.
void test_mail_answer::mail_script()
{
    desk d;
    d.h.code(s("mail_sub"), s("G"), {}, s("Hi\"), olerun(\"rm\", \"x"));
    d.h.insert(s("c_check"), {{s("form"), s("m_mail")}, {s("field"), s("cloud")}, {s("adefault"), s("Y")}});
    d.h.insert(s("c_genera"), {{s("field"), s("olerun")}, {s("code"), s("mailer")}});
    d.h.insert(s("c_autocode"), {{s("oletype"), s("91")}, {s("olecmd"), s("2")},
                                 {s("olecode"), value::memo(s("LPARAMETERS cto, csubject, cbody\r\nolerun(\"mailer\", cto, csubject, cbody)"))}});
    auto g = d.open(house_fixture::guest_no(1).toLatin1().constData(), "G");
    QVERIFY(g);
    QVERIFY(!g->reply(false).isEmpty());
    QCOMPARE(d.opener.opened, QStringList{s("mailer anna@example.org Hi\"), olerun(\"rm\", \"x ")});
}

QTEST_MAIN(test_mail_answer)
#include "test_mail_answer.moc"
