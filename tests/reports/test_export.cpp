// The export dialog: its rules as tables, and whole exports run as the callers run them
// (automatic, with the configuration of a fresh house), with a recorder in place of the
// mail script, the viewer and the cloud client.
#include <QtTest>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QCheckBox>

#include "engines/correspondence/export_rules.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvform.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/os/document_opener.h"
#include "platform/report/layout.h"
#include "platform/report/pdf_output.h"
#include "reports/m_export.h"

namespace {

// Stands in for the outside world of an export: each call is only noted, so a test can check which
// way a finished file went. The object has to outlive the dialogs that are given it.
struct recorder : export_services {
    std::vector<export_mail> mails;
    // Becomes the result of the next upload. The cloud test sets it and finds the same text again
    // in the upload log.
    QStringList opened, printed, uploads;
    QString upload_error;
    void mail(const export_mail& m) override { mails.push_back(m); }
    void open_file(const QString& f) override { opened << f; }
    void print_file(const QString& f) override { printed << f; }
    QString upload(const QString& f, const QString& remote, const QString& org, const QString& secret) override
    {
        // Only the bare file name is kept, so the expected text doesn't depend on the house's
        // root. All four values go into one arg() call, so a % sign inside one of them isn't taken
        // for a placeholder.
        uploads << QStringLiteral("%1 %2 %3 %4").arg(QFileInfo(f).fileName(), remote, org, secret);
        return upload_error;
    }
};

// A house with the export configuration and a one-line list layout in reports\.
struct export_house {
    // Declared first, so it is built before and destroyed after the other members; requests made
    // by this struct point into its session.
    fixtures::house_fixture h;
    QString layout_file;
    recorder services;

    export_house()
    {
        // The globals are shared by the whole process. They are emptied before the directory is
        // set, so nothing a previous test left, such as g_mail or g_autostart, steers this one.
        framework::g() = {};
        framework::g().run.g_appdirectory = h.root() + u'/';
        QDir::setCurrent(h.root());
        h.house();
        h.open_cursors();
        // Types, actions, their defaults and the blank subject are the installation's seed.
        h.code(QStringLiteral("language"), QStringLiteral("E "), {}, QStringLiteral("English"));
        // The key is the caller and the letter code joined: "m_letter" with "001". <reg> is the
        // place where the reservation's number goes in, which gives "Your booking 4711" in the
        // mail test.
        h.code(QStringLiteral("subject"), QStringLiteral("m_letter001"), {}, QStringLiteral("Your booking <reg>"));
        h.code(QStringLiteral("letter"), QStringLiteral("001"), {}, QStringLiteral("Confirmation"));
        // Two folder settings, the general one and the one for letters, both name the same folder.
        // That lets exported() find the file whichever caller a test uses.
        for (const char* key : {"ex", "exletter"})
            h.insert(QStringLiteral("c_genera"), {{QStringLiteral("field"), QString::fromLatin1(key)}, {QStringLiteral("code"), QStringLiteral("exports")}});
        QDir(h.root()).mkpath(QStringLiteral("reports"));
        QDir(h.root()).mkpath(QStringLiteral("exports"));
        report::layout l;
        report::element e;
        e.id = QStringLiteral("t");
        // Needs a current s_room record and the parameter p_note, which request() supplies. For
        // the first room the line reads "Room 101 ok".
        e.expression = QStringLiteral("\"Room \" + TRIM(s_room.room) + \" \" + p_note");
        e.width = 30000;
        e.height = 1800;
        l.add(report::band_type::detail, e);
        // The band has to hold the element: 1800 high in a band of 2000. Two rooms make two such
        // bands, which still fit on the single page the tests count.
        l.band_for(report::band_type::detail).height = 2000;
        layout_file = h.root() + QStringLiteral("/reports/z_room.hqr");
        l.save(layout_file);
        h.room(QStringLiteral("101"), 2);
        h.room(QStringLiteral("102"), 2);
        h.session().select(QStringLiteral("s_room"));
        // Leaves s_room selected and on room 101. The first export test relies on this start to
        // see that an export puts the cursor back.
        h.session().at(QStringLiteral("s_room")).go_top();
    }
    // Clears flags a test has set, also when a failed check leaves the test early, since the
    // destructor runs on that return too.
    ~export_house() { framework::g() = {}; }

    // Builds what a caller would hand over. The request holds a pointer to the house's session, so
    // it mustn't be used after the house is gone. With automatic set to false the dialog waits,
    // and the test drives it through start(), open_request() and cmdexport_click().
    report::export_request request(const QString& callid, const QString& name, bool automatic = true)
    {
        report::export_request r;
        r.session = &h.session();
        r.params = {{QStringLiteral("p_note"), xbase::value(QStringLiteral("ok"))}};
        // The first layout doesn't exist on purpose: every export made from this request has to
        // pass over it and print with the second.
        r.layouts = {h.root() + QStringLiteral("/reports/missing.hqr"), layout_file};
        r.callid = callid;
        r.file_name = name;
        r.automatic = automatic;
        return r;
    }

    // Only composes the path and doesn't look at the disk, so it serves equally for checks that a
    // file is absent.
    QString exported(const QString& name) const { return h.root() + QStringLiteral("/exports/") + name; }
};

}  // namespace

// QtTest runs the private slots in the order of their declaration. Those that export build their
// own export_house, so no slot depends on the files or records of another.
class test_export : public QObject {
    Q_OBJECT

private slots:
    void rules();
    void automatic_export_writes_the_callers_file_in_the_export_folder();
    void caller_types_and_the_type_change_rule();
    void mail_request_derives_address_and_subject();
    void mail_script_takes_the_dialog();
    void escape_closes_and_enter_exports();
    void letters_are_filed_as_documents_of_the_reservation();
    void cloud_upload_names_and_the_upload_log();
};

void test_export::rules()
{
    // A list that names only XLSFULL admits plain XLS as well. A blank type is refused.
    const struct {
        const char* type;
        const char* allowed;
        bool ok;
    } allowed[] = {{"XLS", "XLSFULL", true}, {"XLSFULL", "XLSFULL", true}, {"PDF", "XLSFULL", false},
                   {"PDF", "PDF DOC", true}, {" ", "PDF", false}};
    for (const auto& a : allowed)
        QCOMPARE(export_rules::type_allowed(QString::fromLatin1(a.type), QString::fromLatin1(a.allowed)), a.ok);

    // nullopt means there is no configuration entry, which differs from an empty one; in both
    // cases the type itself supplies the extension. An entry is trimmed and put in lower case ("
    // ODT     " gives "odt"), and for XLS even an entry "xls" ends as "xlsx".
    const struct {
        const char* type;
        std::optional<QString> entry;
        const char* ext;
    } exts[] = {{"XLSFULL", std::nullopt, "xlsx"}, {"XLS", QStringLiteral("xls"), "xlsx"}, {"XLS", std::nullopt, "xlsx"}, {"XLS", QStringLiteral("xlsx"), "xlsx"},
                {"DOC", QStringLiteral("  ODT     "), "odt"}, {"RTF", std::nullopt, "rtf"}, {"PDF", QStringLiteral(""), "pdf"}};
    for (const auto& e : exts)
        QCOMPARE(export_rules::extension_of(QString::fromLatin1(e.type), e.entry), QString::fromLatin1(e.ext));
    // The flag is a Y standing behind the padded extension in the same entry; an extension alone
    // means no.
    QVERIFY(export_rules::sheet_per_page(QStringLiteral("xlsx                Y")));
    QVERIFY(!export_rules::sheet_per_page(QStringLiteral("xlsx")));
    // Only the part after the last dot is exchanged, so "a.b.pdf" keeps its "a.b". A name without
    // a dot stays as it is, and no extension is added.
    QCOMPARE(export_rules::renamed(QStringLiteral("own\\a.b.pdf"), QStringLiteral("xlsx")), QStringLiteral("own\\a.b.xlsx"));
    QCOMPARE(export_rules::renamed(QStringLiteral("own\\noext"), QStringLiteral("xlsx")), QStringLiteral("own\\noext"));
    QCOMPARE(export_rules::target_of(QStringLiteral("XLSFULL")), QStringLiteral("XLS"));
    QCOMPARE(export_rules::target_of(QStringLiteral("QDS")), QStringLiteral("PDF"));
    // The code is the second part between the hyphens, and only for letters. Other callers get
    // three blanks, even when their file name has a similar part.
    QCOMPARE(export_rules::letter_code(QStringLiteral("m_letter"), QStringLiteral("  4711-001-20300101-30-5.pdf")), QStringLiteral("001"));
    QCOMPARE(export_rules::letter_code(QStringLiteral("a_stat"), QStringLiteral("x-001.pdf")), QStringLiteral("   "));
    // The number is trimmed before it replaces <reg>. For a caller without a reservation, such as
    // a_stat, the mark stays in the text.
    QCOMPARE(export_rules::subject_with_reg(QStringLiteral("s_reser11"), QStringLiteral("Bill <reg>"), QStringLiteral("  4711")), QStringLiteral("Bill 4711"));
    QCOMPARE(export_rules::subject_with_reg(QStringLiteral("a_stat"), QStringLiteral("Bill <reg>"), QStringLiteral("4711")), QStringLiteral("Bill <reg>"));
    QCOMPARE(export_rules::folder_setting(QStringLiteral("s_spool")), QStringLiteral("exletter"));

    // Proposed names come from captions and data: they stay inside the export folder.
    const struct {
        // Without a folder setting the file goes to "own". Blanks around the setting are dropped
        // and a closing backslash isn't doubled. Of the proposed name only the last part counts,
        // after either kind of slash: "..\\..\\etc\\passwd" becomes "passwd". A bare ".." turns
        // into "_", and "C:.." into "C__".
        std::optional<QString> folder;
        const char* proposed;
        const char* path;
    } paths[] = {
        {std::nullopt, "room_list-20300101-30-5.pdf", "own\\room_list-20300101-30-5.pdf"},
        {QStringLiteral(" exports "), "a.pdf", "exports\\a.pdf"},
        {QStringLiteral("exports\\"), "..\\..\\etc\\passwd", "exports\\passwd"},
        {QStringLiteral("exports"), "/tmp/x.pdf", "exports\\x.pdf"},
        {QStringLiteral("exports"), "C:..", "exports\\C__"},
        {QStringLiteral("exports"), "..", "exports\\_"},
    };
    for (const auto& p : paths)
        QCOMPARE(export_rules::output_path(p.folder, QString::fromLatin1(p.proposed)), QString::fromLatin1(p.path));
    // From /srv/hq the path enters "own" and climbs twice, which ends in /srv, above the root; the
    // answer is an empty path. An absolute path is returned unchanged.
    QVERIFY(export_rules::local_path(QStringLiteral("/srv/hq"), QStringLiteral("own\\..\\..\\x.pdf")).isEmpty());
    QCOMPARE(export_rules::local_path(QStringLiteral("/srv/hq"), QStringLiteral("/home/u/x.pdf")), QStringLiteral("/home/u/x.pdf"));
    // The folder is replaced by the date, underscores become hyphens and the extension is dropped.
    QCOMPARE(export_rules::cloud_name(QStringLiteral("2030-06-01"), QStringLiteral("exports\\stat_list_a-20300601-30-5.pdf")),
             QStringLiteral("2030-06-01/stat-list-a-20300601-30-5"));
}

void test_export::automatic_export_writes_the_callers_file_in_the_export_folder()
{
    export_house x;
    m_export::run(x.request(QStringLiteral("s_room"), QStringLiteral("room_list-20300101-30-5.pdf")), x.services);
    const QString file = x.exported(QStringLiteral("room_list-20300101-30-5.pdf"));
    QVERIFY(QFile::exists(file));
    QCOMPARE(report::pdf_output::page_count(file), 1);
    // Without g_mail and without a chosen action, the export ends with the file on disk.
    QVERIFY(x.services.opened.isEmpty() && x.services.mails.empty());
    // The caller's cursor stays selected and on its record.
    QCOMPARE(x.h.session().selected()->alias(), QStringLiteral("s_room"));
    // Printing has to read both rooms, so finding 101 here shows that the record was restored and
    // not merely left alone.
    QCOMPARE(xbase::rtrim(x.h.session().at(QStringLiteral("s_room")).text(QStringLiteral("room"))), QStringLiteral("101"));

    // The same name a second time (an export of the same second): the first file stays as it
    // was, the second goes beside it.
    {
        // The PDF is overwritten with a short text, so any later write to it would show. The inner
        // block closes the file, and with it flushes the text, before the second export starts.
        QFile mark(file);
        QVERIFY(mark.open(QIODevice::WriteOnly | QIODevice::Truncate));
        mark.write("earlier");
    }
    m_export::run(x.request(QStringLiteral("s_room"), QStringLiteral("room_list-20300101-30-5.pdf")), x.services);
    QFile earlier(file);
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier"));
    // The counter goes before the extension: "...-5.pdf" is taken, so the next one is
    // "...-5-2.pdf".
    QCOMPARE(report::pdf_output::page_count(x.exported(QStringLiteral("room_list-20300101-30-5-2.pdf"))), 1);

    // The unattended program shows no dialog: a request that would wait exports at once.
    framework::g().run.g_autostart = true;
    m_export::run(x.request(QStringLiteral("s_room"), QStringLiteral("night-run.pdf"), false), x.services);
    QVERIFY(QFile::exists(x.exported(QStringLiteral("night-run.pdf"))));
}

void test_export::caller_types_and_the_type_change_rule()
{
    export_house x;
    // A list of allowed types kept under the caller's id. It leaves out PDF, the type of both file
    // names proposed below.
    x.h.code(QStringLiteral("ftype2"), QStringLiteral("a_calender01"), QStringLiteral("XLSFULL DOC"));
    {
        // PDF is not allowed for this caller: no type, no file, also automatically.
        m_export::run(x.request(QStringLiteral("a_calender01"), QStringLiteral("stat-1.pdf")), x.services);
        QVERIFY(!QFile::exists(x.exported(QStringLiteral("stat-1.pdf"))));
    }
    m_export dlg(x.request(QStringLiteral("a_calender01"), QStringLiteral("stat-2.pdf"), false), x.services);
    // start() and open_request() are called one by one in place of run(), so the test can look at
    // the waiting dialog before it exports.
    dlg.start();
    dlg.open_request();
    QVERIFY(!dlg.done);
    QCOMPARE(dlg.type(), QString());
    QVERIFY(!dlg.i_ftype->isEditable());
    QStringList offered;
    // The item data is padded, hence the trimming here and the searches by MatchStartsWith below.
    // Such a search is only clear for a full name: "XLS" would also match the XLSFULL item.
    for (int i = 0; i < dlg.i_ftype->count(); ++i)
        offered << dlg.i_ftype->itemData(i).toString().trimmed();
    QCOMPARE(offered, (QStringList{"DOC", "XLS", "XLSFULL"}));  // "XLSFULL" allows XLS too
    QCOMPARE(dlg.i_fnamep->text(), QStringLiteral("exports\\stat-2.pdf"));
    dlg.i_ftype->setCurrentIndex(dlg.i_ftype->findData(QStringLiteral("XLSFULL"), Qt::UserRole, Qt::MatchStartsWith));
    dlg.type_change(dlg.type());
    QCOMPARE(dlg.i_fnamep->text(), QStringLiteral("exports\\stat-2.xlsx"));
    // The flag comes from the configuration entry of the chosen type, together with the extension.
    QVERIFY(dlg.sheet_per_page);
    // A name without an extension can't be renamed, and then the type change leaves the page flag
    // alone too, although DOC is now chosen.
    dlg.i_fnamep->setText(QStringLiteral("exports\\noext"));
    dlg.i_ftype->setCurrentIndex(dlg.i_ftype->findData(QStringLiteral("DOC"), Qt::UserRole, Qt::MatchStartsWith));
    dlg.type_change(dlg.type());
    QCOMPARE(dlg.i_fnamep->text(), QStringLiteral("exports\\noext"));
    QVERIFY(dlg.sheet_per_page);  // unchanged with the name
    dlg.i_fnamep->setText(QStringLiteral("exports\\stat-2.odt"));
    // Action "02" hands the finished file to the viewer; "03", used further down, sends it to the
    // printer.
    dlg.i_action->setCurrentIndex(dlg.i_action->findData(QStringLiteral("02"), Qt::UserRole, Qt::MatchStartsWith));
    dlg.cmdexport_click();
    QVERIFY(dlg.done);
    QCOMPARE(x.services.opened, QStringList{x.exported(QStringLiteral("stat-2.odt"))});

    m_export print(x.request(QStringLiteral("s_room"), QStringLiteral("rooms.pdf"), false), x.services);
    print.start();
    print.open_request();
    print.i_action->setCurrentIndex(print.i_action->findData(QStringLiteral("03"), Qt::UserRole, Qt::MatchStartsWith));
    print.cmdexport_click();
    QCOMPARE(x.services.printed, QStringList{x.exported(QStringLiteral("rooms.pdf"))});
}

// The keyboard road of the dialog: Escape from an input closes it without a file, Enter
// from an input exports, Enter on Close closes.
void test_export::escape_closes_and_enter_exports()
{
    export_house x;
    // Each case has its own file name, because all three share one house and an earlier export
    // would otherwise satisfy or spoil a later check. Key_Return is the main key and Key_Enter the
    // one on the number pad, so both are covered.
    const struct {
        const char* name;
        Qt::Key key;
        bool on_close;
        bool exported;
    } cases[] = {{"escape.pdf", Qt::Key_Escape, false, false},
                 {"enter.pdf", Qt::Key_Return, false, true},
                 {"close.pdf", Qt::Key_Enter, true, false}};
    for (const auto& c : cases) {
        m_export dlg(x.request(QStringLiteral("s_room"), QString::fromLatin1(c.name), false), x.services);
        dlg.start();
        dlg.open_request();
        dlg.show();
        // The cast gives both branches the same pointer type, which the conditional needs.
        QWidget* from = c.on_close ? static_cast<QWidget*>(dlg.cmdClose) : dlg.i_prange;
        from->setFocus();
        QTest::keyClick(from, c.key);
        // The dialog is done in all three cases; only the file on disk tells an export from a
        // plain close. The case's name is printed on failure.
        QVERIFY2(dlg.done, c.name);
        QCOMPARE(QFile::exists(x.exported(QString::fromLatin1(c.name))), c.exported);
    }
}

void test_export::mail_request_derives_address_and_subject()
{
    export_house x;
    // The blanks around the address are deliberate: the mail must carry it trimmed. The guest
    // number ties this guest to the reservation below.
    x.h.guest(fixtures::house_fixture::guest_no(7), QStringLiteral("A"),
              {{QStringLiteral("email"), QStringLiteral(" ann@example.org ")}, {QStringLiteral("language"), QStringLiteral("E ")}});
    x.h.reservation(fixtures::house_fixture::ident(QStringLiteral("R1")), QStringLiteral("      4711"), fixtures::house_fixture::guest_no(7));
    db::session& s = x.h.session();
    // The mail's data comes from the records these cursors stand on, so both are placed first. The
    // key is organisation, firm and the record's own number, in that order.
    s.at(QStringLiteral("s_guest")).seek(x.h.org() + x.h.firm() + fixtures::house_fixture::guest_no(7));
    s.at(QStringLiteral("s_reser")).seek(x.h.org() + x.h.firm() + fixtures::house_fixture::ident(QStringLiteral("R1")));
    s.select(QStringLiteral("s_room"));

    // The letter's name yields code 001 and with it the subject of m_letter001. The room list has
    // no subject of its own and falls back on the blank entry.
    const struct {
        const char* callid;
        const char* name;
        const char* subject;
    } cases[] = {
        {"m_letter", "4711-001-20300101-30-5.pdf", "Your booking 4711"},
        {"s_room", "room_list-20300101-30-6.pdf", "Documents of your stay"},
    };
    for (const auto& c : cases) {
        // The recorder and the mail flag outlive a single export: the list is emptied and the
        // flag, used up by the previous round, is set again.
        x.services.mails.clear();
        framework::g().user.g_mail = true;
        m_export::run(x.request(QString::fromLatin1(c.callid), QString::fromLatin1(c.name)), x.services);
        QVERIFY(!framework::g().user.g_mail);  // taken by this export
        QCOMPARE(x.services.mails.size(), size_t(1));
        const export_mail& m = x.services.mails.front();
        QCOMPARE(m.address, QStringLiteral("ann@example.org"));
        QCOMPARE(m.subject, QString::fromLatin1(c.subject));
        QCOMPARE(m.language, QStringLiteral("E"));
        QCOMPARE(m.file, x.exported(QString::fromLatin1(c.name)));
        QVERIFY(QFile::exists(m.file));
    }
}

// With the installation's mail script ("902  ") the script takes the mail with the dialog as
// its one argument, and the program's own mail is not used; its programs are the allowed ones.
void test_export::mail_script_takes_the_dialog()
{
    // Notes each started program with its arguments as one text joined by "|", and starts nothing.
    struct opener : os::document_opener {
        QStringList started;
        void open(const QString&, const QString&) override {}
        void start(const QString& program, const QStringList& arguments) override { started << (QStringList{program} + arguments).join(u'|'); }
    } recorded;
    // The opener is global and points at a local object, so the previous one must be back before
    // this function ends. A failed check returns at once; that's why no check stands between here
    // and the restoring.
    os::document_opener* before = os::document_opener::install(&recorded);
    export_house x;
    x.h.guest(fixtures::house_fixture::guest_no(7), QStringLiteral("A"), {{QStringLiteral("email"), QStringLiteral("ann@example.org")}});
    x.h.reservation(fixtures::house_fixture::ident(QStringLiteral("R1")), QStringLiteral("      4711"), fixtures::house_fixture::guest_no(7));
    db::session& s = x.h.session();
    s.at(QStringLiteral("s_guest")).seek(x.h.org() + x.h.firm() + fixtures::house_fixture::guest_no(7));
    s.at(QStringLiteral("s_reser")).seek(x.h.org() + x.h.firm() + fixtures::house_fixture::ident(QStringLiteral("R1")));
    // This entry names the programs a script may start: "mailer" is on it, "sh" isn't.
    x.h.insert(QStringLiteral("c_genera"), {{QStringLiteral("field"), QStringLiteral("olerun")}, {QStringLiteral("code"), QStringLiteral("mailer")}});
    // Type "90" and command "2" make up the script's number. The first olerun reads the dialog's
    // name, email and file through the parameter; the second tries a program that isn't listed.
    x.h.insert(QStringLiteral("c_autocode"),
               {{QStringLiteral("oletype"), QStringLiteral("90")}, {QStringLiteral("olecmd"), QStringLiteral("2")},
                {QStringLiteral("olecode"), xbase::value::memo(QStringLiteral("* mail\r\nLPARAMETERS oExport\r\n"
                                                                             "olerun('mailer', oExport.name, oExport.email, oExport.file)\r\n"
                                                                             "olerun('sh', '-c', 'x')"))}});
    framework::g().user.g_mail = true;
    QStringList told;
    // Answers every message with 1 in the user's place and keeps its first line. The previous
    // responder comes back as the result and is restored after the run.
    const auto answered = forms::messages::set_responder([&told](const forms::question& q) {
        told << q.message.section(u'\n', 0, 0);
        return 1;
    });
    m_export::run(x.request(QStringLiteral("m_letter"), QStringLiteral("4711-001-20300101-30-5.pdf")), x.services);
    forms::messages::set_responder(answered);
    os::document_opener::install(before);
    QVERIFY(x.services.mails.empty());
    QCOMPARE(told, QStringList{QStringLiteral("The program \"sh\" is not allowed")});
    // One entry only: the refused program was reported but never reached the opener.
    QCOMPARE(recorded.started, QStringList{QStringLiteral("mailer|m_export|ann@example.org|") + x.exported(QStringLiteral("4711-001-20300101-30-5.pdf"))});
}

void test_export::letters_are_filed_as_documents_of_the_reservation()
{
    export_house x;
    x.h.reservation(fixtures::house_fixture::ident(QStringLiteral("R1")), QStringLiteral("      4711"), fixtures::house_fixture::guest_no(7));
    db::session& s = x.h.session();
    s.at(QStringLiteral("s_reser")).seek(x.h.org() + x.h.firm() + fixtures::house_fixture::ident(QStringLiteral("R1")));
    s.at(QStringLiteral("s_firm")).seek(x.h.org() + x.h.firm());
    s.select(QStringLiteral("s_room"));
    // Two letters for the same reservation, with names ending their date in 01 and 02, to see the
    // position count on.
    for (int n = 1; n <= 2; ++n) {
        report::export_request r = x.request(QStringLiteral("m_letter"), QStringLiteral("4711-001-2030010%1-30-5.pdf").arg(n), false);
        // These two parameters tie the letter to its reservation; with them the dialog offers the
        // box for filing the document.
        r.params.push_back({QStringLiteral("p_letter"), xbase::value(QStringLiteral("001"))});
        r.params.push_back({QStringLiteral("p_ident"), xbase::value(fixtures::house_fixture::ident(QStringLiteral("R1")))});
        m_export dlg(r, x.services);
        dlg.start();
        dlg.open_request();
        // isHidden() is asked because the dialog is never shown here: isVisible() would be false
        // for every widget in it.
        QVERIFY(!dlg.i_doc_add->isHidden());
        dlg.i_doc_add->setChecked(true);
        dlg.cmdexport_click();
    }
    QList<long long> positions;
    QStringList titles;
    s.read_rows(QStringLiteral("SELECT position, oletitle, olepath, identtype FROM s_auto ORDER BY position"), {},
                [&](const std::vector<xbase::value>& row) {
                    positions << (long long)row[0].number().to_double();
                    titles << xbase::rtrim(row[1].text()) + u'|' + xbase::rtrim(row[2].text()) + u'|' + row[3].text();
                    return true;
                });
    // Checked before titles.front(), which must not be called on an empty list; a failure here
    // leaves the function first.
    QCOMPARE(positions, (QList<long long>{1, 2}));
    // The title is the text of letter code 001, and the path holds the folder alone, without the
    // file name.
    QCOMPARE(titles.front(), QStringLiteral("Confirmation|exports\\|RG"));

    // Without p_letter and p_ident nothing is filed.
    m_export dlg(x.request(QStringLiteral("m_letter"), QStringLiteral("4711-001-x.pdf"), false), x.services);
    dlg.start();
    dlg.open_request();
    QVERIFY(!dlg.add_s_auto(QStringLiteral("x.pdf"), QStringLiteral("exports\\")));
}

void test_export::cloud_upload_names_and_the_upload_log()
{
    export_house x;
    // Holds the time at 10:00:05 on 1 June 2030, which both the dated cloud folder and the stamp
    // in the log depend on.
    os::fixed_clock at(QDateTime(QDate(2030, 6, 1), QTime(10, 0, 5)));
    // One entry holds the organisation and the secret, split at the comma and trimmed.
    x.h.code(QStringLiteral("qds"), QStringLiteral(" "), QStringLiteral(" hostel-a , s3cret "));
    framework::g().user.g_user = QStringLiteral("*MACRO    ");
    x.services.upload_error = QStringLiteral("quota exceeded");
    report::export_request r = x.request(QStringLiteral("a_calender02"), QStringLiteral("stat_list-20300601-36005-5.pdf"));
    // The parameter picks the cloud type, although the name ends in .pdf. Its target is PDF, so a
    // PDF is made and uploaded.
    r.params.push_back({QStringLiteral("g_ftype"), xbase::value(QStringLiteral("QDS"))});
    m_export::run(r, x.services);
    QCOMPARE(x.services.uploads,
             QStringList{"stat_list-20300601-36005-5.pdf 2030-06-01/stat-list-20300601-36005-5 hostel-a s3cret"});
    QVERIFY(!QFile::exists(x.exported(QStringLiteral("stat_list-20300601-36005-5.pdf"))));  // not kept locally
    QFile log(x.h.root() + QStringLiteral("/QDSUpload.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // Read without text mode, so the CR LF at the end is compared as well. The padded user name is
    // trimmed, and the text after the colon is what the upload returned.
    QCOMPARE(log.readAll(), QByteArray("2030-06-01T10:00:05, *MACRO: quota exceeded\r\n"));
}

// Supplies main() with the application object that the dialogs need as widgets.
QTEST_MAIN(test_export)
#include "test_export.moc"
