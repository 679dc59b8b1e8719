// Document automation (ole): the configured scripts of c_autocode run on their action codes,
// the desktop's defaults without a script, and what reaches the document opener, recorded
// here with its exact argument lists.
#include <QtTest>

#include "forms_fixture.h"
#include "framework/forms/messages.h"
#include "framework/forms/ole.h"
#include "platform/db/cursor.h"
#include "platform/os/document_opener.h"

namespace {

// Runs the document automation on one letter file and compares what reaches the document opener,
// without opening or starting anything. For each row init builds an installation, puts this
// recorder and a message responder in place of the real ones, and positions the form on the
// letter's row. The test then adds the scripts to c_autocode, calls oleexe with an action code,
// and checks the recorded calls, the error box and olestarted. cleanup puts the former opener and
// responder back and empties both records.
struct recorder : os::document_opener {
    QStringList calls;  // "open|verb|file" or "start|program|arg|arg..."
    void open(const QString& file, const QString& verb) override { calls << QStringList{"open", verb, file}.join(u'|'); }
    void start(const QString& program, const QStringList& arguments) override
    {
        calls << (QStringList{"start", program} + arguments).join(u'|');
    }
};

std::shared_ptr<db::schema> documents_schema()
{
    // The two tables the automation reads are added to the common forms schema. The part before
    // the slash names the group a table belongs to, so "hqvar/s_auto" is read from
    // hqvar/s_auto.tbl and added under hqvar.
    auto s = fixture::forms_schema();
    for (const char* t : {"hqvar/s_auto", "hqfix/c_autocode"}) {
        const QString file = QStringLiteral(HQ_SCHEMA_DIR "/%1.tbl").arg(QLatin1String(t));
        QFile f(file);
        // Without its table definitions no test here can run, so this ends the whole program and
        // not just one row.
        if (!f.open(QIODevice::ReadOnly))
            qFatal("schema file %s missing", qPrintable(file));
        s->add(db::table_def::parse(QString::fromUtf8(f.readAll()), QString::fromLatin1(t).section(u'/', 0, 0), file));
    }
    return s;
}

// The documents form as far as the automation needs it: s_auto, positioned on one row.
class m_auto : public nelvform {
public:
    m_auto() : nelvform(QStringLiteral("m_auto")) { lorgfirm = false; open_table(QStringLiteral("s_auto")); }
};

}  // namespace

class test_documents : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void actions_data();
    void actions();
    void missing_file_only_tells();

private:
    void document(const QString& folder, const QString& name, const QString& type);

    std::unique_ptr<fixture::installation> fx;
    std::unique_ptr<m_auto> form;
    recorder opened;
    // The opener that was installed before the test, kept so that cleanup can put it back.
    os::document_opener* before = nullptr;
    QList<forms::question> told;
    forms::messages::responder answered;
    // Set anew by init, because the installation and its folder are rebuilt for each row.
    QString letter;  // the document's file
};

void test_documents::init()
{
    fx = std::make_unique<fixture::installation>(QString(), documents_schema());
    nelvform::set_installation(fx->inst);
    framework::g() = {};
    framework::g().run.g_appdirectory = fx->dir.path() + u'/';
    fx->label(QStringLiteral("FC"), {}, {}, QStringLiteral("msgbox08"), QStringLiteral("Documents"),
              {{"errorm", QStringLiteral("The document file does not exist.")}});
    QDir(fx->dir.path()).mkpath(QStringLiteral("Docs"));
    // a name with blanks and a ";" stays one argument
    letter = fx->dir.filePath(QStringLiteral("Docs/guest letter; x.odt"));
    QFile f(letter);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("letter");
    f.close();
    // the programs a script may start
    fx->row(QStringLiteral("c_genera"), {{"field", QStringLiteral("olerun")}, {"code", QStringLiteral("soffice; echo;lp;tools/convert")}});
    // Only the folder is made. No convert program has to exist in it, since a start is merely
    // recorded.
    QDir(fx->dir.path()).mkpath(QStringLiteral("tools"));
    before = os::document_opener::install(&opened);
    // Every message box is answered with 1 and noted, so none waits for a person and the tests can
    // check what was said.
    answered = forms::messages::set_responder([this](const forms::question& q) {
        told << q;
        return 1;
    });
    form = std::make_unique<m_auto>();
    form->start();
    // relative, as the configuration writes it: found below the program folder
    document(QStringLiteral("docs\\"), QStringLiteral("guest letter; x.odt"), QStringLiteral("LT"));
}

void test_documents::cleanup()
{
    // The form goes first, while its installation still exists; the installation is withdrawn from
    // nelvform before it is destroyed.
    form.reset();
    forms::messages::set_responder(answered);
    os::document_opener::install(before);
    opened.calls.clear();
    told.clear();
    nelvform::set_installation(nullptr);
    fx.reset();
}

// Appends a row and leaves the cursor on it, so the document added last is the one the next oleexe
// works on.
void test_documents::document(const QString& folder, const QString& name, const QString& type)
{
    db::cursor& a = *form->cursor(QStringLiteral("s_auto"));
    a.append();
    a.replace(QStringLiteral("olepath"), folder);
    a.replace(QStringLiteral("olename"), name);
    a.replace(QStringLiteral("oletype"), type);
    a.save();
}

void test_documents::actions_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("script");  // the c_autocode row for "LT" and the code; none when empty
    // %F stands for the letter's full path and %D for the installation's folder. Both are known
    // only after init, which runs later than this table is built, so actions() fills them in.
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("error");  // what the error box says, when one opens
    QTest::newRow("display, no script") << "5" << "" << QStringList{"open|open|%F"} << "";
    QTest::newRow("edit, no script") << "2" << "" << QStringList{"open|open|%F"} << "";
    QTest::newRow("copied in, no script: default action") << "3" << "" << QStringList{"open||%F"} << "";
    QTest::newRow("print, no script") << "6" << "" << QStringList{"open|print|%F"} << "";
    QTest::newRow("saved, no script: nothing") << "1" << "" << QStringList{} << "";
    // A script that starts with # is one verb and nothing more: the # signs go, print remains, and
    // the oleopen on the second line is not run.
    QTest::newRow("a verb, every # dropped") << "2" << "##print#\noleopen('open')" << QStringList{"open|print|%F"} << "";
    QTest::newRow("a named action of the desktop only")
        << "2" << "#shutdown now" << QStringList{}
        << "The action \"shutdown now\" is not one of open, print and mail\n\nError:       1098\nMethod: oleexe\nLine:          1";
    // A leading * makes the script one program: it receives the form as its parameter, and cOut
    // set on one line is still there on a later one.
    QTest::newRow("one program with the form")
        << "6" << "* to PDF\nLPARAMETERS oForm\nLOCAL cOut\ncOut = 'pdf'\nolerun('soffice', '--headless', '--convert-to', cOut, olefile())\nolerun('echo', oForm.name, RTRIM(s_auto.oletype), thisform.name)"
        << QStringList{"start|soffice|--headless|--convert-to|pdf|%F", "start|echo|m_auto|LT|m_auto"} << "";
    // Without a leading # or * each line runs by itself until the first empty one, so
    // olerun('never') is not reached. The number 2 arrives as the text "2".
    QTest::newRow("line by line, up to the empty line")
        << "5" << "oleopen('open')\nolerun('lp', '-n', 2, RTRIM(s_auto.olename))\n\nolerun('never')"
        << QStringList{"open|open|%F", "start|lp|-n|2|guest letter; x.odt"} << "";
    // A line that fails shows its error and the next line still runs; in a * script the error ends
    // the program, as the unknown object row shows.
    QTest::newRow("a failing line, the rest still runs")
        << "5" << "x = 1 / 0\noleopen('edit')"
        << QStringList{"open|edit|%F"} << "Division by zero\n\nError:       1098\nMethod: oleline\nLine:          1";
    QTest::newRow("a file outside the program folder")
        << "5" << "oleopen('open', '..\\..\\etc\\passwd')" << QStringList{}
        << "The file name \"..\\..\\etc\\passwd\" is not allowed\n\nError:       1098\nMethod: oleline\nLine:          1";
    QTest::newRow("a program outside the program folder")
        << "6" << "*\nolerun('../bin/tool', olefile())" << QStringList{}
        << "The program \"../bin/tool\" is not allowed\n\nError:       1098\nMethod: oleexe\nLine:          2";
    QTest::newRow("a program not on the list")
        << "5" << "olerun('rm', '-rf', olefile())\nolerun('echo', 'after')" << QStringList{"start|echo|after"}
        << "The program \"rm\" is not allowed\n\nError:       1098\nMethod: oleline\nLine:          1";
    // The list is matched by the name as written: echo is on it, /usr/bin/echo is not. The first
    // start has already happened when the third line is refused.
    QTest::newRow("a listed name with a folder, and only as listed")
        << "6" << "*\nolerun('tools/convert', olefile())\nolerun('/usr/bin/echo', 'x')" << QStringList{"start|%D/tools/convert|%F"}
        << "The program \"/usr/bin/echo\" is not allowed\n\nError:       1098\nMethod: oleexe\nLine:          3";
    QTest::newRow("mail: a new message with the document")
        << "6" << "#mail" << QStringList{"start|xdg-email|--utf8|--attach|%F"} << "";
    // The address comes last, after the options and the attachment.
    QTest::newRow("a message to an address")
        << "5" << "olemail('anna@example.org', 'Your letter', 'See the file.')"
        << QStringList{"start|xdg-email|--utf8|--subject|Your letter|--body|See the file.|--attach|%F|anna@example.org"} << "";
    QTest::newRow("an address that reads as an option")
        << "5" << "olemail('--exec=x@example.org')" << QStringList{}
        << "The address \"--exec=x@example.org\" is not a plain e-mail address\n\nError:       1098\nMethod: oleline\nLine:          1";
    QTest::newRow("an unknown object")
        << "6" << "*\nx = desktop.shell\nolerun('echo')" << QStringList{}
        << "Name 'DESKTOP.SHELL' is not found\n\nError:       1098\nMethod: oleexe\nLine:          2";
    // The error arises while the arguments are being worked out, so echo is not started even
    // though it is on the list.
    QTest::newRow("text is never evaluated")
        << "5" << "olerun('echo', 'x; $(reboot)', EVALUATE('1'))" << QStringList{}
        << "EVALUATE() is not enabled here\n\nError:       1098\nMethod: oleline\nLine:          1";
}

void test_documents::actions()
{
    QFETCH(QString, code);
    QFETCH(QString, script);
    QFETCH(QStringList, calls);
    QFETCH(QString, error);
    if (!script.isEmpty())
        fx->row(QStringLiteral("c_autocode"), {{"oletype", QStringLiteral("LT")}, {"olecmd", code}, {"olecode", xbase::value::memo(script)}});
    // a row of another subtype or code is never the one
    fx->row(QStringLiteral("c_autocode"), {{"oletype", QStringLiteral("LT")}, {"olecmd", code}, {"olesubtype", QStringLiteral("01")},
                                           {"olecode", xbase::value::memo(QStringLiteral("olerun('wrong row')"))}});
    forms::ole ole1(*form);
    // True is expected in the failing rows too; a failure shows only in the message box and in the
    // calls that are absent.
    QVERIFY(ole1.oleexe(code));
    for (QString& c : calls)
        c.replace(QLatin1String("%F"), QFileInfo(letter).absoluteFilePath()).replace(QLatin1String("%D"), QDir::cleanPath(fx->dir.path()));
    QCOMPARE(opened.calls, calls);
    if (error.isEmpty()) {
        QVERIFY(told.isEmpty());
    } else {
        // Exactly one box may open. A mismatch leaves the function here, so told[0] is not read
        // from an empty list.
        QCOMPARE(told.size(), 1);
        QCOMPARE(told[0].caption, QStringLiteral("Nelv OLE Application - Error"));
        QCOMPARE(told[0].message, error);
    }
    // olestarted is expected only for scripts run line by line, and also when their lines fail: "x
    // = 1 / 0" counts, while "#mail", a * program and no script at all do not.
    const bool by_lines = !script.isEmpty() && !script.startsWith(u'#') && !script.startsWith(u'*');
    QCOMPARE(ole1.olestarted, by_lines);
}

// A missing file is noticed before the script is looked at or the default applies: the first call
// has a script that would start lp, the second has none, and each gives one message and no call.
void test_documents::missing_file_only_tells()
{
    fx->row(QStringLiteral("c_autocode"), {{"oletype", QStringLiteral("LT")}, {"olecmd", QStringLiteral("6")},
                                           {"olecode", xbase::value::memo(QStringLiteral("olerun('lp')"))}});
    QVERIFY(QFile::remove(letter));
    forms::ole ole1(*form);
    QVERIFY(ole1.oleexe(QStringLiteral("6")));
    // an absolute folder the configuration gives, with a name that is not there
    document(fx->dir.path(), QStringLiteral("nothing.pdf"), QStringLiteral("LT"));
    QVERIFY(ole1.oleexe(QStringLiteral("5")));
    QVERIFY(opened.calls.isEmpty());
    QCOMPARE(told.size(), 2);
    QCOMPARE(told[0].caption, QStringLiteral("Documents"));
    QCOMPARE(told[0].message, QStringLiteral("The document file does not exist."));
}

QTEST_MAIN(test_documents)
#include "test_documents.moc"
