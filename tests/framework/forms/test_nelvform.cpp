// The base form: caption and house suffix, size from the text table and zoom, cascade,
// the refresh of grids on pages that are not shown, a hidden form's page turn.
#include <QtTest>

#include <functional>

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include "forms_fixture.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/nelvtextbox.h"

namespace {

// A grid of the form that counts its refreshes.
class counted_grid : public QWidget, public form_grid {
public:
    explicit counted_grid(QWidget* parent) : QWidget(parent) {}
    void release_source() override {}
    void restore_source() override {}
    void refresh_grid() override { ++refreshes; }
    int refreshes = 0;
};

}  // namespace

class test_nelvform : public QObject {
    Q_OBJECT

private slots:
    void init() { framework::g() = {}; }

    void caption_and_house_suffix_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("label_row");
        QTest::addColumn<bool>("house_table");
        QTest::addColumn<bool>("firm_control");
        QTest::addColumn<QString>("caption");
        QTest::newRow("house form") << "s_room" << true << true << false << "Rooms @Seaside Hostel";
        QTest::newRow("m_ form") << "m_firm" << true << true << false << "Rooms";
        QTest::newRow("i_firm control") << "s_room" << true << true << true << "Rooms";
        QTest::newRow("no house table") << "s_room" << true << false << false << "Rooms";
        QTest::newRow("missing row") << "s_room" << false << true << false << "*** s_room";
    }
    void caption_and_house_suffix()
    {
        QFETCH(QString, form);
        QFETCH(bool, label_row);
        QFETCH(bool, house_table);
        QFETCH(bool, firm_control);
        QFETCH(QString, caption);
        fixture::forms_installation fx;
        fx.row("s_firm", {{"org", "001"}, {"firm", "001"}, {"descript", "Seaside Hostel"}});
        if (label_row)
            fx.label("FC", "", form, "", "Rooms   ");
        nelvform f(form);
        f.open_table("t_room");
        if (house_table)
            f.open_table("s_firm");
        if (firm_control)
            new fixture::plain_box("i_firm", &f);
        f.start();
        QCOMPARE(f.caption(), caption);
        QCOMPARE(f.corg, QStringLiteral("001"));
    }

    void size_from_text_row_and_zoom_data()
    {
        QTest::addColumn<bool>("label_row");
        QTest::addColumn<int>("row_width");
        QTest::addColumn<QString>("zoom");
        QTest::addColumn<QSize>("size");
        QTest::newRow("zoom with row") << true << 0 << "1.25" << QSize(500, 375);
        QTest::newRow("zoom without row") << false << 0 << "1.25" << QSize(400, 300);
        QTest::newRow("row width") << true << 640 << "1" << QSize(640, 300);
    }
    void size_from_text_row_and_zoom()
    {
        QFETCH(bool, label_row);
        QFETCH(int, row_width);
        QFETCH(QString, zoom);
        QFETCH(QSize, size);
        fixture::forms_installation fx;
        if (label_row)
            fx.label("FC", "", "s_room", "", "Rooms", {{"widthform", row_width}});
        framework::g().inst.g_zoom = xbase::val(zoom);
        nelvform f("s_room");
        f.set_designed_size(400, 300);
        f.start();
        QCOMPARE(f.size(), size);
    }

    // A dialog in its opener's data session sees the opener's cursors and pending rows,
    // works on the opener's house without moving its house row, and goes with the opener
    // while the session is still there.
    void dialog_in_the_openers_session()
    {
        fixture::forms_installation fx;
        fx.row("s_firm", {{"org", "001"}, {"firm", "001"}, {"descript", "Seaside Hostel"}});
        fx.row("s_firm", {{"org", "001"}, {"firm", "002"}, {"descript", "Harbour Hotel"}});
        framework::g().user.g_userorg = QStringLiteral("001");
        framework::g().user.g_userfirm = QStringLiteral("001");
        auto opener = std::make_unique<nelvform>(QStringLiteral("s_room"));
        db::cursor& firm = opener->open_table("s_firm", {}, QStringLiteral("lkey"));
        opener->start();
        opener->corg = QStringLiteral("001");
        opener->cfirm = QStringLiteral("002");
        opener->position_house_row();
        firm.replace(QStringLiteral("descript"), xbase::value(QStringLiteral("Pending")));
        QPointer<nelvform> dialog = new nelvform(QStringLiteral("m_room"), *opener);
        bool session_alive_at_its_end = false;
        db::session* shared = &opener->session();
        QObject::connect(dialog.data(), &QObject::destroyed,
                         [&] { session_alive_at_its_end = shared->find(QStringLiteral("s_firm")) != nullptr; });
        dialog->start();
        QCOMPARE(&dialog->session(), &opener->session());
        QCOMPARE(dialog->opener(), opener.get());
        QCOMPARE(dialog->cfirm, QStringLiteral("002"));
        QCOMPARE(firm.text(QStringLiteral("firm")), QStringLiteral("002"));
        QCOMPARE(dialog->cursor(QStringLiteral("s_firm"))->text(QStringLiteral("descript")).trimmed(), QStringLiteral("Pending"));
        opener.reset();
        QVERIFY(!dialog);
        QVERIFY(session_alive_at_its_end);
    }


    // A shown form destroyed with the focus in a field: the field's leaving runs none of the
    // form's handlers (they would read members destroyed already).
    void destroyed_with_the_focus_in_a_field()
    {
        fixture::forms_installation fx;
        int handled = 0;
        {
            nelvform f(QStringLiteral("s_room"));
            f.start();
            auto* box = new nelvtextbox(QStringLiteral("i_box"), &f);
            auto* other = new nelvtextbox(QStringLiteral("i_other"), &f);
            QObject::connect(box, &QLineEdit::editingFinished, &f, [&] { ++handled; });
            f.show();
            f.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&f));
            box->setFocus();
            QVERIFY(box->hasFocus());
            QTest::keyClicks(box, QStringLiteral("12"));
            other->setFocus();
            QCOMPARE(handled, 1);   // a leaving while the form lives is handled
            box->setFocus();
            QTest::keyClicks(box, QStringLiteral("3"));
        }
        QCOMPARE(handled, 1);
    }
    // refresh_form leaves a grid whose page is not the current one; the grid is refreshed
    // once when its page comes, by the page frame or by a tab change of a hidden form, and
    // a house being shown refreshes every grid.
    void grid_on_another_page_waits_for_it()
    {
        fixture::forms_installation fx;
        nelvform f(QStringLiteral("s_room"));
        auto* frame = new nelvpageframe(&f);
        for (int i = 0; i < 3; ++i)
            frame->add_page();
        auto* loose = new counted_grid(&f);
        auto* second = new counted_grid(frame->QTabWidget::widget(1));
        auto* third = new counted_grid(new QWidget(frame->QTabWidget::widget(2)));
        f.start();
        for (counted_grid* g : {loose, second, third})
            f.attach_grid(g);
        const auto counts = [&] { return QList<int>{loose->refreshes, second->refreshes, third->refreshes}; };

        f.refresh_form();
        f.refresh_form();
        QCOMPARE(counts(), (QList<int>{2, 0, 0}));
        f.set_active_page(2);  // the tab change of a hidden form: the waiting grid alone
        QCOMPARE(counts(), (QList<int>{2, 1, 0}));
        frame->set_active_page(3);  // the whole activation: the waiting grid once, page 2's waits
        QCOMPARE(counts(), (QList<int>{3, 1, 1}));
        f.set_active_page(2);
        QCOMPARE(counts(), (QList<int>{3, 2, 1}));
        f.set_active_page(3);  // nothing waits on page 3: refreshed at the last refresh
        QCOMPARE(counts(), (QList<int>{3, 2, 1}));
        f.refresh_form();
        QCOMPARE(counts(), (QList<int>{4, 2, 2}));
        f.show_house_change([&] { f.refresh_form(); });
        QCOMPARE(counts(), (QList<int>{5, 3, 3}));
        f.detach_grid(second);
        f.refresh_form();
        f.set_active_page(2);
        QCOMPARE(counts(), (QList<int>{6, 3, 4}));
    }

    // A page turn on a form nobody sees leaves every widget of the frame as the tab widget's
    // own change leaves it (the page current and shown to its parent, the others hidden,
    // each drawing again, the drawing held by the form kept), the tab's signal once with the
    // page made in it; the form shown shows that page.
    void hidden_turn_leaves_the_pages_as_the_tab_change()
    {
        fixture::forms_installation fx;
        struct hidden_form {
            nelvform f{QStringLiteral("s_room")};
            nelvpageframe* frame = new nelvpageframe(&f);
            QList<int> changes;
            hidden_form()
            {
                for (int i = 0; i < 4; ++i)
                    new QLineEdit(frame->add_page());
                frame->set_page_maker(3, [](QWidget* page) { new QLineEdit(new QWidget(page)); });
                QObject::connect(frame, &QTabWidget::currentChanged, &f, [this](int i) { changes << i; });
                f.start();
            }
            QStringList states() const
            {
                QStringList out{QString::number(frame->currentIndex()), QString::number(frame->indexOf(frame->currentWidget()))};
                for (const QWidget* w : frame->findChildren<QWidget*>())
                    out << QStringLiteral("%1 hidden %2 drawing %3 visible %4")
                               .arg(QString::fromLatin1(w->metaObject()->className()))
                               .arg(w->isHidden())
                               .arg(w->updatesEnabled())
                               .arg(w->isVisible());
                return out;
            }
        };
        hidden_form ours, plain;
        const auto same = [&](const char* step) {
            QVERIFY2(ours.states() == plain.states(), step);
            QVERIFY2(ours.changes == plain.changes, step);
        };
        const std::pair<const char*, std::function<void(hidden_form&)>> turns[] = {
            {"activated", [](hidden_form& h) { h.frame->set_active_page(3); }},
            {"turned to", [](hidden_form& h) { h.frame->turn_to_page(2); }},
            {"the form's", [](hidden_form& h) { h.f.set_active_page(4); }},
            {"the same page", [](hidden_form& h) { h.f.set_active_page(4); }},
            {"under the form's hold", [](hidden_form& h) {
                 h.f.setUpdatesEnabled(false);
                 h.frame->turn_to_page(1);
             }},
            {"the hold let go", [](hidden_form& h) {
                 h.f.setUpdatesEnabled(true);
                 h.frame->turn_to_page(3);
             }},
        };
        const int plain_page[] = {3, 2, 4, 4, 1, 3};
        for (std::size_t i = 0; i < std::size(turns); ++i) {
            turns[i].second(ours);
            if (i == 4)
                plain.f.setUpdatesEnabled(false);
            if (i == 5)
                plain.f.setUpdatesEnabled(true);
            plain.frame->QTabWidget::setCurrentIndex(plain_page[i] - 1);
            same(turns[i].first);
        }
        QCOMPARE(ours.changes, (QList<int>{2, 1, 3, 0, 2}));
        QCOMPARE(ours.frame->QTabWidget::widget(2)->findChildren<QLineEdit*>().size(), 2);  // made in its turn
        ours.f.show();
        plain.f.show();
        same("shown");
        QVERIFY(ours.frame->QTabWidget::widget(2)->isVisible());
        QVERIFY(!ours.frame->QTabWidget::widget(1)->isVisible());
    }

    void cascade_restarts_after_its_steps()
    {
        fixture::forms_installation fx;
        framework::g().inst.g_cas2 = 20;
        framework::g().inst.g_cas3 = 5;
        QList<int> lefts;
        std::vector<std::unique_ptr<nelvform>> forms;
        for (int i = 0; i < 6; ++i) {
            forms.push_back(std::make_unique<nelvform>(QStringLiteral("s_room")));
            forms.back()->set_designed_size(100, 100);
            forms.back()->start();
            lefts << forms.back()->x();
        }
        QCOMPARE(lefts, (QList<int>{0, 20, 40, 60, 80, 0}));
    }

    // A centred form opens at its designed size in the middle of the main window each
    // time, whatever other forms stand there; others take the area's own places.
    void centred_form_opens_in_the_middle()
    {
        fixture::forms_installation fx;
        fx.label("FC", "", "a_plan", "", "Plan", {{"widthform", 600}, {"height", 400}});
        QMdiArea area;
        area.resize(1400, 900);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        auto other = std::make_unique<nelvform>(QStringLiteral("s_room"));
        other->set_designed_size(300, 200);
        other->start();
        other->show_form(&area);
        QList<QRect> frames;
        for (int i = 0; i < 2; ++i) {
            auto plan = std::make_unique<nelvform>(QStringLiteral("a_plan"));
            (new QVBoxLayout(plan.get()))->addWidget(new QLabel(QStringLiteral("days"), plan.get()));
            plan->set_designed_size(200, 100);
            plan->centred = true;
            plan->start();
            plan->show_form(&area);
            auto* sub = qobject_cast<QMdiSubWindow*>(plan->parentWidget());
            QVERIFY(sub);
            frames << sub->geometry();
            QCOMPARE(plan->size(), QSize(600, 400));
            sub->close();
        }
        QCOMPARE(frames[0], frames[1]);
        const QPoint off = frames[0].center() - area.viewport()->rect().center();
        QVERIFY2(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1, qPrintable(QStringLiteral("%1 %2").arg(off.x()).arg(off.y())));
    }
};

QTEST_MAIN(test_nelvform)
#include "test_nelvform.moc"
