// Macros that open forms hidden (macrorunform): the form's arguments, its controls' values
// set through their own steps, its methods, the form closed when the macro ends, and the
// error record of a failing step or a form no macro may open.
#include <QFile>
#include <QVBoxLayout>

#include "framework/error_handler.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvtextbox.h"
#include "platform/expr/exposed_object.h"
#include "platform/expr/expr.h"
#include "framework/forms/form_registry.h"
#include "shell/macro_mode.h"
#include "shell_fixture.h"

namespace {

// A small form with one input box (which refuses "BAD") and a method of its own.
class m_macrotest : public nelvform, public expr::exposes_members {
public:
    // A QPointer turns null when the form is destroyed, so the tests can tell from it that a form
    // was closed without touching a dead object.
    static inline QPointer<m_macrotest> last;
    // Copied out of the constructor's span, so the values can still be checked after the form is
    // gone. Each new form replaces them; one opened without arguments leaves the list empty.
    static inline std::vector<xbase::value> arguments;

    explicit m_macrotest(std::span<const xbase::value> args) : nelvform(QStringLiteral("m_macrotest"))
    {
        lorgfirm = false;
        arguments.assign(args.begin(), args.end());
        // The form is the parent and so owns the box. Macros reach it by the name given in
        // checked_box, as f.i_code.
        auto* box = new checked_box(this);
        box->value_kind = xbase::kind::text;
        (new QVBoxLayout(this))->addWidget(box);
        last = this;
    }
    // Adds only the form's own method; the name, caption, release and i_code that the macros use
    // are not added here.
    void expose(expr::exposed_object& o) override
    {
        // Takes any number of arguments: total(2, 3, 4) gives 9.
        o.add_method(QStringLiteral("total"), [](std::span<const xbase::value> a) {
            xbase::decimal sum;
            for (const xbase::value& v : a)
                sum += v.number();
            return xbase::value(sum);
        });
    }

private:
    struct checked_box : nelvtextbox {
        explicit checked_box(QWidget* parent) : nelvtextbox(QStringLiteral("i_code"), parent) {}
        // Trailing blanks are cut first, so a padded "BAD  " is refused too; the comparison is
        // case-sensitive.
        bool valid() override { return xbase::rtrim(value().text()) != QLatin1String("BAD"); }
    };
};

// Creates the missing folders, such as macros, and replaces what the file held. A failed open
// marks the test as failed but returns from this helper only.
void write_all(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A file that can't be opened reads as an empty string, so a missing error record shows up as text
// without the expected message.
QString read_all(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

// Each test writes a macro file into a fresh installation, runs it through macro_mode::run and
// judges it by the variables left in the context, the statics of m_macrotest and the error record.
class test_macro_forms : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void macro_uses_a_hidden_form();
    void failing_steps_write_the_error_record_data();
    void failing_steps_write_the_error_record();

private:
    std::unique_ptr<fixture::desk_installation> fx;
};

// Qt runs init() and cleanup() around each data row as well, so every failing macro starts with a
// new directory and no error record from the row before.
void test_macro_forms::init()
{
    fx = std::make_unique<fixture::desk_installation>();
    nelvform::set_installation(fx->inst);
    // The directory and g_exe go with the place where the tests look for the error record:
    // hqdeskerror.txt in the fixture's folder.
    framework::g().run.g_appdirectory = fx->dir.path() + u'/';
    framework::g().run.g_exe = QStringLiteral("hqdesk");
    // The factory starts the form and returns it without showing it.
    forms::form_registry::add_form(QStringLiteral("m_macrotest"),
                                   [](std::span<const xbase::value> a) -> nelvform* {
                                       auto* f = new m_macrotest(a);
                                       f->start();
                                       return f;
                                   });
    // Registered with an empty factory and only a function that takes the MDI area, so there is
    // nothing for macrorunform to create the form with. The "only the menu opens" row relies on
    // this.
    forms::form_registry::add_form(QStringLiteral("m_shownonly"), {}, [](QMdiArea*) {});
}

// The registry outlives a single test, so both names are taken out before the next init() adds
// them again. The installation is unset before the fixture that holds it is destroyed.
void test_macro_forms::cleanup()
{
    forms::form_registry::remove(QStringLiteral("m_macrotest"));
    forms::form_registry::remove(QStringLiteral("m_shownonly"));
    nelvform::set_installation(nullptr);
    fx.reset();
}

void test_macro_forms::macro_uses_a_hidden_form()
{
    // The second argument of macrorunform is itself a list of expressions, worked out with the
    // macro's variables: prefix + 'B' gives AB, 2 * 3 gives 6, and the comma inside the quotes of
    // 'x,y' does not split it. The last line joins C1 with STR(9, 3), which is 9 padded to three
    // places, hence "C1  9".
    write_all(fx->dir.filePath(QStringLiteral("macros/codes.txt")),
              "PUBLIC result, shown\n"
              "prefix = 'A'\n"
              "f = macrorunform('m_macrotest', \"prefix + 'B', 2 * 3, 'x,y'\")\n"
              "f.i_code.value = 'C1'\n"
              "shown = f.name\n"
              "result = ALLTRIM(f.i_code.value) + STR(f.total(2, 3, 4), 3)\n");
    framework::error_handler::install(&framework::errhandauto);
    bool ended = false;
    framework::error_handler::set_end_program([&] { ended = true; });
    framework::g().run.g_autostart = true;
    expr::context ctx;
    QPointer<m_macrotest> during;
    ctx.set_function(QStringLiteral("peek"), [&](expr::args) {
        during = m_macrotest::last;
        return xbase::value(true);
    });
    QVERIFY(shell::macro_mode::run(fx->dir.path(), QStringLiteral("codes"), ctx));
    QVERIFY2(!ended, qPrintable(read_all(fx->dir.filePath(QStringLiteral("hqdeskerror.txt")))));
    // PUBLIC variables stay in the context after the run, which is why the test can read them
    // here.
    QCOMPARE(ctx.find_variable(QStringLiteral("result"))->text(), QStringLiteral("C1  9"));
    QCOMPARE(ctx.find_variable(QStringLiteral("shown"))->text(), QStringLiteral("m_macrotest"));
    QCOMPARE(m_macrotest::arguments.size(), size_t(3));
    QCOMPARE(m_macrotest::arguments[0].text(), QStringLiteral("AB"));
    QCOMPARE(m_macrotest::arguments[1].number(), xbase::decimal(6));
    QCOMPARE(m_macrotest::arguments[2].text(), QStringLiteral("x,y"));
    QVERIFY(m_macrotest::last.isNull());  // closed when the macro ended

    // hidden while the macro works with it; closed at the end though a variable still holds it
    write_all(fx->dir.filePath(QStringLiteral("macros/keep.txt")),
              "PUBLIC kept, visible\nkept = macrorunform('m_macrotest')\npeek()\n");
    QVERIFY(shell::macro_mode::run(fx->dir.path(), QStringLiteral("keep"), ctx));
    // The three arguments of the first macro are gone, as this form was opened without a list.
    QVERIFY(m_macrotest::arguments.empty());
    QVERIFY(!m_macrotest::last);
    QVERIFY(!ended);
    QVERIFY(!QFile::exists(fx->dir.filePath(QStringLiteral("hqdeskerror.txt"))));
    // The variable kept outlives the macro but its form does not, so reading a member through it
    // has to raise an error.
    QVERIFY_THROWS_EXCEPTION(expr::runtime_error, expr::evaluate(u"kept.name", ctx));
}

void test_macro_forms::failing_steps_write_the_error_record_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("message");
    // The line within the macro text, counted from 1.
    QTest::addColumn<int>("line");
    QTest::newRow("a value the control refuses")
        << "f = macrorunform('m_macrotest')\nf.i_code.value = 'OK'\nf.i_code.value = 'BAD'\n" << "I_CODE refused the value" << 3;
    QTest::newRow("an unknown control")
        << "f = macrorunform('m_macrotest')\nx = f.i_nosuch.value\n" << "'I_NOSUCH.VALUE' is not a member of M_MACROTEST" << 2;
    QTest::newRow("an unknown method")
        << "f = macrorunform('m_macrotest')\nf.erase()\n" << "'ERASE' is not a member of M_MACROTEST" << 2;
    QTest::newRow("an unknown form")
        << "x = 1\nf = macrorunform('c_nosuch')\n" << "Form 'C_NOSUCH' is not a form a macro can open" << 2;
    QTest::newRow("a form only the menu opens")
        << "f = macrorunform('m_shownonly')\n" << "Form 'M_SHOWNONLY' is not a form a macro can open" << 1;
    QTest::newRow("a form no longer open")
        << "f = macrorunform('m_macrotest')\nf.release()\nx = f.caption\n" << "Form M_MACROTEST is closed" << 3;
    // The bounds name the line that was running when they were reached.
    QTest::newRow("the step bound")
        << "x = 1\nFOR i = 1 TO 100000000\nENDFOR\n" << "The run took more than 1000000 steps" << 2;
    // Arrays of a million elements each, until one no longer fits the 256 MiB.
    const qint64 each = qint64(1000000) * qint64(sizeof(xbase::value));
    QString arrays = QStringLiteral("x = 1\n");
    for (int k = 1; k <= 12; ++k)
        arrays += QStringLiteral("DIMENSION a%1(1000000)\n").arg(k);
    QTest::newRow("the memory bound") << arrays << "The run holds more than 256 MB in texts and arrays"
                                      << int(1 + (expr::context::default_memory_limit / each + 1));
}

void test_macro_forms::failing_steps_write_the_error_record()
{
    QFETCH(QString, script);
    QFETCH(QString, message);
    QFETCH(int, line);
    write_all(fx->dir.filePath(QStringLiteral("macros/failing.txt")), script.toUtf8());
    bool ended = false;
    framework::error_handler::set_end_program([&] { ended = true; });
    // run() returns true even though a step fails; the failure shows in the end-program call and
    // in the error record.
    QVERIFY(shell::macro_mode::run(fx->dir.path(), QStringLiteral("failing")));
    QVERIFY(ended);
    QVERIFY(!m_macrotest::last);  // the form is closed after the error as well
    const QString log = read_all(fx->dir.filePath(QStringLiteral("hqdeskerror.txt")));
    QVERIFY2(log.contains(message), qPrintable(log));
    // The line end is part of the search, so an expected 2 can't be met by a 20 in the record.
    QVERIFY2(log.contains(QStringLiteral("Line number of error: %1\r\n").arg(line)), qPrintable(log));
    QVERIFY(log.contains(QLatin1String("Program with error: macros/failing.txt\r\n")));
}

QTEST_MAIN(test_macro_forms)
#include "test_macro_forms.moc"
