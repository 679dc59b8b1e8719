// The problem input: the code and description it hands back, the free description of the
// kind "99", clearing, cancelling and the preview.
#include <QtTest>

#include "forms_fixture.h"
#include "framework/forms/m_input.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelveditbox.h"

namespace {

struct problems : fixture::forms_installation {
    problems()
    {
        code(QStringLiteral("probtype"), QStringLiteral("01"));
        descript(QStringLiteral("probtype"), QStringLiteral("01"), QStringLiteral("Light bulb broken"));
        code(QStringLiteral("probtype"), QStringLiteral("99"));
        descript(QStringLiteral("probtype"), QStringLiteral("99"), QStringLiteral("Other problem"));
    }
};

}  // namespace

class test_problem_input : public QObject {
    Q_OBJECT

private slots:
    void init() { framework::g() = {}; }

    void results()
    {
        problems fx;
        {
            // A new problem of the kind "99" with a typed description.
            m_input d(QString(), false);
            d.start();
            QVERIFY(!d.i_input->isVisibleTo(&d));
            d.choose(QStringLiteral("99"));
            QVERIFY(d.i_input->isVisibleTo(&d));
            d.i_input->set_value(xbase::value(QStringLiteral("Window stuck   ")));
            d.ok();
            QCOMPARE(d.result(), QVariant(QStringLiteral("99Window stuck")));
            QCOMPARE(d.w_probtype, QStringLiteral("99"));
        }
        {
            // Another kind: its own description, whatever text came in.
            m_input d(QStringLiteral("01my own words"), false);
            d.start();
            QCOMPARE(d.i_probtype->currentText().trimmed(), QStringLiteral("01"));
            QVERIFY(!d.i_input->isVisibleTo(&d));
            d.ok();
            QCOMPARE(d.result(), QVariant(QStringLiteral("01Light bulb broken")));
        }
        {
            // A "99" problem shows its description, open for editing.
            m_input d(QStringLiteral("99Window stuck"), false);
            d.start();
            QVERIFY(d.i_input->isVisibleTo(&d));
            QCOMPARE(d.i_input->value().text(), QStringLiteral("Window stuck"));
            // Clear, then OK: an empty text, which is no cancel.
            d.cmdclear->click();
            QVERIFY(!d.i_input->isVisibleTo(&d));
            d.cmdok->click();
            QCOMPARE(d.result(), QVariant(QString()));
            QVERIFY(d.result().typeId() == QMetaType::QString);
        }
        {
            m_input d(QStringLiteral("01"), false);
            d.start();
            d.cmdcancel->click();
            QCOMPARE(d.result(), QVariant(false));
        }
    }

    void preview_offers_only_ok()
    {
        problems fx;
        m_input d(QStringLiteral("99Window stuck"), true);
        d.start();
        QVERIFY(!d.i_probtype->isEnabled());
        QVERIFY(d.i_input->isReadOnly());
        QVERIFY(!d.cmdclear->isVisibleTo(&d) && !d.cmdclear->isEnabled());
        QVERIFY(!d.cmdcancel->isVisibleTo(&d) && !d.cmdcancel->isEnabled());
        QVERIFY(d.cmdok->isVisibleTo(&d));
        d.cmdok->click();
        QCOMPARE(d.result(), QVariant(true));
    }
};

QTEST_MAIN(test_problem_input)
#include "test_problem_input.moc"
