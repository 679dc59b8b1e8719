// Every question and notice of the framework and the shell has its own text row in a fresh
// installation: a question with its buttons' texts, a notice without buttons, none showing
// "***" (the delete question and the house form's rights notice once shared one row, so the
// delete question showed the notice's words over two empty buttons).
#include <QtTest>

#include "framework/forms/messages.h"
#include "framework/forms/nelvform.h"
#include "platform/db/cursor.h"
#include "platform/xbase/convert.h"
#include "shell_fixture.h"

class test_form_messages : public QObject {
    Q_OBJECT

private slots:
    void rows_of_the_messages_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("buttons");  // 0 a notice
        // the record button bar, on any form
        QTest::newRow("delete") << "s_room" << "msgbox01" << 2;
        QTest::newRow("record in use") << "s_room" << "msgbox02" << 2;
        QTest::newRow("discard the new record") << "s_room" << "msgbox37" << 2;
        QTest::newRow("close in edit mode") << "s_room" << "msgclose" << 2;
        QTest::newRow("delete refused") << "s_room" << "msgbox24" << 0;
        QTest::newRow("edit refused") << "s_room" << "msgbox25" << 0;
        QTest::newRow("duplicate key") << "s_room" << "msgdupkey" << 0;
        QTest::newRow("not a number") << "s_room" << "msgnumber" << 0;
        // the house form keeps the bar's delete question and has its own notice
        QTest::newRow("house: delete") << "s_firm" << "msgbox01" << 2;
        QTest::newRow("house: not one of yours") << "s_firm" << "msgbox60" << 0;
        // the shell
        QTest::newRow("exit") << "screen" << "msgend1" << 2;
        QTest::newRow("sign off") << "screen" << "msgend2" << 2;
        QTest::newRow("forms being edited") << "screen" << "msgedit" << 2;
        QTest::newRow("tour: no such house") << "m_entrance" << "msgnohouse" << 0;
    }
    void rows_of_the_messages()
    {
        QFETCH(QString, form);
        QFETCH(QString, row);
        QFETCH(int, buttons);
        fixture::desk_installation d;
        nelvform f(form, d.inst);
        f.lorgfirm = false;
        const forms::question q = forms::messages::msgbox_texts(f.nelv1, row);
        QVERIFY2(q.caption != QLatin1String("***"), qPrintable(row));
        QVERIFY(!q.message.isEmpty() && !q.message.contains(QLatin1String("***")));
        if (buttons == 0) {
            QVERIFY2(q.buttons.join(QString()).trimmed().isEmpty(), qPrintable(q.buttons.join(u'|')));
        } else {
            QCOMPARE(q.buttons.size(), buttons);
            for (const QString& b : q.buttons)
                QVERIFY2(!b.trimmed().isEmpty(), qPrintable(q.buttons.join(u'|')));
            QVERIFY(q.buttons[0] != q.buttons[1]);
        }
    }

    // Any seeded row that gives button texts gives all of them.
    void seeded_questions_have_every_button()
    {
        fixture::desk_installation d;
        db::cursor& c = d.table(QStringLiteral("c_label"));
        int questions = 0;
        for (bool on = c.go_top(); on && !c.eof(); on = c.skip(1)) {
            const QString field = xbase::rtrim(c.text(QStringLiteral("field")));
            const QString header = c.text(QStringLiteral("header"));
            if (xbase::rtrim(c.text(QStringLiteral("section"))) != QLatin1String("FC") ||
                !field.startsWith(QLatin1String("msg")) || header.trimmed().isEmpty())
                continue;
            ++questions;
            const bool three = field.startsWith(QLatin1String("msg3box"));
            const QStringList texts = three ? QStringList{header.mid(0, 12), header.mid(12, 12), header.mid(24, 12)}
                                            : QStringList{header.mid(0, 15), header.mid(15, 14)};
            for (const QString& t : texts)
                QVERIFY2(!t.trimmed().isEmpty(), qPrintable(field + QStringLiteral(": ") + header));
        }
        QVERIFY(questions >= 6);
    }
};

QTEST_MAIN(test_form_messages)
#include "test_form_messages.moc"
