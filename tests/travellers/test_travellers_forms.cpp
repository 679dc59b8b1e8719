// The traveller form on a house of the tests: opened for a reservation of four persons with
// one child, the customer's data in the main guest, the children count that sets travellers
// aside and brings them back, the "." surname, the save of 1..n and the customer's document
// number, a scan from the loopback scanner into the traveller the scan button names; and
// the document dialog adding, listing and removing a file.
#include <QtTest>

#include <QComboBox>
#include <QScopeGuard>
#include <QLabel>
#include <QDir>
#include <QElapsedTimer>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "fixtures/form_desk.h"
#include "framework/device_secrets.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvgridbase.h"
#include "framework/forms/nelvtextbox.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/devices/scanner_sim.h"
#include "platform/os/clock.h"
#include "platform/os/document_opener.h"
#include "platform/xbase/convert.h"
#include "travellers/m_auto.h"
#include "travellers/m_part.h"
#include "travellers/m_scandoc.h"
#include "travellers/travellers_forms.h"

using fixtures::dec;
using fixtures::house_fixture;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

const QString id = house_fixture::ident(s("R1"));

struct desk : fixtures::form_desk {
    explicit desk(const QString& scandoc = s("ZEB;127.0.0.1;1;20;N;scans;2;Y"))
    {
        fixtures::desk_globals();
        h.house({{s("orgc"), value(s("001"))}, {s("firmc"), value(s("001"))}, {s("descript"), value(s("Sea side"))}});
        h.guest(house_fixture::guest_no(1), s("ST"),
                {{s("name3"), value(s("Anna Maria Berger"))}, {s("street"), value(s("Lindenweg 12a"))}, {s("match2"), value(s("OLD"))},
                 {s("nation2"), value(s("A"))}});
        h.reservation(id, s("100"), house_fixture::guest_no(1), {{s("number"), dec("4")}});
        h.path(id, 1, fixtures::ymd(2030, 6, 1), 2, 4, {{s("children2"), dec("1")}});
        h.code(s("scandoc"), QString(), scandoc);
        travellers::register_forms();
    }
    travellers::m_part* open()
    {
        ready();
        nelvform* f = forms::form_registry::make(s("m_part"), std::vector<value>{value(h.org()), value(h.firm()), value(id),
                                                                                value(s("       100")), value(house_fixture::guest_no(1))});
        return dynamic_cast<travellers::m_part*>(f);
    }
    db::cursor& work(travellers::m_part& f, const char* alias) { return f.session().at(s(alias)); }
    QStringList stored()
    {
        QStringList out;
        h.session().read_rows(s("SELECT no, lastname, docnum FROM s_reser_pa WHERE ident = ? ORDER BY no"), {value(id)},
                              [&out](const std::vector<value>& r) {
                                  out << (xbase::to_text(r[0]) + u' ' + xbase::rtrim(r[1].text()) + u' ' + xbase::rtrim(r[2].text())).trimmed();
                                  return true;
                              });
        return out;
    }
};

}  // namespace

// What the dialog hands to the desktop, written down instead.
struct recorder : os::document_opener {
    QStringList calls;
    void open(const QString& file, const QString& verb) override { calls << verb + u'|' + QFileInfo(file).fileName(); }
    void start(const QString& program, const QStringList& args) override { calls << program + u'|' + args.join(u'|'); }
};

// A desk with the document folder "docs" below a program folder of its own, a source file
// outside it that the file chooser offers, and the desktop's opener recorded; `more` adds
// the configuration a test needs before the desk is ready.
struct documents_desk {
    desk d;
    recorder opened;
    os::document_opener* before = os::document_opener::install(&opened);
    QTemporaryDir program, outside;
    QString source = outside.path() + s("/contract.pdf");

    explicit documents_desk(const std::function<void(desk&)>& more = {})
    {
        d.h.code(s("oleext"), s("pdf"), s("PD"));
        if (more)
            more(d);
        framework::g().inst.g_docsec = s("N");
        QDir(program.path()).mkpath(s("docs"));
        framework::g().run.g_appdirectory = program.path() + u'/';
        framework::g().inst.g_docput = s("docs");
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly) || file.write("pdf") != 3)
            qFatal("cannot write the source file");
        file.close();
        d.ready();
        travellers::m_auto::choose_file() = [f = source](QWidget*, const QString&) { return f; };
    }
    ~documents_desk() { os::document_opener::install(before); }
    std::unique_ptr<nelvform> open(const QString& kind = s("RG"), const QString& number = id)
    {
        return std::unique_ptr<nelvform>(forms::form_registry::make(
            s("m_auto"), std::vector<value>{value(d.h.org()), value(d.h.firm()), value(kind), value(number), value(d.h.org()), value(d.h.firm())}));
    }
};

class test_travellers_forms : public QObject {
    Q_OBJECT

private slots:
    void opens_with_the_customer_and_the_counts();
    void children_set_travellers_aside_and_back();
    void hidden_fields_are_left_alone();
    void save_writes_one_to_n_and_the_customer_number();
    void scan_fills_the_traveller_of_the_button();
    void web_import_fills_what_the_form_holds();
    void send_after_the_save();
    void documents_added_and_removed();
    void documents_of_a_supplier_or_guest_are_listed();
    void documents_show_the_guest_types_and_a_target();
    void documents_close_by_the_keys_from_the_list();
    void script_editor_from_level_30();
    void scanner_dialogue_files_and_maps();
};

void test_travellers_forms::opens_with_the_customer_and_the_counts()
{
    desk d;
    travellers::m_part* f = d.open();
    QVERIFY(f);
    std::unique_ptr<travellers::m_part> keep(f);
    QVERIFY(f->windowTitle().contains(s("100")));
    QCOMPARE(f->number(), 4);
    QCOMPARE(f->children(), 1);
    QCOMPARE(d.work(*f, "w_part").reccount(), 2LL);   // travellers 2 and 3
    db::cursor& g = d.work(*f, "w_guest");
    QCOMPARE(g.text(s("lastname")).trimmed(), s("Berger"));
    QCOMPARE(g.text(s("firstname")).trimmed(), s("Anna Maria"));
    QCOMPARE(g.text(s("strnum")).trimmed(), s("12a"));
    QCOMPARE(g.text(s("docnum")).trimmed(), s("OLD"));
    // the nationality went to the further travellers that had none
    g.replace(s("nation2"), value(s("I")));
    d.work(*f, "w_part").go_top();
    QCOMPARE(d.work(*f, "w_part").text(s("nation2")).trimmed(), s("I"));
    // OFF keeps the form from opening
    desk off(s("OFF;127.0.0.1;1;20;N;scans;2;Y"));
    QVERIFY(!off.open());
}

void test_travellers_forms::children_set_travellers_aside_and_back()
{
    desk d;
    std::unique_ptr<travellers::m_part> f(d.open());
    QVERIFY(f);
    db::cursor& w = d.work(*f, "w_part");
    QVERIFY(w.go_bottom());
    w.replace(s("lastname"), value(s("Kept")));
    QVERIFY(f->set_children(2));
    QCOMPARE(w.reccount(), 1LL);
    QVERIFY(!f->set_children(4));   // above persons less 1
    QVERIFY(!f->set_children(-1));
    QVERIFY(f->set_children(1));
    QCOMPARE(w.reccount(), 2LL);
    QVERIFY(w.go_bottom());
    QCOMPARE(w.text(s("lastname")).trimmed(), s("Kept"));
    // in 2024 a birth typed with 24 is of 2024, one with 25 of 1925
    os::clock::set(QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
    const auto reset = qScopeGuard([] { os::clock::reset(); });
    db::cursor& g = d.work(*f, "w_guest");
    g.replace(s("birth"), value(fixtures::ymd(2025, 5, 10)));
    QCOMPARE(g.day(s("birth")), fixtures::ymd(1925, 5, 10));
    g.replace(s("birth"), value(fixtures::ymd(2024, 5, 10)));
    QCOMPARE(g.day(s("birth")), fixtures::ymd(2024, 5, 10));
    w.replace(s("birth"), value(fixtures::ymd(2059, 1, 2)));
    QCOMPARE(w.day(s("birth")), fixtures::ymd(1959, 1, 2));
    // "." takes the main guest's surname
    w.replace(s("lastname"), value(s(".")));
    QCOMPARE(w.text(s("lastname")).trimmed(), s("Berger"));
    QVERIFY(d.told.contains(s("***")) || d.told.size() >= 2);
}

void test_travellers_forms::hidden_fields_are_left_alone()
{
    desk d;
    // the seed's rows of the two fields changed as an installation changes them
    const auto change = [&d](const char* field, const QString& set) {
        d.h.session().execute(s("UPDATE c_label SET %1 WHERE form = ? AND field = ?").arg(set),
                              {value(xbase::padr(s("m_part"), 10)), value(xbase::padr(s(field), 10))});
    };
    change("room", s("width = 1"));
    change("email", s("applyprops = 'Y', invisible = 'Y'"));
    std::unique_ptr<travellers::m_part> f(d.open());
    QVERIFY(f);
    QVERIFY(f->column_hidden(s("room")));
    QVERIFY(!f->column_hidden(s("lastname")));
    QVERIFY(!f->fldenabled(s("email")));
    QVERIFY(f->fldenabled(s("lastname")));
    QVERIFY(f->findChild<QWidget*>(s("i_email"))->isHidden());
}

void test_travellers_forms::save_writes_one_to_n_and_the_customer_number()
{
    desk d;
    std::unique_ptr<travellers::m_part> f(d.open());
    QVERIFY(f);
    d.work(*f, "w_guest").replace(s("docnum"), value(s("P9")));
    db::cursor& w = d.work(*f, "w_part");
    w.go_top();
    w.replace(s("lastname"), value(s("Second")));
    QVERIFY(f->savedata());
    QCOMPARE(d.stored(), (QStringList{s("1 Berger P9"), s("2 Second"), s("3")}));
    QStringList match2;
    d.h.session().read_rows(s("SELECT match2 FROM s_guest WHERE guest = ?"), {value(house_fixture::guest_no(1))},
                            [&match2](const std::vector<value>& r) {
                                match2 << xbase::rtrim(r[0].text());
                                return false;
                            });
    QCOMPARE(match2, QStringList{s("P9")});
    // fewer persons: the next opening says so and the save removes traveller 3
    d.h.session().execute(s("UPDATE s_reser SET number = 3 WHERE ident = ?"), {value(id)});
    f.reset();
    std::unique_ptr<travellers::m_part> again(d.open());
    QVERIFY(again);
    QCOMPARE(d.work(*again, "w_part").reccount(), 1LL);
    QVERIFY(again->savedata());
    QCOMPARE(d.stored(), (QStringList{s("1 Berger P9"), s("2 Second")}));
}

void test_travellers_forms::scan_fills_the_traveller_of_the_button()
{
    devices::scanner_sim sim;
    sim.listen();
    desk d(s("ZEB;127.0.0.1;%1;20;N;scans;2;Y").arg(sim.port()));
    std::unique_ptr<travellers::m_part> f(d.open());
    QVERIFY(f);
    f->scancntr = 2;
    f->take_scan(QString::fromUtf8(sim.scan_answer(s("100"))));
    db::cursor& w = d.work(*f, "w_part");
    QVERIFY(w.go_top());
    QCOMPARE(w.text(s("lastname")).trimmed(), s("Berger"));
    QCOMPARE(w.text(s("docnum")).trimmed(), s("X1234567"));
    QCOMPARE(w.text(s("doctype")).trimmed(), s("2"));
    QCOMPARE(f->scancntr, 3);
    // the last traveller leaves the counter where it is
    f->take_scan(QString::fromUtf8(sim.scan_answer(s("100"))));
    QCOMPARE(f->scancntr, 3);
    // an answer for another reservation changes nothing
    w.go_top();
    w.replace(s("lastname"), value(s("Typed")));
    f->scancntr = 2;
    f->take_scan(QString::fromUtf8(sim.scan_answer(s("101"))));
    w.go_top();
    QCOMPARE(w.text(s("lastname")).trimmed(), s("Typed"));
}

void test_travellers_forms::web_import_fills_what_the_form_holds()
{
    desk d;
    std::unique_ptr<travellers::m_part> f(d.open());
    QVERIFY(f);
    const QByteArray answer =
        "{\"org\":\"001\",\"firm\":\"001\",\"ident\":\"" + id.toLatin1() + "\",\"reg\":\"100\",\"guest\":{\"lastname\":\"Web\"},"
        "\"participants\":[{\"no\":2,\"lastname\":\"Two\"},{\"no\":3,\"lastname\":\"Three\"},{\"no\":5,\"lastname\":\"Five\"}]}";
    const qsizetype told = d.told.size();
    QVERIFY(f->take_import(answer, 1));
    QCOMPARE(d.work(*f, "w_guest").text(s("lastname")).trimmed(), s("Web"));
    QCOMPARE(d.work(*f, "w_guest").text(s("street")).trimmed(), QString());   // no key: emptied
    db::cursor& w = d.work(*f, "w_part");
    QVERIFY(w.go_bottom());
    QCOMPARE(w.text(s("lastname")).trimmed(), s("Three"));
    QCOMPARE(w.reccount(), 2LL);          // no traveller added
    QCOMPARE(d.told.size(), told + 1);    // taken 3, skipped 2
    // another reservation changes nothing
    QVERIFY(!f->take_import(QByteArray(answer).replace("\"ident\":\"R1", "\"ident\":\"R2"), 1));
    QCOMPARE(d.work(*f, "w_guest").text(s("lastname")).trimmed(), s("Web"));
}

// The save is written before the service is asked; an unreachable service is asked about
// once more and then given up, the travellers staying stored.
void test_travellers_forms::send_after_the_save()
{
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();   // nobody listens there any more
    desk d;
    d.h.code(s("scanweb"), s("send"), s("http://127.0.0.1:%1/send,desk,pw").arg(port));
    std::unique_ptr<travellers::m_part> f(d.open());
    QVERIFY(f);
    QVERIFY(f->savedata());
    QCOMPARE(d.stored().size(), 3);
    d.answers = {1, 2};   // try again once, then give up
    const qsizetype told = d.told.size();
    f->saveweb();
    QCOMPARE(d.told.size(), told + 2);
    QCOMPARE(d.stored().size(), 3);

    // a password the list only marks comes from the installation's device file
    QTcpServer service;
    service.listen(QHostAddress::LocalHost, 0);
    QByteArray request;
    connect(&service, &QTcpServer::newConnection, &service, [&service, &request] {
        QTcpSocket* c = service.nextPendingConnection();
        connect(c, &QTcpSocket::readyRead, c, [c, &request] {
            request += c->readAll();
            if (request.contains("\r\n\r\n") && request.endsWith("}"))
                c->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
        });
    });
    QString problem;
    QVERIFY2(framework::device_secrets::write(d.h.root(), s("scanweb.send"), s("from-file"), problem), qPrintable(problem));
    d.h.session().execute(s("UPDATE c_code SET control = ? WHERE field = ?"),
                          {value(s("http://127.0.0.1:%1/send,desk,*").arg(service.serverPort())), value(xbase::padr(s("scanweb"), 10))});
    std::unique_ptr<travellers::m_part> g(d.open());
    QVERIFY(g);
    g->saveweb();
    QVERIFY(request.contains("Authorization: Basic " + QByteArray("desk:from-file").toBase64()));
    QVERIFY(request.contains("\"participants\":[{\"no\":2"));
}

void test_travellers_forms::documents_added_and_removed()
{
    documents_desk dd;
    desk& d = dd.d;
    recorder& opened = dd.opened;
    QTemporaryDir& program = dd.program;
    std::unique_ptr<nelvform> f = dd.open();
    auto* a = dynamic_cast<travellers::m_auto*>(f.get());
    QVERIFY(a);
    QCOMPARE(a->documents(), 0);
    a->cmdadd_click();
    QVERIFY(a->adding());
    QVERIFY(a->cmdsave_click());
    QVERIFY(!a->adding());
    QCOMPARE(a->documents(), 1);
    QCOMPARE(a->grid->model()->rowCount(), 1);   // the list shows it
    QCOMPARE(opened.calls, QStringList{s("|contract.pdf")});   // copied in: the default action
    a->command(s("6"));
    QCOMPARE(opened.calls.back(), s("print|contract.pdf"));
    // an extension off the list goes nowhere
    d.h.session().execute(s("UPDATE s_auto SET olename = 'contract.exe'"), {});
    QFile::copy(program.path() + s("/docs/contract.pdf"), program.path() + s("/docs/contract.exe"));
    a->cmdrev_click();
    const qsizetype calls = opened.calls.size();
    a->command(s("5"));
    QCOMPARE(opened.calls.size(), calls);
    d.h.session().execute(s("UPDATE s_auto SET olename = 'contract.pdf'"), {});
    a->cmdrev_click();
    QVERIFY(QFile::exists(program.path() + s("/docs/contract.pdf")));
    // the same name again is a question; declined, nothing changes
    d.answers = {2};
    a->cmdadd_click();
    QVERIFY(!a->cmdsave_click());
    a->cmdrev_click();
    QCOMPARE(a->documents(), 1);
    // held at another workstation: said, and the document stays
    {
        db::session other(d.h.installation());
        db::cursor& held = other.open(s("s_auto"));
        held.go_top();
        QVERIFY(held.lock());
        d.h.session().set_lock_timeout(200);
        const qsizetype told = d.told.size();
        QVERIFY(!a->cmdremove_click(false, true));
        QCOMPARE(d.told.size(), told + 1);
        QCOMPARE(a->documents(), 1);
        held.unlock();
    }
    QVERIFY(a->cmdremove_click(false, true));
    QCOMPARE(a->documents(), 0);
    QVERIFY(!QFile::exists(program.path() + s("/docs/contract.pdf")));
}

// A supplier's or a guest's documents are kept under the number and the day they were
// added: the list shows them.
void test_travellers_forms::documents_of_a_supplier_or_guest_are_listed()
{
    for (const QString& kind : {s("SU"), s("GU")}) {
        documents_desk dd;
        std::unique_ptr<nelvform> f = dd.open(kind, s("17"));
        auto* a = dynamic_cast<travellers::m_auto*>(f.get());
        QVERIFY2(a, qPrintable(kind));
        QCOMPARE(a->documents(), 0);
        a->cmdadd_click();
        QVERIFY2(a->cmdsave_click(), qPrintable(kind));
        QCOMPARE(a->documents(), 1);
        QCOMPARE(a->grid->model()->rowCount(), 1);
    }
}

// The documents of a reservation: the chosen guest's name lines, the type's description in
// the list (the extension where the type has none), a target chosen in the document folder
// that the save copies the file to, a target elsewhere refused, and the scripts' wait.
// The documents close by Escape while the list has the focus, as from any other control.
void test_travellers_forms::documents_close_by_the_keys_from_the_list()
{
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Escape, Qt::NoModifier}}) {
        documents_desk dd([](desk&) {});
        std::unique_ptr<nelvform> f = dd.open();
        auto* a = dynamic_cast<travellers::m_auto*>(f.get());
        QVERIFY(a);
        a->show();
        QVERIFY(QTest::qWaitForWindowActive(a));
        a->grid->setFocus();
        QTRY_VERIFY(a->grid->hasFocus());
        QTest::keyClick(a->grid, key, modifiers);
        QTRY_VERIFY2(!a->isVisible(), qPrintable(QKeySequence(int(key) | int(modifiers)).toString()));
    }
}

void test_travellers_forms::documents_show_the_guest_types_and_a_target()
{
    documents_desk dd([](desk& d) { d.h.code(s("oletype"), s("PD"), {}, s("Contract")); });
    desk& d = dd.d;
    QTemporaryDir &program = dd.program, &outside = dd.outside;
    const QString source = dd.source;
    QString asked, target = program.path() + s("/docs/stay contract.pdf");
    travellers::m_auto::choose_target() = [&asked, &target](QWidget*, const QString& folder, const QString& ext) {
        asked = folder + u'|' + ext;
        return target;
    };
    std::unique_ptr<nelvform> f = dd.open();
    auto* a = dynamic_cast<travellers::m_auto*>(f.get());
    QVERIFY(a);
    QVERIFY2(a->d_who->text().contains(s("Anna Maria Berger")) && a->d_who->text().contains(s("Lindenweg 12a")), qPrintable(a->d_who->text()));
    a->cmdadd_click();
    QVERIFY(a->d_who2->text().contains(s("100")) && a->d_who2->text().contains(s("Anna Maria Berger")));
    a->cmdput_click();
    QCOMPARE(asked, s("docs|pdf"));
    QVERIFY(a->cmdsave_click());
    QVERIFY(QFile::exists(target));
    QVERIFY(QFile::exists(source));   // copied, not moved
    QString row;
    d.h.session().read_rows(s("SELECT olename, olepath FROM s_auto"), {}, [&row](const std::vector<value>& r) {
        row = xbase::rtrim(r[0].text()) + u'|' + xbase::rtrim(r[1].text());
        return false;
    });
    QCOMPARE(row, s("stay contract.pdf|docs\\"));
    QCOMPARE(a->grid->model()->index(0, 0).data().toString().trimmed(), s("Contract"));
    const struct { const char* type; const char* name; const char* shown; } types[] = {
        {"PD", "x.pdf", "Contract"}, {"XX", "scan.tiff", "TIFF"}, {"", "a.b.jpeg", "JPEG"}, {"", "noext", ""}};
    for (const auto& c : types)
        QCOMPARE(a->type_description(s(c.type), s(c.name)), s(c.shown));

    // a target outside the document folder: nothing copied, nothing filed
    target = outside.path() + s("/copy.pdf");
    a->cmdadd_click();
    a->cmdput_click();
    QVERIFY(!a->cmdsave_click());
    QVERIFY(!QFile::exists(target));
    a->cmdrev_click();
    QCOMPARE(a->documents(), 1);

    // the wait of the scripts goes by the clock, then tells
    const qsizetype told = d.told.size();
    QElapsedTimer clock;
    clock.start();
    a->waitseconds(1);
    QVERIFY(clock.elapsed() >= 990);
    QCOMPARE(d.told.size(), told + 1);
    // the same house is no switch
    QVERIFY(a->switch_house(d.h.org() + d.h.firm()));
}

void test_travellers_forms::script_editor_from_level_30()
{
    desk d;
    d.ready();
    framework::g().user.g_seclevel = s("20");
    QVERIFY(!forms::form_registry::make(s("c_autocode"), std::vector<value>{}));
    QCOMPARE(d.told.size(), 1);
    framework::g().user.g_seclevel = s("30");
    std::unique_ptr<nelvform> f(forms::form_registry::make(s("c_autocode"), std::vector<value>{}));
    QVERIFY(f);
    QCOMPARE(f->form_name(), s("c_autoc"));
}

// The dialogue against the loopback scanner: the photo filed, a mapped empty field filled, a
// filled one and the key left, and the guest's lock gone once the dialogue ends.
void test_travellers_forms::scanner_dialogue_files_and_maps()
{
    devices::scanner_sim sim;
    sim.listen();
    sim.fields.push_back({s("City"), s("Wien")});
    desk d(s("SCAN;127.0.0.1;%1;20;N;scans").arg(sim.port()));
    // the photo's title from its expression over the scanned values; the field list's
    // expression fails and keeps the default title
    d.h.code(s("scandoc"), s("photo"), s("Y; 'Passport of ' + ALLTRIM(scanner.lastname) + ', ' + scanner.city "));
    d.h.code(s("scandoc"), s("scanflds"), s("Y;scanner.nosuchfield + 1"));
    d.h.code(s("scanmap"), s("G city"), s("scanner.city"));
    d.h.code(s("scanmap"), s("G street"), s("scanner.lastname"));
    d.h.code(s("scanmap"), s("G guest"), s("scanner.lastname"));
    QTemporaryDir program;
    QDir(program.path()).mkpath(s("scans"));
    d.ready();
    framework::g().run.g_appdirectory = program.path() + u'/';
    {
        travellers::m_scandoc dlg({d.h.org(), d.h.firm(), id, s("       100"), house_fixture::guest_no(1)});
        dlg.start();
        QVERIFY(dlg.opening());
        QTRY_VERIFY2_WITH_TIMEOUT(dlg.done(), qPrintable(dlg.msg->text() + u' ' + d.told.join(u'|')), 8000);
        QVERIFY(dlg.readxml().contains(s("<resNO>100</resNO>")));
    }
    const auto one = [&d](const char* sql) {
        QString out;
        d.h.session().read_rows(s(sql), {}, [&out](const std::vector<value>& r) {
            out = r[0].is_text() ? xbase::rtrim(r[0].text()) : xbase::to_text(r[0]);
            return false;
        });
        return out;
    };
    QCOMPARE(one("SELECT city FROM s_guest"), s("Wien"));
    QCOMPARE(one("SELECT street FROM s_guest"), s("Lindenweg 12a"));
    QCOMPARE(one("SELECT guest FROM s_guest").trimmed(), s("1"));
    QCOMPARE(one("SELECT COUNT(*) FROM s_auto"), s("2"));
    QCOMPARE(one("SELECT olepath FROM s_auto"), s("scans\\"));
    QCOMPARE(one("SELECT oletitle FROM s_auto WHERE olename LIKE '%_photo.jpg%'"), s("Passport of Berger, Wien"));
    QCOMPARE(one("SELECT oletitle FROM s_auto WHERE olename LIKE '%_scanflds.txt%'"), s("Lena Berger - Scanner Fields"));
    db::session other(d.h.installation());
    other.set_lock_timeout(100);
    db::cursor& g = other.open(s("s_guest"));
    QVERIFY(g.go_top());
    QVERIFY(g.lock());
}

QTEST_MAIN(test_travellers_forms)
#include "test_travellers_forms.moc"
