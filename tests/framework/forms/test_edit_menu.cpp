// The edit menu of input fields and the record-bar menu of a maintenance form's list, with
// the sample form: what each offers and that choosing acts through the field or the button.
#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QtTest>

#include "framework/forms/edit_menu.h"
#include "framework/forms/shortcut_menu.h"
#include "framework/nelv.h"
#include "sample_form.h"

using forms::shortcut_menu;

namespace {

struct house : fixture::forms_installation {
    house()
    {
        row("s_firm", {{"org", "001"}, {"firm", "001"}, {"descript", "Seaside Hostel"}});
        for (const char* r : {"101", "102"})
            row("t_room", {{"org", "001"}, {"firm", "001"}, {"room", r}, {"descript", QStringLiteral("Room %1").arg(r)}});
        const std::pair<const char*, const char*> rows[] = {{"menu201", "Undo"}, {"menu202", "Redo"}, {"menu204", "-"},
                                                            {"menu205", "Cut"},  {"menu210", "Copy"}, {"menu215", "Paste"},
                                                            {"menu220", "-"},    {"menu223", "Select all"},
                                                            {"menu225", "Delete"}, {"menua00", "Help"}};
        for (const auto& [key, text] : rows)
            label(QStringLiteral("MU"), {}, {}, QString::fromLatin1(key), QString::fromLatin1(text));
    }
};

QString offered(const shortcut_menu& m)
{
    QStringList out;
    for (const shortcut_menu::entry& e : m.entries())
        out << (e.divider ? QStringLiteral("-") : e.enabled ? e.text : u'(' + e.text + u')');
    return out.join(u'|');
}

// Answers the next menus: records what each offered and chooses entry `bar`.
struct answer {
    QStringList seen;
    explicit answer(int bar)
    {
        shortcut_menu::set_responder([this, bar](const shortcut_menu& m) {
            seen << offered(m);
            return shortcut_menu::choice{shortcut_menu::main_name, bar};
        });
    }
    ~answer() { shortcut_menu::set_responder({}); }
};

}  // namespace

class test_edit_menu : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        framework::g() = {};
        framework::g().user.g_user = QStringLiteral("ANNA      ");
    }

    void edit_menu_acts_on_the_field()
    {
        house h;
        fixture::sample_form f;
        f.start();
        f.show();
        f.bar->cmdedit_click();
        f.pages->setCurrentIndex(1);
        f.i_descript->setFocus();
        f.i_descript->selectAll();
        QApplication::clipboard()->clear();
        {
            answer a(205);  // cut (all is selected already: no select all)
            forms::edit_menu::popup015(QStringLiteral(" "), f.i_descript, {});
            QCOMPARE(a.seen.value(0), QStringLiteral("(Undo)|-|Cut|Copy|(Paste)|-|(Select all)|Delete|-|Help"));
        }
        QVERIFY(f.i_descript->text().isEmpty());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Room 101"));
        {
            // the multi-line box offers redo too
            answer a(0);
            forms::edit_menu::popup015(QStringLiteral("E"), f.i_notes, {});
            QVERIFY(a.seen.value(0).startsWith(QStringLiteral("(Undo)|(Redo)|-")));
        }
    }

    void record_bar_menu_offers_the_enabled_buttons()
    {
        house h;
        fixture::sample_form f;
        f.start();
        // no right to delete: the delete button is off, so is its entry
        f.bar->button(QStringLiteral("cmdDelete"))->setEnabled(false);
        const QString add = f.bar->button(QStringLiteral("cmdAdd"))->text();
        const QString edit = f.bar->button(QStringLiteral("cmdEdit"))->text();
        {
            answer a(2);  // the edit button, as its click
            forms::edit_menu::popup016(f, {});
            QVERIFY2(a.seen.value(0).startsWith(add + u'|' + edit + u'|'), qPrintable(a.seen.value(0)));
            QVERIFY(!a.seen.value(0).contains(f.bar->button(QStringLiteral("cmdDelete"))->text()));
            QVERIFY(a.seen.value(0).endsWith(QStringLiteral("-|Help")));
        }
        QVERIFY(f.bar->editmode());
        // in edit mode the bar's captions change, and so do the entries
        {
            answer a(0);
            forms::edit_menu::popup016(f, {});
            QVERIFY(a.seen.value(0).startsWith(f.bar->button(QStringLiteral("cmdAdd"))->text() + u'|'));
        }
        forms::edit_menu::popup016_1(f, 2);  // undo through the edit button
        QVERIFY(!f.bar->editmode());
    }
};

QTEST_MAIN(test_edit_menu)
#include "test_edit_menu.moc"
