// Shows the house form (or the house picker) in a main window as the program would, with
// the seed texts and two demonstration houses, for a look at it: `houses_show [page]` opens
// the form on that page in edit mode (1 = the list), `houses_show picker` the picker,
// `houses_show rules [page]` the field-rule editor over the seed rules, `houses_show editor
// <form> [page]` any configuration editor (c_genera, c_label, c_user, ...) on that page.
// Quits by itself after a moment. Not a test.
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMdiArea>
#include <QTimer>

#include "../framework/config_fixture.h"
#include "config/c_check.h"
#include "config/c_code.h"
#include "config/c_genera.h"
#include "config/c_label.h"
#include "config/c_number.h"
#include "config/c_pool.h"
#include "config/c_printer.h"
#include "config/c_user.h"
#include "config/m_firm.h"
#include "config/s_firm.h"
#include "framework/forms/nelvbtns.h"

// The first argument chooses the branch and later ones refine it. Text other than "rules",
// "editor" or "picker" lands in the last branch, where it is read as the page number: no argument
// means page 2 in edit mode, while a word that is no number gives 0 and the form simply opens. The
// setup up to the MDI area serves all branches and has to run before one of them creates a form.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("2");
    // The whole global state is replaced here, so the user fields are set after it; set earlier
    // they would be lost. The user name is blank-padded to ten characters.
    framework::g() = {};
    framework::g().user.g_user = QStringLiteral("SUPER     ");
    framework::g().user.g_seclevel = QStringLiteral("90");
    auto schema = fixture::config_schema();
    QFile art(QStringLiteral(HQ_SCHEMA_DIR "/hqvar/s_article.tbl"));
    art.open(QIODevice::ReadOnly);
    // The table definition is added before the installation is built on this schema, because
    // s_article rows are stored further down.
    schema->add(db::table_def::parse(QString::fromUtf8(art.readAll()), QStringLiteral("hqvar")));
    fixture::installation h({}, schema);
    nelvform::set_installation(h.inst);
    for (const char* table : {"c_label", "c_code", "c_code_d", "c_check", "c_check_d", "c_genera"}) {
        const QString dir = QStringLiteral(HQ_SEED_DIR "/hqfix/") + QLatin1String(table);
        if (QFileInfo::exists(dir + QStringLiteral(".tsv")))
            h.inst->seed(QLatin1String(table), dir + QStringLiteral(".tsv"), true);
        for (const QFileInfo& f : QDir(dir).entryInfoList({QStringLiteral("*.tsv")}))
            h.inst->seed(QLatin1String(table), f.filePath(), true);
    }
    // The codes in article and ltax name the two s_article rows inserted below; a code changed
    // here has to change there too.
    h.row("s_firm", {{"org", "001"}, {"firm", "001"}, {"descript", "Seaside Hostel"}, {"orgc", "001"}, {"firmc", "001"},
                     {"housetype", "HOSTEL"}, {"term_st", "Y"}, {"addr1", "Seaside Hostel"}, {"addr3", "1 Marine Parade"},
                     {"addr4", "Brighton BN2 1TL"}, {"phone", "01273 555 010"}, {"email", "stay@seaside-hostel.example"},
                     {"article", "STAY"}, {"ltax", "CITYTAX"}, {"showf_rt", xbase::decimal(60)}, {"showf_r", xbase::decimal(30)},
                     {"showf_b", xbase::decimal(60)}, {"childc1", "Under 6"}, {"childc2", "6 to 12"}, {"nelvpos_st", "0"},
                     {"checkinh", xbase::decimal(15)}, {"checkouth", xbase::decimal(10)}, {"termd", "14"},
                     {"termpinad1", xbase::decimal(30)}, {"tpinad1d", xbase::decimal(14)}, {"confd", xbase::decimal(3)}});
    // Same org as the first house with another firm, so the pair 001/002 is a key of its own. Only
    // a few fields are filled.
    h.row("s_firm", {{"org", "001"}, {"firm", "002"}, {"descript", "Harbour Hostel"}, {"orgc", "001"}, {"firmc", "002"},
                     {"housetype", "HOTEL"}, {"addr1", "Harbour Hostel"}, {"addr3", "12 Quay Street"}, {"addr4", "Portsmouth"}});
    h.row("s_article", {{"org", "001"}, {"firm", "001"}, {"article", "STAY"}, {"artd1", "Overnight stay"}});
    h.row("s_article", {{"org", "001"}, {"firm", "001"}, {"article", "CITYTAX"}, {"artd1", "City tax per night"}});

    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.resize(1000, 700);
    main.show();
    nelvform::set_mdi_area(area);
    if (mode == QLatin1String("rules")) {
        h.rule("", "s_guest", "name", {{"nulla", "N"}, {"errorp", "2"}});
        h.row("c_check_d", {{"form", "s_guest"}, {"field", "name"}, {"language", "E "}, {"errorm", "Please enter the guest's name."}});
        h.row("c_check_d", {{"form", "s_guest"}, {"field", "name"}, {"language", "D "}, {"errorm", "Bitte den Namen des Gastes eingeben."}});
        h.rule("", "s_reser", "nights", {{"nulla", "Y"}, {"range", "Y"}, {"nfrom", xbase::decimal(1)}, {"nto", xbase::decimal(30)}});
        h.message("", "s_reser", "nights", "A stay is 1 to 30 nights.");
        // Each bound is a base and an offset in days: "*date" with -1 and "*date" with 400. As its
        // message puts it, on 10 June 2030 the range would run from 9 June 2030 to 15 July 2031.
        h.rule("", "s_reser", "arrival", {{"range", "Y"}, {"afrom", "*date"}, {"nfrom", xbase::decimal(-1)}, {"ato", "*date"},
                                          {"nto", xbase::decimal(400)}});
        h.message("", "s_reser", "arrival", "The arrival lies from yesterday to 400 days ahead.");
        h.rule("", "s_reser", "regcode", {{"checktype", "IL"}, {"dis_error", "Y"}, {"nulla", "N"}});
        h.message("", "s_reser", "regcode", "Please choose a known reservation type.");
        auto* f = new config::c_check;
        f->start();
        f->show_form();
        // A missing page counts as 1 and text that is no number as 0; both leave the list as it
        // opened.
        const int page = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1;
        if (page > 1) {
            // The key is one string of fixed-width parts: six blanks for the empty pool, then form
            // and field, each padded to ten characters. Without the padding the parts would not
            // line up with the stored key. The cursor is moved directly here, so the bar and the
            // form are refreshed before the page is changed.
            f->cursor(f->edited_alias())->seek(QStringLiteral("      s_guest   name      "));
            f->bar->navrefresh();
            f->refresh_form();
            f->set_active_page(page);
        }
    } else if (mode == QLatin1String("editor")) {
        const QString name = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("c_label");
        // The map holds functions instead of forms, so only the chosen editor is constructed.
        const std::map<QString, std::function<nelvform*()>> editors{
            {QStringLiteral("c_genera"), [] { return new config::c_genera; }},
            {QStringLiteral("c_code"), [] { return new config::c_code; }},
            {QStringLiteral("c_number"), [] { return new config::c_number; }},
            {QStringLiteral("c_pool"), [] { return new config::c_pool; }},
            {QStringLiteral("c_printer"), [] { return new config::c_printer; }},
            {QStringLiteral("c_user"), [] { return new config::c_user; }},
            {QStringLiteral("c_check"), [] { return new config::c_check; }},
            {QStringLiteral("c_label"), [] { return new config::c_label; }}};
        const auto it = editors.find(name);
        // An unknown name opens c_label, the same editor as when no name is given.
        nelvform* f = it == editors.end() ? new config::c_label : it->second();
        f->start();
        f->show_form();
        // The page is the third argument here because the second is the editor: `editor c_user 2`
        // opens c_user on page 2.
        const int page = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 1;
        if (page > 1)
            f->set_active_page(page);
    } else if (mode == QLatin1String("picker")) {
        auto* p = new config::m_firm(QStringLiteral("001"), QStringLiteral("002"));
        p->start();
        p->show_form();
    } else {
        auto* f = new config::s_firm;
        f->start();
        f->show_form();
        const int page = mode.toInt();
        // Page 1 is the list and stays in view mode; for a higher page editing is switched on
        // first, then the page is shown.
        if (page > 1) {
            f->bar->cmdedit_click();
            f->set_active_page(page);
        }
    }
    // The eight seconds count from here, but the timer can fire only once exec runs the event
    // loop.
    QTimer::singleShot(8000, &app, &QApplication::quit);
    return app.exec();
}
