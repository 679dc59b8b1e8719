// Object references: exposed objects named by a registry or held by variables, their
// whitelisted properties and methods, and the handle's lifetime.
#include <QtTest>

#include "platform/expr/expr.h"
#include "platform/expr/object_registry.h"

using xbase::value;

namespace {

// Raises the caller's counter on construction and lowers it on destruction, so a test can see when
// the last owner lets go. The counter must outlive every handle to the object.
struct counter_object : expr::exposed_object {
    int* alive;
    explicit counter_object(int* a) : expr::exposed_object(QStringLiteral("f_count")), alive(a) { ++*alive; }
    ~counter_object() override { --*alive; }
};

// A small form-like object: a control value that may be set, a read-only caption, a method
// and a page object reached through a property.
std::shared_ptr<expr::exposed_object> sample(value* code, int* calls, int* alive = nullptr)
{
    // The local pointer ends with this function; from then on the handle stored under `page1` is
    // what keeps the page alive.
    auto page = std::make_shared<expr::exposed_object>(QStringLiteral("page1"));
    page->property_value(QStringLiteral("caption"), value(QStringLiteral("Stay")));
    // The counting object is built only when a counter is passed. The two differ in class name,
    // which shows up in error texts, so the rows that expect S_TEST need the plain one.
    std::shared_ptr<expr::exposed_object> o = alive ? std::make_shared<counter_object>(alive)
                                                    : std::make_shared<expr::exposed_object>(QStringLiteral("s_test"));
    // Both lambdas reach through the caller's pointer: a script's assignment lands in the test's
    // own variable, which must stay alive as long as the members are used.
    o->property(QStringLiteral("i_code.value"), [code] { return *code; }, [code](const value& v) { *code = v; });
    o->property_value(QStringLiteral("caption"), value(QStringLiteral("Test form")));
    o->property_value(QStringLiteral("page1"), expr::handle_of(page));
    o->add_method(QStringLiteral("add"), [calls](std::span<const value> a) {
        // Counted before the arguments are read, so a call whose argument fails to convert still
        // counts.
        ++*calls;
        xbase::decimal sum;
        for (const value& v : a)
            sum += v.number();
        return value(sum);
    });
    return o;
}

// Compiles and runs in one go, folding a runtime_error from either step into "!message@position"
// so that a row can compare results and errors alike. Other exceptions pass through.
QString run_script(const QString& text, expr::context& ctx)
{
    try {
        const value v = expr::program::compile_script(text).run(ctx);
        return v.is_text() ? v.text() : xbase::to_text(v, ctx.settings());
    } catch (const expr::runtime_error& e) {
        return QStringLiteral("!%1@%2").arg(e.message()).arg(e.position());
    }
}

}  // namespace

class test_objects : public QObject {
    Q_OBJECT

private slots:
    void registry_and_handles_data();
    void registry_and_handles();
    void handle_lives_while_held();
    void variable_that_holds_no_object_keeps_fields();
};

void test_objects::registry_and_handles_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("result");
    // Each row is a whole script, its statements parted by \n.
    QTest::newRow("set and read a control") << "thisform.i_code.value = 'A1'\nRETURN thisform.i_code.value" << "A1";
    QTest::newRow("method with arguments") << "RETURN STR(thisform.add(2, 3, 4), 2)" << " 9";
    QTest::newRow("handle in a variable") << "o = thisform\no.i_code.value = 'B'\nRETURN o.i_code.value + VARTYPE(o)" << "BO";
    QTest::newRow("handle in a LOCAL") << "LOCAL o\no = thisform\nRETURN STR(o.add(1), 1)" << "1";
    QTest::newRow("object behind a property") << "RETURN thisform.page1.caption" << "Stay";
    QTest::newRow("object behind a property, held") << "p = thisform.page1\nRETURN p.caption" << "Stay";
    QTest::newRow("names are case-insensitive") << "RETURN ThisForm.CAPTION" << "Test form";
    QTest::newRow("read-only property") << "thisform.caption = 'x'" << "!'CAPTION' of S_TEST is read-only@0";
    // Everything after the object's name is looked up as one member, hence the dotted name in the
    // message. The position is that of the name, just past the seven characters of "RETURN ".
    QTest::newRow("unknown property") << "RETURN thisform.i_nosuch.value" << "!'I_NOSUCH.VALUE' is not a member of S_TEST@7";
    // Positions count from the start of the script, not of the line: the first statement takes 12
    // characters and the newline one, so `o` stands at 13.
    QTest::newRow("unknown method") << "o = thisform\no.format()" << "!'FORMAT' is not a member of S_TEST@13";
    QTest::newRow("unknown object") << "RETURN nosuch.caption" << "!Name 'NOSUCH.CAPTION' is not found@7";
    QTest::newRow("a text is no object") << "o = 'thisform'\nRETURN o.caption" << "!Name 'O.CAPTION' is not found@22";
    // A bare "!" accepts any error, leaving its text and position open.
    QTest::newRow("no arithmetic on handles") << "o = thisform\nRETURN o + 1" << "!";
}

void test_objects::registry_and_handles()
{
    QFETCH(QString, script);
    QFETCH(QString, result);
    // Built anew for each row, so a value set by one script can't reach the next.
    value code(QStringLiteral(""));
    int calls = 0;
    expr::context ctx;
    expr::object_registry objects;
    objects.add(QStringLiteral("thisform"), sample(&code, &calls));
    objects.install(ctx);
    const QString got = run_script(script, ctx);
    if (result == u"!")
        QVERIFY2(got.startsWith(u'!'), qPrintable(got));
    else
        QCOMPARE(got, result);
}

void test_objects::handle_lives_while_held()
{
    value code;
    int calls = 0, alive = 0;
    expr::context ctx;
    expr::object_registry objects;
    objects.add(QStringLiteral("f"), sample(&code, &calls, &alive));
    objects.install(ctx);
    QCOMPARE(alive, 1);
    // a run's variable lets go at the end of the run, a context variable when overwritten
    QCOMPARE(run_script(QStringLiteral("o = f\nPUBLIC keep\nkeep = f\nRETURN STR(o.add(5), 1)"), ctx), QStringLiteral("5"));
    // Removal works without a second install: the next script no longer finds `f`, though `keep`
    // still reaches the same object.
    objects.remove(QStringLiteral("f"));
    QCOMPARE(alive, 1);  // the context variable still holds it
    QCOMPARE(run_script(QStringLiteral("RETURN f.caption"), ctx), QStringLiteral("!Name 'F.CAPTION' is not found@7"));
    QCOMPARE(run_script(QStringLiteral("RETURN STR(keep.add(1, 1), 1)"), ctx), QStringLiteral("2"));
    // Overwriting `keep` drops the last handle, which destroys the object and brings the counter
    // to 0.
    QCOMPARE(run_script(QStringLiteral("keep = .NULL.\nRETURN 'x'"), ctx), QStringLiteral("x"));
    QCOMPARE(alive, 0);
    // One call from add(5) and one from add(1, 1); the failed read of `f.caption` adds none.
    QCOMPARE(calls, 2);
}

void test_objects::variable_that_holds_no_object_keeps_fields()
{
    // `guest.name` is the resolver's field while the variable `guest` holds a text; once it
    // holds an object, the name is the object's member
    expr::context ctx;
    // Answers for exactly these two parts and returns null for other names, leaving them
    // unresolved here.
    ctx.add_resolver([](const expr::name_ref& n) -> expr::binding_ptr {
        if (n.parts == QStringList{"guest", "caption"})
            return expr::make_binding([] { return value(QStringLiteral("field")); });
        return nullptr;
    });
    ctx.set_variable(QStringLiteral("guest"), value(QStringLiteral("a text")));
    // Compiled once and run twice: the same program must give the field first and the member
    // later, so what the name means has to be settled at each run, not at compile time.
    const expr::program p = expr::program::compile_expression(u"guest.caption");
    QCOMPARE(p.run(ctx).text(), QStringLiteral("field"));
    value code;
    int calls = 0;
    ctx.set_variable(QStringLiteral("guest"), expr::handle_of(sample(&code, &calls)));
    QCOMPARE(p.run(ctx).text(), QStringLiteral("Test form"));
}

QTEST_APPLESS_MAIN(test_objects)
#include "test_objects.moc"
