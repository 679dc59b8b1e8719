// The cash-program takeover's form: reached by name for administrators only, its value sets,
// its question (No changes nothing), and a run from its button to the end message.
// "test_w_hqnelv show w_hqnelv2" opens a form on a fresh house and waits (for a look at it).
#include <QApplication>
#include <QLineEdit>
#include <QtTest>

#include "cash_house.h"
#include "fixtures/test_store.h"
#include "framework/error_handler.h"
#include "framework/forms/data_environment.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/house_code_picker.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/form_control.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/text_window.h"
#include "takeover/takeover_forms.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/db/table_hold.h"
#include "takeover/w_hqnelv.h"

using namespace cash_fixture;

namespace {

// The form's house with its files, the form's installation, and the answers given.
struct form_house {
    cash_house c;
    QStringList told;
    int answer = 1;
    form_house()
    {
        framework::g().user.g_seclevel = s("30");
        framework::g().run.g_appdirectory = c.program.path();
        nelvform::set_installation(c.h.installation());
        forms::messages::set_responder([this](const forms::question& q) {
            told << q.message;
            return q.buttons.isEmpty() ? 1 : answer;
        });
        c.empty_files();
    }
    ~form_house()
    {
        forms::messages::set_responder({});
        nelvform::set_installation({});
        for (QWidget* w : QApplication::topLevelWidgets())
            w->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString input(QWidget* f, const char* name) { return f->findChild<QLineEdit*>(s(name))->text().trimmed(); }
};

}  // namespace

class test_w_hqnelv : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { takeover::register_cash_forms(); }

    void reached_by_name_at_level_30_in_three_value_sets()
    {
        form_house m;
        framework::g().user.g_seclevel = s("20");
        QVERIFY(!forms::form_registry::make(s("w_hqnelv"), {}));
        QVERIFY(m.told.last().contains(s("Sicherheitsstufe 30")));
        framework::g().user.g_seclevel = s("30");
        const struct {
            const char* form;
            const char* caption;
            const char* bank;
            const char* card1;
            bool suppliers;
        } sets[] = {{"w_hqnelv2", "Konvertierung Vuv Kestrun", "1100", "1723", false},
                    {"w_hqnelv3", "Konvertierung Vuv Brimsand", "1200", "1100", false},
                    {"w_hqnelv", nullptr, "1600.000", "", true}};
        for (const auto& v : sets) {
            std::unique_ptr<nelvform> f(forms::form_registry::make(s(v.form), {}));
            QVERIFY(f);
            auto* form = qobject_cast<takeover::w_hqnelv*>(f.get());
            QVERIFY(form);
            if (v.caption)
                QCOMPARE(f->windowTitle(), s(v.caption));
            QCOMPARE(m.input(f.get(), "i_bank"), s(v.bank));
            QCOMPARE(m.input(f.get(), "i_karte1"), s(v.card1));
            QCOMPARE(form->Check1->isChecked(), v.suppliers);
            QCOMPARE(form->inputs().departure, now.date().addDays(1));
            QVERIFY(!form->i_org->isEnabled() && !form->i_firm->isEnabled());
            QCOMPARE(form->cmdRefresh->text(), s("Konvertieren"));
        }
    }

    void no_at_the_question_changes_nothing()
    {
        form_house m;
        m.c.h.journal_head(house_fixture::ident(s("OLD")), 1);
        m.answer = 2;
        std::unique_ptr<nelvform> f(forms::form_registry::make(s("w_hqnelv2"), {}));
        auto* form = qobject_cast<takeover::w_hqnelv*>(f.get());
        QTest::mouseClick(form->cmdRefresh, Qt::LeftButton);
        // the question names what goes
        QVERIFY(m.told.last().startsWith(s("Wollen Sie die ausgewählten Daten überschreiben?")));
        QVERIFY(m.told.last().contains(s("Journal aller Häuser")));
        QCOMPARE(m.c.rows("SELECT count(*) FROM s_jhead"), s("1"));
        QVERIFY(QFile::exists(m.c.program.path() + s("/errors.txt")));
    }

    void a_run_from_the_button()
    {
        form_house m;
        m.c.file("exgeld.txt", "01000030000 \r\n");
        std::unique_ptr<nelvform> f(forms::form_registry::make(s("w_hqnelv2"), {}));
        auto* form = qobject_cast<takeover::w_hqnelv*>(f.get());
        for (const char* card : {"i_karte1", "i_karte2", "i_karte3", "i_karte4"}) {
            // what the user types counts
            QVERIFY(forms::input(*form->findChild<nelvtextbox*>(s(card)), xbase::value(QString())));
        }
        QVERIFY(form->inputs().karte[0].isEmpty());
        QVERIFY(form->convert());
        QCOMPARE(m.told.last(), s("Die gewünschten Daten wurden konvertiert."));
        QCOMPARE(m.c.rows("SELECT transact, amount FROM s_jhead ORDER BY journalpno"), s("20:300 35:0"));
        // the end opens errors.txt under its own caption, with its close button's text
        const auto shown = [] {
            QStringList titles;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* t = qobject_cast<text_window*>(w); t && t->isVisible())
                    titles << t->windowTitle() + u'|' + t->cmdclose->text();
            return titles;
        };
        QCOMPARE(shown(), QStringList{s("errors.txt|&Close")});
        // a run that fails on its way: the missing file is told, then the end
        f.reset(forms::form_registry::make(s("w_hqnelv2"), {}));
        form = qobject_cast<takeover::w_hqnelv*>(f.get());
        QFile::remove(m.c.folder + s("/exgeld.txt"));
        QVERIFY(!form->convert());
        QVERIFY(m.told[m.told.size() - 2].startsWith(s("Datei Geldzählung ")));
        QCOMPARE(m.told.last(), s("Es sind Fehler aufgetreten."));
        // the next press runs again from the start, on the journal tables the form still holds
        m.c.file("exgeld.txt", "02000010000 \r\n");
        for (const char* card : {"i_karte1", "i_karte2", "i_karte3", "i_karte4"})
            QVERIFY(forms::input(*form->findChild<nelvtextbox*>(s(card)), xbase::value(QString())));
        QVERIFY(form->convert());
        QCOMPARE(m.c.rows("SELECT jposno, transact, amount FROM s_jhead ORDER BY journalpno"), s("002:20:100 015:35:0"));
    }

    // A table the form cannot open (another desk holds it to itself, or it is gone): the box of
    // the data environment with the number the program-wide handler gives and the store's
    // message, the program's action ended without a record in the error log, and no form;
    // once the table is free the form opens. The layer's error 1967 is passed over.
    void a_table_it_cannot_open()
    {
        form_house m;
        QStringList boxes;
        forms::messages::set_responder([&](const forms::question& q) {
            boxes << q.caption + u'|' + q.message;
            return 1;
        });
        int ended = 0;
        framework::error_handler::set_end_program([&] { ++ended; });
        const auto reset = qScopeGuard([] { framework::error_handler::set_end_program({}); });
        const auto told = [](const db::error& e) {
            return s("Nelv - Data Environment|") + forms::data_environment_text(framework::error_from(e, {}).number, e.message());
        };
        {
            db::session desk(m.c.h.installation());
            db::table_hold held(desk, s("s_reser"), db::table_hold::kind::exclusive);
            QVERIFY(!forms::form_registry::make(s("w_hqnelv2"), {}));
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes[0].startsWith(s("Nelv - Data Environment| 10")) && boxes[0].contains(s("s_reser")), qPrintable(boxes[0]));
            QCOMPARE(ended, 1);
        }
        std::unique_ptr<nelvform> f(forms::form_registry::make(s("w_hqnelv2"), {}));
        QVERIFY(f && f->findChild<QLineEdit*>(s("i_bank")));
        f.reset();
        m.c.h.raw_sql(s("hqvar"), s("DROP TABLE s_suppli"));
        boxes.clear();
        QVERIFY(!forms::form_registry::make(s("w_hqnelv"), {}));
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].startsWith(s("Nelv - Data Environment|")) && boxes[0].contains(s("s_suppli")), qPrintable(boxes[0]));
        // on the files a table gone marks its database damaged, which the form's session
        // refuses before the form opens a table: told the same way, and the program goes on
        QCOMPARE(ended, test_store::on_server() ? 2 : 1);
        ended = 2;
        QVERIFY(!QFile::exists(framework::interactive_log_file()));

        // the handler itself: the number it passes over, and the text of any other
        boxes.clear();
        const db::error passed(db::errc::engine, s("s_zip"), {}, s("passed over"), forms::passed_over_error);
        forms::data_environment_error(passed, s("w_hqnelv"));
        QVERIFY(boxes.isEmpty());
        const db::error other(db::errc::engine, s("s_zip"), {}, s("cannot open"), 26);
        QVERIFY_THROWS_EXCEPTION(forms::action_ended, forms::data_environment_error(other, s("w_hqnelv")));
        QCOMPARE(boxes, QStringList{told(other)});
        QVERIFY(boxes[0].startsWith(s("Nelv - Data Environment|   26 ")));
        QCOMPARE(ended, 3);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "show") {
        takeover::register_cash_forms();
        form_house m;
        forms::messages::set_responder({});
        nelvform* f = forms::form_registry::make(QString::fromLocal8Bit(argv[2]), {});
        if (!f)
            return 1;
        f->show_form(nullptr);
        return app.exec();
    }
    test_w_hqnelv t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_w_hqnelv.moc"
