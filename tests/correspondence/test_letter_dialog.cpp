// The letter dialog on a house: the letters the list rules offer and the one it opens on,
// the addressee's and contact person's addresses, outputs that print from the dialog's own
// rows and take the letter's queued rows away (another desk's rows of other letters stay),
// the queue, and filed copies with their document rows; the file name's parts.
#include <QtTest>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include "correspondence/correspondence_forms.h"
#include "correspondence/m_letter.h"
#include "engines/correspondence/letter_output.h"
#include "fixtures/form_desk.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using correspondence::m_letter;
using fixtures::house_fixture;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }
const QDateTime now(QDate(2030, 6, 15), QTime(12, 0, 30));

struct desk : fixtures::form_desk {
    QStringList renders;   // "mode:rows of w_spool" of every layout run
    desk()
    {
        os::clock::set(now);
        h.house({{s("orgc"), value(s("001"))}, {s("firmc"), value(s("001"))}});
        h.code(s("letter"), s("A01"), s(" 1"), s("Welcome"));
        h.code(s("letter"), s("C01"), s("C2"), s("Confirmation"));
        h.code(s("letter"), s("R01"), s("R1"), s("Reminder"));
        h.code(s("letter"), s("N01"), s("N1"), s("Never"));
        h.code(s("letter"), s("F1"), s(" 1  Y"), s("Filed"));
        h.code(s("language"), s("E"), {}, s("English"));
        h.code(s("language"), s("D"), {}, s("German"));
        h.guest(house_fixture::guest_no(1), s("01"), {{s("language"), value(s("E "))}, {s("email"), value(s("anna@example.org"))},
                                                      {s("fax"), value(s("0711 1"))}});
        h.guest(house_fixture::guest_no(2), s("01"), {{s("language"), value(s("D "))}});
        h.reservation(house_fixture::ident(s("R1")), s("      1001"), house_fixture::guest_no(1), {{s("st_conf"), value(s("Y"))}});
        h.reservation(house_fixture::ident(s("R2")), s("      1002"), house_fixture::guest_no(1), {{s("st_conf"), value(s("N"))}});
        h.path(house_fixture::ident(s("R1")), 1, xbase::date::from_ymd(2030, 7, 1), 2, 2);
        fixtures::desk_globals();
        framework::g().run.g_appdirectory = h.root() + u'/';
        QDir(h.root()).mkpath(s("letters"));
        for (const char* name : {"A01", "C01", "R01", "F1"}) {
            QFile f(h.root() + s("/letters/") + s(name) + s(".hqr"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("{}");
        }
        m_letter::renderer() = [this](m_letter& f, const QString&, const QString& mode) {
            long long rows = 0;
            db::cursor& w = f.session().at(s("w_spool"));
            w.scan({}, [&](db::cursor&) {
                ++rows;
                return true;
            });
            renders << mode.left(2) + u':' + QString::number(rows);
            if (mode.startsWith(u"F:")) {
                QFile out(mode.mid(2));
                return out.open(QIODevice::WriteOnly);
            }
            return true;
        };
        ready();
    }
    ~desk()
    {
        m_letter::renderer() = {};
        os::clock::reset();
    }
    m_letter* open(const char* tag, const char* reg, const char* letter, int contact = 0, int guest = 1)
    {
        const std::vector<value> args{value(s("001")), value(s("001")), value(house_fixture::ident(s(tag))),
                                      value(s(reg)), value(house_fixture::guest_no(guest)), value(s(letter)),
                                      value(contact ? house_fixture::guest_no(contact) : QString())};
        nelvform* f = forms::form_registry::make(s("m_letter"), args);
        return qobject_cast<m_letter*>(f);
    }
    QStringList queued()
    {
        QStringList out;
        h.session().read_rows(s("SELECT letter, reg FROM s_spool ORDER BY letter, reg"), {}, [&](const std::vector<value>& v) {
            out << v[0].text().trimmed() + u'/' + v[1].text().trimmed();
            return true;
        });
        return out;
    }
};

QStringList offered(m_letter& f) { return f.i_letter->codes(); }

}  // namespace

class test_letter_dialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { correspondence::register_forms(); }
    void offered_letters();
    void addresses();
    void clipboard_and_print_buttons();
    void outputs_and_queue();
    void filed_copies();
    void filed_copy_folder_made_or_told();
    void file_names();
};

// Rule "N" never, "C" only for a confirmed reservation (which opens on it, whatever was
// passed), "R" only when passed.
void test_letter_dialog::offered_letters()
{
    desk d;
    std::unique_ptr<m_letter> confirmed(d.open("R1", "      1001", "R01"));
    QVERIFY(confirmed);
    QCOMPARE(offered(*confirmed), (QStringList{s("A01"), s("C01"), s("F1"), s("R01")}));
    QCOMPARE(confirmed->letter(), s("C01"));
    QCOMPARE(confirmed->i_subject->text(), s("Confirmation: 1001"));
    std::unique_ptr<m_letter> open(d.open("R2", "      1002", "A01"));
    QCOMPARE(offered(*open), (QStringList{s("A01"), s("F1")}));
    QCOMPARE(open->letter(), s("A01"));
}

// The addressee's fax and e-mail; a contact person's language replaces the addressee's, his
// empty e-mail keeps the addressee's.
void test_letter_dialog::addresses()
{
    desk d;
    std::unique_ptr<m_letter> f(d.open("R2", "      1002", "A01", 2));
    QCOMPARE(f->i_email->text(), s("anna@example.org"));
    QCOMPARE(f->i_fax->text(), s("0711 1"));
    QCOMPARE(f->language(), s("D "));
    std::unique_ptr<m_letter> g(d.open("R2", "      1002", "A01"));
    QCOMPARE(g->language(), s("E "));
    // an addressee without a language: the user's, not the first of the list
    d.h.guest(house_fixture::guest_no(3), s("01"), {{s("name2"), value(s("No Language"))}});
    QString second;   // a language of the list other than its first
    for (int i = 1; i < g->i_language->count() && second.isEmpty(); ++i)
        if (g->i_language->itemText(i).trimmed() != g->i_language->itemText(0).trimmed())
            second = xbase::padr(g->i_language->itemText(i).trimmed(), 2);
    QVERIFY(!second.isEmpty());
    framework::g().inst.g_language = second;
    std::unique_ptr<m_letter> blank(d.open("R2", "      1002", "A01", 0, 3));
    QCOMPARE(blank->language(), second);
}

// The addressee's buttons copy the fax number, the e-mail address and the address with the
// subject, trimmed; a click on print prints as the output settings say.
void test_letter_dialog::clipboard_and_print_buttons()
{
    desk d;
    std::unique_ptr<m_letter> f(d.open("R1", "      1001", "A01"));
    f->i_fax->setText(s(" 0711 1 "));
    f->i_email->setText(s("anna@example.org "));
    f->i_subject->setText(s(" Welcome 1001"));
    const struct {
        nelvcmdbutton* button;
        const char* copied;
    } clips[] = {{f->cmdclipf, "0711 1"}, {f->cmdclipe, "anna@example.org"}, {f->cmdclips, "anna@example.org Welcome 1001"}};
    for (const auto& c : clips) {
        QApplication::clipboard()->clear();
        c.button->click();
        QCOMPARE(QApplication::clipboard()->text(), s(c.copied));
    }
    const struct {
        const char *printer, *exported, *mode;
    } settings[] = {{"N", "N", "N:"}, {"Y", "N", "Y:"}, {"N", "Y", "E:"}, {"Y", "Y", "A:"}};
    for (const auto& t : settings) {
        framework::g().inst.g_printer = s(t.printer);
        framework::g().inst.g_export = s(t.exported);
        f->cmdPrint->click();
        QVERIFY2(!d.renders.isEmpty() && d.renders.last().startsWith(s(t.mode)), qPrintable(d.renders.join(u' ')));
    }
}

// Preview and print build the letter's rows for the layout in the dialog's own copy and then
// take the queued rows of that letter and reservation away; the queue puts them back for the
// print queue; a queued row of another letter or reservation stays.
void test_letter_dialog::outputs_and_queue()
{
    desk d;
    d.h.insert(s("s_spool"), {{s("letter"), value(s("C01"))}, {s("ident"), value(house_fixture::ident(s("R1")))}, {s("reg"), value(s("      1001"))}, {s("copy"), value(s("1"))}});
    d.h.insert(s("s_spool"), {{s("letter"), value(s("A01"))}, {s("ident"), value(house_fixture::ident(s("R1")))}, {s("reg"), value(s("      1001"))}, {s("copy"), value(s("1"))}});
    d.h.insert(s("s_spool"), {{s("letter"), value(s("C01"))}, {s("ident"), value(house_fixture::ident(s("R2")))}, {s("reg"), value(s("      1002"))}, {s("copy"), value(s("1"))}});
    std::unique_ptr<m_letter> f(d.open("R1", "      1001", "A01"));
    QCOMPARE(f->letter(), s("C01"));
    f->preview();
    QCOMPARE(d.renders, QStringList{s("V:2")});
    QCOMPARE(d.queued(), (QStringList{s("A01/1001"), s("C01/1002")}));
    QVERIFY(f->cmdNew->isEnabled());
    f->queue();
    QCOMPARE(d.queued(), (QStringList{s("A01/1001"), s("C01/1001"), s("C01/1001"), s("C01/1002")}));
    // the clerk is told, and a second click leaves the one letter (its two copies)
    QCOMPARE(d.told, QStringList{s("The letter is in the letter queue.")});
    f->queue();
    QCOMPARE(d.queued(), (QStringList{s("A01/1001"), s("C01/1001"), s("C01/1001"), s("C01/1002")}));
    QCOMPARE(d.told.size(), 2);
    f->output(s("N"), s("N"));
    QCOMPARE(d.renders.last(), s("N:2"));
    QCOMPARE(d.queued(), (QStringList{s("A01/1001"), s("C01/1002")}));
    // a letter whose layout is missing is neither shown nor printed; its rows go all the same
    QFile::remove(d.h.root() + s("/letters/C01.hqr"));
    f->queue();
    f->output(s("Y"), s("N"));
    QCOMPARE(d.renders.size(), 2);
    QCOMPARE(d.queued(), (QStringList{s("A01/1001"), s("C01/1002")}));
}

// A letter with control position 5 "Y" printed twice: two files under the "pdf" folder and
// two document rows of the reservation with the next positions and the letter's name.
void test_letter_dialog::filed_copies()
{
    desk d;
    d.h.raw_sql(s("hqfix"), s("DELETE FROM c_genera WHERE TRIM(field) = 'pdf'"));
    d.h.insert(s("c_genera"), {{s("field"), value(s("pdf"))}, {s("code"), value(s("filed"))}});
    QDir(d.h.root()).mkpath(s("filed"));
    d.h.insert(s("s_auto"), {{s("identtype"), value(s("RG"))}, {s("ident1"), value(house_fixture::ident(s("R1")))}, {s("position"), value(xbase::decimal(4))}});
    std::unique_ptr<m_letter> f(d.open("R1", "      1001", "F1"));
    f->i_letter->setCurrentIndex(f->i_letter->findText(s("F1")));
    QCOMPARE(f->letter(), s("F1 "));
    f->output(s("N"), s("N"));
    QVERIFY(QFileInfo::exists(f->filed_file));
    os::clock::set(now.addSecs(1));
    f->output(s("N"), s("N"));
    QVERIFY(QFileInfo::exists(f->filed_file));
    QStringList rows;
    d.h.session().read_rows(s("SELECT position, olename, olepath, oletitle, ident2 FROM s_auto WHERE olename <> '' ORDER BY position"), {},
                            [&](const std::vector<value>& v) {
                                rows << v[0].number().to_qstring() + u'|' + v[1].text().trimmed().left(12) + u'|' + v[2].text().trimmed() + u'|' +
                                            v[3].text().trimmed() + u'|' + v[4].text().trimmed();
                                return true;
                            });
    QCOMPARE(rows, (QStringList{s("5|1001-F1 -203|filed\\|Filed|1"), s("6|1001-F1 -203|filed\\|Filed|1")}));
    // in the same second, with the names of digits 1 to 8 taken: the copy takes the free one
    for (int digit = 1; digit <= 8; ++digit) {
        QFile taken(d.h.root() + s("/filed/") + engines::correspondence::letter_file_name(s("      1001"), s("F1"), now.addSecs(1), digit));
        QVERIFY(taken.open(QIODevice::WriteOnly));
    }
    f->output(s("N"), s("N"));
    QVERIFY2(f->filed_file.endsWith(s("-9.pdf")), qPrintable(f->filed_file));
    long long filed = 0;
    d.h.session().read_rows(s("SELECT COUNT(*) FROM s_auto WHERE olename <> ''"), {}, [&](const std::vector<value>& v) {
        filed = v[0].number().to_int();
        return false;
    });
    QCOMPARE(filed, 3LL);
    // preview files nothing
    const int renders = int(d.renders.size());
    f->preview();
    QCOMPARE(d.renders.size(), renders + 1);
}

// A "pdf" folder that is not there yet is made for the first copy, which is filed; a copy
// none of whose names of the second is free is told with the file it would have been, and
// nothing is filed (both went by without a word).
void test_letter_dialog::filed_copy_folder_made_or_told()
{
    desk d;
    d.h.raw_sql(s("hqfix"), s("DELETE FROM c_genera WHERE TRIM(field) = 'pdf'"));
    d.h.insert(s("c_genera"), {{s("field"), value(s("pdf"))}, {s("code"), value(s("copies/letters"))}});
    const auto filed = [&d] {
        long long n = 0;
        d.h.session().read_rows(s("SELECT COUNT(*) FROM s_auto WHERE olename <> ''"), {}, [&](const std::vector<value>& v) {
            n = v[0].number().to_int();
            return false;
        });
        return n;
    };
    std::unique_ptr<m_letter> f(d.open("R1", "      1001", "F1"));
    f->i_letter->setCurrentIndex(f->i_letter->findText(s("F1")));
    f->output(s("N"), s("N"));
    QVERIFY2(f->filed_file.startsWith(d.h.root() + s("/copies/letters/")) && QFileInfo::exists(f->filed_file), qPrintable(f->filed_file));
    QCOMPARE(filed(), 1LL);
    QCOMPARE(d.told, QStringList{});

    os::clock::set(now.addSecs(5));
    for (int digit = 1; digit <= 9; ++digit) {
        QFile taken(d.h.root() + s("/copies/letters/") + engines::correspondence::letter_file_name(s("      1001"), s("F1"), now.addSecs(5), digit));
        QVERIFY(taken.open(QIODevice::WriteOnly));
    }
    f->output(s("N"), s("N"));
    QCOMPARE(f->filed_file, QString());
    QCOMPARE(filed(), 1LL);
    QCOMPARE(d.told.size(), 1);
    QVERIFY2(d.told[0].contains(s("was not filed")) && d.told[0].contains(s("-9.pdf")), qPrintable(d.told[0]));
}

// Number, letter (three places), date, seconds, digit; the number's characters that would
// move the letter code or leave the folder become "_".
void test_letter_dialog::file_names()
{
    const QDateTime at(QDate(2030, 6, 15), QTime(0, 1, 2, 600));
    QCOMPARE(engines::correspondence::letter_file_name(s("      1001"), s("A1"), at, 7), s("1001-A1 -20300615-63-7.pdf"));
    QCOMPARE(engines::correspondence::letter_file_name(s("10-1/..\\x"), s("A01"), at, 12), s("10_1____x-A01-20300615-63-9.pdf"));
}

QTEST_MAIN(test_letter_dialog)
#include "test_letter_dialog.moc"
