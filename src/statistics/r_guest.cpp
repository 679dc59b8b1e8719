/*
 * Maintains guest report definitions on a list with pages and runs the one the user stands on. The
 * definitions come from the installation or from a parameter package, decided once in the
 * constructor. A run goes through run_guarded: query() turns the definition into a selection, the
 * result lands in w_query, and the user confirms the number found. The output type then leads to
 * letters, a list on screen, an export file, or a layout that is printed, exported or previewed.
 * Security levels limit the list, the bar's actions and the buttons. After an error the form
 * returns to the definition that was running.
 */
#include "statistics/r_guest.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "engines/common/param_package.h"
#include "engines/correspondence/f_spool.h"
#include "engines/statistics/guest_report_output.h"
#include "engines/statistics/guest_selection.h"
#include "framework/error_handler.h"
#include "framework/forms/export_link.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/form_control.h"
#include "framework/forms/hooked.h"
#include "framework/forms/house_code_picker.h"
#include "framework/forms/input_props.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/output_menu.h"
#include "framework/general_procedures.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "framework/security_level.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/report/converter.h"
#include "platform/report/export_file_name.h"
#include "platform/report/exposed_object.h"
#include "platform/report/layout.h"
#include "platform/report/render_request.h"
#include "platform/report/report_job.h"
#include "platform/report/sheet_writer.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "statistics/r_guestres.h"

using namespace engines::statistics;

namespace statistics {

namespace {

using xbase::s;
using xbase::value;

// The same alias serves the installation's table and a package's, so the code after the
// constructor need not know which one is open.
const QString alias = QStringLiteral("r_guest");

// Both levels are brought to their stored form before the text comparison; equal levels pass.
bool not_below(const QString& level, const QString& needed)
{
    return xbase::text_compare(framework::security_level::stored(level), framework::security_level::stored(needed)) >= 0;
}

}  // namespace

r_guest* r_guest::make()
{
    auto* f = new r_guest();
    f->start();
    return f;
}

// Opened on a parameter package (g_custom set by the package form), the form edits the
// package's definitions and reads its texts and rules under "r_guest_c".
QString r_guest::name_for_mode() { return framework::g().run.g_custom.trimmed().isEmpty() ? s("r_guest") : s("r_guest_c"); }

// name_for_mode runs in the base initialiser and so still sees g_custom; the body copies the
// folder and only then clears it.
r_guest::r_guest(QWidget* parent) : list_form(name_for_mode(), alias, parent)
{
    lorgfirm = false;
    const QString folder = framework::g().run.g_custom.trimmed();
    framework::g().run.g_custom.clear();  // the next form works on the installation again
    std::shared_ptr<db::installation> package;
    if (!folder.isEmpty())
        package = engines::common::param_package(folder, installation()).edit_store();
    if (package) {
        // Set only when the package's store was really opened. In this branch no scope is placed
        // on the list, so the user's level does not shorten it.
        package_folder = folder;
        for (const QString& a : {alias, s("r_guest1")})
            session().open(alias, a, package).set_order(s("lkey"));
    } else {
        open_table(alias, alias, s("lkey"));
        open_table(alias, s("r_guest1"), s("lkey"));
        // Only the definitions whose lower level is not above the user's are listed (blank
        // levels for everybody); the list runs in that order.
        db::cursor& r = session().at(alias);
        // The scope runs from blank up to the user's level, cut or padded to two characters to fit
        // the index: "5" becomes "5" and a blank. go_top comes last, because the former position
        // may lie outside the new scope.
        r.set_order(s("visible"));
        r.set_scope(QString(), xbase::padr(framework::g().user.g_seclevel.left(2), 2));
        r.go_top();
    }
    for (const char* t : {"s_firm", "s_reser", "s_reser_p", "s_reser_pr", "s_reser_a", "s_article", "s_pricelist", "s_guest", "s_guest_st", "s_spool"})
        open_table(QString::fromLatin1(t), {}, s("lkey"));
    open_table(s("s_journal"), {}, s("ident"));
    open_table(s("s_jhead"), {}, s("ident"));
    open_table(s("s_pickup"), {}, s("regdate"));
    session().select(alias);
    // Folders for layouts and for exports. An absent setting reads as empty, and pick_layout,
    // layout_file and export_file then use the program folder instead.
    labels = xbase::alltrim(framework::general_settings::read(session(), s("labels")).value_or(QString()));
    exchange = xbase::alltrim(framework::general_settings::read(session(), s("exchange")).value_or(QString()));

    using namespace forms;
    make_list_page();
    build.add_column(s("repident"));
    build.add_column(s("descript"));
    build.add_stamp_columns();
    const auto range = [](const char* low, const char* high, int width) {
        return row(s(low), {text(s(low)).width(width), text(s(high)).width(width)});
    };
    // choosing a relative mode empties the fixed date of the same bound
    const auto mode = [this](const char* st, const char* date) {
        return text(s(st)).width(30).valid([this, st, date] {
            db::cursor& r = session().at(alias);
            if (!r.text(s(st)).trimmed().isEmpty())
                put(s(date), value(xbase::date()));
        });
    };
    // Each bound has its own mode field: a value in "arrst" empties "arrival", one in "arrst2"
    // empties "arrival2".
    const auto dated = [mode](const char* low, const char* high, const char* st, const char* st2, const char* mo, const char* mo2) {
        return row(s(low), {text(s(low)).width(110), mode(st, low), text(s(mo)).width(60), text(s(high)).width(110), mode(st2, high),
                            text(s(mo2)).width(60)});
    };
    // a level above the user's own becomes the user's
    const auto level = [this](const char* f) {
        return text(s(f)).width(40).valid([this, f] {
            const QString own = framework::g().user.g_seclevel;
            if (!not_below(own, session().at(alias).text(s(f))))
                put(s(f), value(own));
        });
    };
    // the houses of each end of the range: the organisation, then a house of it (the user's
    // own list of houses only), neither for a user who may not switch houses
    const auto may_switch = [] { return !framework::g().user.g_r_firm; };
    // The house picker is created later than the organisation picker, so the lambda holds a
    // reference to the member pointer and reads it when the input is validated. A pointer copied
    // now would stay null. The reference must be to a member, as a local would be gone by then.
    const auto organisation = [may_switch](const char* field, forms::house_code_picker*& houses) {
        return picker(s(field)).width(70).gate(may_switch).valid([&houses] {
            if (houses)
                houses->org_changed();
        });
    };
    // The picker is told the name of its organisation input, so each end of the range lists the
    // houses of its own organisation: "i_org" for firm, "i_org2" for firm2.
    const auto house = [may_switch](const char* field, const char* org_input, forms::house_code_picker*& out) {
        return picker(s(field))
            .as([org_input](const QString& name, QWidget* page) {
                auto* p = new forms::hooked<forms::house_code_picker>(name, s(org_input), page);
                p->limited = true;
                return p;
            })
            .width(70)
            .no_description()
            .gate(may_switch)
            .into(out);
    };
    // The description box belongs to the house picker and p is dereferenced when the widget is
    // made, so this item must stand after its picker in the row.
    const auto description_of = [](forms::house_code_picker*& p) {
        return widget([&p](QWidget*) -> QWidget* { return p->description_box; }).stretch(1);
    };
    build.page(s("Page2"),
               columns(column({text(s("repident")), text(s("descript")), picker(s("reporttype")).width(80).valid([this] {
                                   // Letters go to the queue and not to a file, so a file name
                                   // left from another type is replaced.
                                   if (session().at(alias).text(s("reporttype")) == u"07")
                                       put(s("fileout"), value(s("N")));
                                   show_for_definition();
                               }), picker(s("reportjoin")).width(80).valid([this] { show_for_definition(); }),
                               picker(s("reportsort")).width(100),
                               row(s("fileout"), {text(s("fileout")).valid([this] {
                                                      // an export file is named by its stem: no folder, no extension
                                                      db::cursor& r = session().at(alias);
                                                      // "C:\out\guests.txt" becomes "guests". Backslashes
                                                      // are turned first, since Qt takes them for
                                                      // separators on Windows only. Only the last
                                                      // extension goes: "guests.may.txt" keeps
                                                      // "guests.may". Type 05 is left alone, because
                                                      // layout_file needs the extension of the layout.
                                                      if (r.text(s("reporttype")) != u"05")
                                                          put(s("fileout"), value(QFileInfo(xbase::alltrim(r.text(s("fileout"))).replace(u'\\', u'/')).completeBaseName()));
                                                  }),
                                                  forms::make<nelvcmdbutton>(s("i_cmdlab")).width(32).into(cmdlab),
                                                  forms::make<nelvcmdbutton>(s("i_cmdrep")).width(32).into(cmdrep)}),
                               picker(s("letter")).width(80).then([this](QWidget* w) {
                                   // letters whose control begins with "N" or "R" are not offered
                                   static_cast<nelvcombobox*>(w)->offered = [this](const QString& code) {
                                       // A code that cannot be looked up stays on offer; only a
                                       // known one can be ruled out by its control text.
                                       if (!nelv1.code(s("letter"), value(code)))
                                           return true;
                                       const QString control = nelv1.control();
                                       return !control.startsWith(u'N') && !control.startsWith(u'R');
                                   };
                               }),
                               row(s("org"), {organisation("org", firm_from), organisation("org2", firm_to)}),
                               row(s("firm"), {house("firm", "i_org", firm_from), description_of(firm_from), house("firm2", "i_org2", firm_to),
                                               description_of(firm_to)})}),
                       column({dated("arrival", "arrival2", "arrst", "arrst2", "arrmo", "arrmo2"),
                               dated("departure", "departure2", "depst", "depst2", "depmo", "depmo2"), range("regcode", "regcode2", 50),
                               range("nights", "nights2", 60), text(s("sql")), stamps()})));
    build.page(s("Page3"), column({range("nation1", "nation12", 50), range("zip", "zip2", 100), range("guestcode", "guestcode2", 110),
                                   range("note", "note2", 160), range("stays", "stays2", 60), range("last_stay", "last_stay2", 110),
                                   range("user01", "user012", 110), range("user02", "user022", 160), range("user03", "user032", 110),
                                   range("user04", "user042", 110), range("state", "state2", 160), range("first_inq", "first_inq2", 110),
                                   range("abc", "abc2", 40), range("catclass", "catclass2", 40), range("birth", "birth2", 110)}));
    build.page(s("Page4"), column({range("user05", "user052", 110), range("user06", "user062", 110), range("user07", "user072", 110),
                                   range("user08", "user082", 110), range("user09", "user092", 110), range("user10", "user102", 160)}));
    build.page(s("Page5"), column({row(s("seclevel1"), {level("seclevel1"), level("seclevel2")}), range("wdate1", "wdate2", 110), range("cdate1", "cdate2", 110),
                                   range("reg", "reg2", 110), range("jselect", "jselect2", 60), range("regdate", "regdate2", 110),
                                   range("article", "article2", 90), check(s("ahistory")), text(s("delete")).width(30)}));
    make_bar();
    bar->hooks.filldefault = [this] { filldefault(); };
    bar->hooks.checkall = [this] { checkall(); };
    bar->hooks.buttonrefresh = [this] { buttonrefresh(); };
    // a move to another definition: its levels and its kind decide the buttons again (the
    // bar's navigation alone would show Edit on one the user may only run)
    bar->hooks.navrefreshadd = [this] { buttonrefresh(); };
    // the levels hold for the actions too, not only for the buttons' looks
    bar->hooks.allowed = [this](const QString& action) {
        // Editing is measured against the definition's own second level; adding, copying and
        // deleting against the installation's level for reports. Other actions pass. buttonrefresh
        // applies the same two levels to the buttons, so a change here belongs there too.
        const framework::globals& g = framework::g();
        if (action == u"E")
            return not_below(g.user.g_seclevel, def_text("seclevel2"));
        if (action == u"A" || action == u"C" || action == u"D")
            return not_below(g.user.g_seclevel, framework::security_level::stored(g.inst.g_reports));
        return true;
    };
    place_pages();
    connect(bar->button(s("cmd1")), &QPushButton::clicked, this, [this] { run_guarded(s("cmd1.click"), [this] { cmd1_click(); }); });
    connect(bar->button(s("cmd2")), &QPushButton::clicked, this, [this] {
        // Taken first, as it describes the click being handled. "Y" gives printer Y and export N,
        // "E" gives N and Y, "A" gives Y for both, and any other mode N for both, which prints on
        // the default printer.
        const QString mode = output_menu::click_mode();
        run_guarded(s("cmd2.click"), [this, mode] {
            cmd2_user(mode == u"Y" || mode == u"A" ? s("Y") : s("N"), mode == u"E" || mode == u"A" ? s("Y") : s("N"));
        });
    });
    connect(cmdlab, &QPushButton::clicked, this, [this] { pick_layout(true); });
    connect(cmdrep, &QPushButton::clicked, this, [this] { pick_layout(false); });
    connect(bar->button(s("cmd3")), &QPushButton::clicked, this, [this] { run_guarded(s("cmd3.click"), [this] { cmd3_user(); }); });
    set_designed_size(860, 560);
}

// Held in a variable so that the dialog can be replaced by another way of choosing. An empty
// result means that nothing was chosen.
std::function<QString(const QString& folder, bool label)> r_guest::choose_layout = [](const QString& folder, bool label) {
    const QString ext = QString::fromLatin1(label ? report::layout::label_extension : report::layout::report_extension);
    return QFileDialog::getOpenFileName(nullptr, QString(), folder, QStringLiteral("*.") + ext);
};

void r_guest::pick_layout(bool label)
{
    // The definition may only be changed in edit mode, and choose_layout may have been set to
    // nothing.
    if (!bar->editmode() || !choose_layout)
        return;
    // A file dialog can change the working folder of the whole process, so it is noted before and
    // put back after.
    const QString working = QDir::currentPath();
    const QString file = choose_layout(labels.isEmpty() ? framework::program_folder() : labels, label);
    QDir::setCurrent(working);
    // Only the name is stored: layout_file refuses paths and looks for the name in the layouts
    // folder.
    if (!file.isEmpty())
        put(s("fileout"), value(QFileInfo(file).fileName()));
}

// What the definition's output type and join type show: the layout pickers for a layout,
// the letter for letters; a pick-up join dates booking days and service days and has
// neither an upper house nor nights.
void r_guest::show_for_definition()
{
    // Without a current definition both texts are blank, so the inputs tied to type 05 or 07 are
    // hidden and the ordinary prompts apply.
    const QString type = def_text("reporttype"), join = def_text("reportjoin");
    const bool pickup = join.startsWith(u'7');
    // an input its security rule hides stays hidden whatever the definition shows
    const auto shown = [this](std::initializer_list<const char*> names, bool on) {
        for (const char* n : names)
            if (QWidget* w = findChild<QWidget*>(s(n))) {
                const auto* props = dynamic_cast<const forms::input_props*>(w);
                w->setVisible(on && !(props && props->invisible));
            }
    };
    shown({"i_cmdlab", "i_cmdrep"}, type == u"05");
    shown({"letter", "i_letter", "d_letter"}, type == u"07");
    shown({"i_org2", "d_org2", "i_firm2", "d_firm2", "nights", "i_nights", "i_nights2"}, !pickup);
    // The two date prompts are read again in both directions, so leaving a pick-up join brings
    // back the ordinary texts. If a label cannot be read, the prompt keeps what it shows.
    for (const auto& [prompt, row, pickup_row] : {std::tuple{"arrival", "arrival", "pickupd"}, std::tuple{"departure", "departure", "jben_date"}})
        if (auto* p = findChild<nelvprompt*>(s(prompt)); p && nelv1.readlabel(s("LA"), s(pickup ? pickup_row : row)))
            p->set_prompt_text(nelv1.label());
}

void r_guest::refresh_form()
{
    // The base refresh goes first so that the definition has the last word on what is visible.
    nelvform::refresh_form();
    show_for_definition();
}

r_guest::~r_guest()
{
    // The list on screen was bound to w_query in this form's session, so it must not outlive the
    // form.
    if (result)
        result->deleteLater();
}

// Changes the row and redraws its input if the form has one. It does not save.
void r_guest::put(const QString& field, const value& v)
{
    session().at(alias).replace(field, v);
    if (forms::form_control* c = forms::find_control(this, QStringLiteral("i_") + field))
        c->refresh();
}

// Blank text when the table is not open or no row is current, so callers can compare the result
// without testing for an empty list first.
QString r_guest::def_text(const char* field) const
{
    const db::cursor* c = const_cast<r_guest*>(this)->cursor(alias);
    return c && c->on_row() ? c->text(QString::fromLatin1(field)) : QString();
}

void r_guest::filldefault()
{
    const framework::globals& g = framework::g();
    db::cursor& r = session().at(alias);
    // The user's organisation decides for both codes: if it is set, the firm comes from the user
    // too, otherwise both come from the installation. Fields already filled are kept.
    const bool own = !g.user.g_userorg.trimmed().isEmpty();
    for (const char* f : {"org", "org2"})
        if (r.text(s(f)).trimmed().isEmpty())
            r.replace(s(f), value(own ? g.user.g_userorg : g.inst.g_org));
    for (const char* f : {"firm", "firm2"})
        if (r.text(s(f)).trimmed().isEmpty())
            r.replace(s(f), value(own ? g.user.g_userfirm : g.inst.g_firm));
}

void r_guest::checkall()
{
    db::cursor& r = session().at(alias);
    // Type and join are checked as one code, joined by a single blank, since each may be valid
    // alone but not together.
    nelv1.check(s("reportcomb"), value(r.text(s("reporttype")) + u' ' + r.text(s("reportjoin"))));
    if (r.text(s("reporttype")) == u"07")
        nelv1.check(s("letter1"), value(r.text(s("letter"))));
    // the export file is a file name in the exports folder, nothing more
    const QString type = r.text(s("reporttype"));
    // Type 05 names a layout and type 07 writes no file, so neither is tested as an export name.
    if (type != u"05" && type != u"07" && !r.text(s("fileout")).trimmed().isEmpty()) {
        QString why;
        // Only the name is being tested, so "txt" serves for every type; export_file picks the
        // real extension. A refusal becomes a finding on the input instead of an exception.
        if (guest_report_output::export_path(exchange, r.text(s("fileout")), s("txt"), &why).isEmpty())
            nelv1.add_finding(s("fileout"), why, s("2"));
    }
}

void r_guest::buttonrefresh()
{
    const framework::globals& g = framework::g();
    auto* b1 = qobject_cast<nelvcmdbutton*>(bar->button(s("cmd1")));
    auto* b2 = qobject_cast<nelvcmdbutton*>(bar->button(s("cmd2")));
    auto* b3 = qobject_cast<nelvcmdbutton*>(bar->button(s("cmd3")));
    // Sets state and wording together, because the same button carries different texts for
    // different kinds of definition. If the label cannot be read, the old text remains.
    const auto face = [this](nelvcmdbutton* b, const char* row, bool on) {
        if (!b)
            return;
        b->setEnabled(on);
        if (nelv1.readlabel(s("BC"), s(row))) {
            b->setText(nelv1.label());
            b->setToolTip(xbase::rtrim(nelv1.c_label().text(s("header"))));
        }
    };
    show_for_definition();
    for (QPushButton* pick : {static_cast<QPushButton*>(cmdlab), static_cast<QPushButton*>(cmdrep)})
        if (pick)
            pick->setEnabled(bar->editmode());
    // While a definition is being edited none of the three run buttons is available, and the level
    // checks below are skipped.
    if (bar->editmode()) {
        face(b1, "cmd1", false);
        face(b2, "cmd2", false);
        face(b3, "cmd3", false);
        return;
    }
    // The kinds exclude each other: a layout is run by the second and third buttons and needs the
    // print level, everything else by the first and needs an identifier.
    const bool layout = def_text("reporttype") == u"05";
    const bool may_print = not_below(g.user.g_seclevel, def_text("seclevel1"));
    face(b1, layout ? "cmd1" : "cmdnew", !layout && !def_text("repident").trimmed().isEmpty());
    face(b2, layout ? "cmdprint" : "cmd2", layout && may_print);
    face(b3, layout ? "cmdpreview" : "cmd3", layout && may_print);
    // The level can only take a button away. The bar's own decision is kept through isEnabled(),
    // so a button it has switched off is not switched on here.
    if (QPushButton* e = bar->button(s("cmdEdit")))
        e->setEnabled(e->isEnabled() && not_below(g.user.g_seclevel, def_text("seclevel2")));
    const QString reports = framework::security_level::stored(g.inst.g_reports);
    for (const char* b : {"cmdAdd", "cmdCopy", "cmdDelete"})
        if (QPushButton* w = bar->button(s(b)))
            w->setEnabled(w->isEnabled() && not_below(g.user.g_seclevel, reports));
}

// Runs one button's work and turns an exception into a message. The text stays in last_error,
// which is empty after a run without errors.
void r_guest::run_guarded(const QString& method, const std::function<void()>& step)
{
    last_error.clear();
    // The first matching handler wins, so the general std::exception must stay last. query_error
    // comes first because it also carries the statement that failed.
    try {
        step();
    } catch (const query_error& e) {
        last_error = e.statement + QStringLiteral("\nError: ") + xbase::padl(s("1"), 10) + u'\n' + e.message + QStringLiteral("\nMethod: ") + method;
    } catch (const db::error& e) {
        last_error = QStringLiteral("Error: ") + xbase::padl(s("1"), 10) + u'\n' + QString::fromUtf8(e.what()) + QStringLiteral("\nMethod: ") + method;
    } catch (const std::exception& e) {
        last_error = QStringLiteral("Error: ") + xbase::padl(s("1"), 10) + u'\n' + QString::fromUtf8(e.what()) + QStringLiteral("\nMethod: ") + method;
    }
    if (!last_error.isEmpty()) {
        forms::messages::tell(s("Change query"), last_error, forms::notice_icon::warning, this, form_name());
        // A step may throw while w_query is selected, skipping its own return to the definitions,
        // so that is done here. recno is above zero once a query has noted its row.
        session().select(alias);
        if (db::cursor* c = cursor(alias); c && recno > 0)
            c->go_record(recno);
    }
}

// Returns the user's answer, not whether guests were found: a yes to a count of zero still gives
// true. False also means that no definition is current.
bool r_guest::query()
{
    // The old list shows w_query, which the new selection fills again, so it is closed before the
    // selection runs.
    if (result) {
        result->close();
        result->deleteLater();
        result = nullptr;
    }
    db::cursor& r = session().at(alias);
    if (!r.on_row())
        return false;
    // Noted before the selection runs, both for the return at the end and for run_guarded after an
    // error.
    recno = r.recno();
    selection_request req;
    req.def = definition_of(r);
    req.today = os::clock::today();
    // control() refers to the latest code() lookup, so the sort control is taken before the report
    // type is looked up.
    req.sort_found = nelv1.code(s("reportsort"), value(r.text(s("reportsort"))));
    req.sort_control = req.sort_found ? nelv1.control() : QString();
    if (nelv1.code(s("reporttype"), value(r.text(s("reporttype")))))
        req.type_columns = nelv1.control().trimmed();
    const value contact = nelv1.default_value(s("contact"), value(QString()));
    req.contact = contact.is_text() && contact.text().trimmed() == u"Y";
    const long long n = guest_selection::run(session(), req);
    db::cursor& w = session().at(s("w_query"));
    w.go_top();
    forms::question q = forms::messages::msgbox_texts(nelv1, s("msgbox10"));
    // The count is right-aligned in seven places, so 42 follows the text after five blanks.
    q.message = q.message.trimmed() + xbase::padl(QString::number(n), 7);
    const bool yes = forms::messages::ask(q, this);
    // History is offered only for a confirmed, non-empty selection. Its result is not used:
    // declining the history does not stop the output.
    if (yes && n > 0)
        create_history();
    // Back to the definition, since callers read its type, join and file name next through
    // def_text.
    session().select(alias);
    r.go_record(recno);
    return yes;
}

// Asks its own question after the one in query(). True only when the entries were written; a
// definition without the history mark, or a no, gives false without a message.
bool r_guest::create_history()
{
    db::cursor& r = session().at(alias);
    if (!r.get(s("ahistory")).is_logical() || !r.get(s("ahistory")).logical())
        return false;
    if (!forms::messages::ask(nelv1, s("msgbox101"), this))
        return false;
    const auto n = guest_report_output::create_history(session(), session().at(s("w_query")), r.text(s("repident")),
                                                       r.text(s("descript")), framework::g().user.g_user, os::clock::now_value(),
                                                       framework::g());
    return n.has_value();
}

void r_guest::cmd1_click()
{
    if (!query())
        return;
    db::cursor& w = session().at(s("w_query"));
    const QString type = def_text("reporttype");
    const QString join = def_text("reportjoin");
    if (type == u"07") {
        // the letter queue's merge rows, in the row's house, saved at once
        newspool_fn spool = letter_queue();
        if (!spool)
            spool = [this](const framework::house_key& house, const QString& letter, const QString& language, const QString& ident,
                           const QString& reg, const QString& guest) {
                // The form's current house follows each letter's house, because the guests found
                // may belong to several.
                corg = house.org();
                cfirm = house.firm();
                // A new queue object for each letter, as it is tied to one house when it is made.
                engines::correspondence::f_spool queue(session(), nelv1, house, framework::g());
                queue.newspool(letter, language, ident, reg, guest);
                session().save({&session().at(s("s_spool"))}, true);
            };
        guest_report_output::queue_letters(session(), w, def_text("letter"), framework::g().inst.g_language, spool);
        return;
    }
    if (type == u"02") {
        QStringList cols;
        // Serves only as a test whether this join has a list; cols is not used further. Without
        // one, nothing is shown.
        if (!r_guestres::columns_of(join, cols))
            return;
        auto* res = new r_guestres();
        // The window deletes itself on closing and lives on after this method. It is remembered in
        // result so that query() and the destructor can remove it.
        res->setAttribute(Qt::WA_DeleteOnClose);
        res->start();
        res->bind(w, join);
        result = res;
        res->show_form(mdi_area());
        return;
    }
    export_file(type);
}

void r_guest::export_file(const QString& type)
{
    db::cursor& w = session().at(s("w_query"));
    // "20" is written as a workbook, "10" as txt and "15" as csv. "25" is kept out of the
    // workbooks and so returns below without a file.
    const bool book = type.startsWith(u'2') && type != u"25";
    if (type != u"10" && type != u"15" && !book)
        return;  // no file format of its own
    QString why;
    const QString path = guest_report_output::export_path(exchange.isEmpty() ? framework::program_folder() : exchange,
                                                          def_text("fileout"), type == u"10" ? s("txt") : type == u"15" ? s("csv") : s("xlsx"), &why);
    // Thrown so that run_guarded shows the name together with the reason.
    if (path.isEmpty())
        throw query_error(def_text("fileout"), why);
    if (book) {
        bool first = true;
        const QStringList names = guest_report_output::names(w);
        // The writer pulls rows one at a time: the first call goes to the top, later ones step
        // forward. With three guests the fourth call finds the end and returns false; an empty
        // result does so on the first.
        const bool ok = report::sheet_writer::write(path, names, [&](std::vector<value>& row) {
            const bool more = first ? w.go_top() && !w.eof() : w.skip() && !w.eof();
            first = false;
            if (more)
                row = guest_report_output::row(w);
            return more;
        }, &why);
        // Writing leaves the cursor at the end, so it is put back at the top before success or
        // failure is decided.
        w.go_top();
        if (!ok)
            throw query_error(path, why);
        return;
    }
    QFile f(path);
    // The whole text is built before the file is opened, so an error while building it does not
    // empty an existing file.
    const QByteArray text = guest_report_output::delimited(w, type == u"15");
    // write() returns the number of bytes taken, or -1, so a partly written file counts as a
    // failure too.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        throw query_error(path, f.errorString());
}

QString r_guest::layout_file() const
{
    const QString name = xbase::alltrim(def_text("fileout"));
    // Only a bare name is accepted, which keeps the lookup inside the layouts folder. An empty
    // result tells the caller that there is no layout to run.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.contains(s("..")))
        return {};
    // Compared in lower case, so "LIST.HQR" is accepted, while the name keeps its own spelling for
    // the file lookup.
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix != u"hqr" && suffix != u"hql")
        return {};
    const QString file = (labels.isEmpty() ? framework::program_folder() : labels) + u'/' + name;
    return QFileInfo::exists(file) ? file : QString();
}

QString r_guest::default_file_name() const
{
    // Caption stem, hyphen and identifier in lower case: "A01" ends the stem as "-a01". The
    // current time is handed over with it.
    return report::export_file_name::make(report::export_file_name::stem_of_caption(caption()) + u'-' + xbase::alltrim(def_text("repident")).toLower(),
                                          os::clock::now());
}

// The shared first half of printing, exporting and previewing. nullopt covers a declined question
// as well as a layout that cannot be found; callers then simply stop.
std::optional<r_guest::queried_report> r_guest::queried_layout()
{
    if (!query())
        return std::nullopt;
    queried_report out;
    out.file = layout_file();
    if (out.file.isEmpty())
        return std::nullopt;
    out.self = std::make_shared<report::exposed_object>(form_name());
    // The caption is fetched when the layout asks for it. The lambda holds this form, so the
    // exposed object must not be read after the form is gone.
    out.self->property(s("caption"), [this] { return value(caption()); });
    return out;
}

report::render_request r_guest::query_rendering(const std::shared_ptr<report::exposed_object>& self)
{
    report::render_request req;
    // The request points to the live session and names the cursor instead of copying rows, so
    // w_query must stay as it is while the job reads it.
    req.session = &session();
    req.cursor = s("w_query");
    req.expose(s("p_this"), self);
    req.folder = framework::program_folder();
    return req;
}

void r_guest::cmd2_user(const QString& printer, const QString& export_flag)
{
    const auto ready = queried_layout();
    if (!ready)
        return;
    const QString& file = ready->file;
    const auto& self = ready->self;
    self->property(s("repident"), [this] { return value(def_text("repident")); });
    auto button = std::make_shared<report::exposed_object>(s("cmd2"));
    // The query result is the selected table during output. The last line selects the definitions
    // again; after an exception run_guarded does so.
    session().select(s("w_query"));
    if (export_flag == u"N") {
        report::report_job job(query_rendering(self), {file});
        // "N" prints straight to the default printer; another value opens the printer dialog.
        report::converter::print(job, printer == u"N" ? report::printer_output::mode::default_printer : report::printer_output::mode::dialog, caption());
        framework::fpreset();
    } else {
        report::export_request r;
        r.session = &session();
        r.params = {{s("p_this"), value(form_name())}, {s("p_self"), value(s("cmd2"))}};
        r.objects.insert(s("p_this"), self);
        r.objects.insert(s("p_self"), button);
        r.layouts = {file};
        r.callid = s("r_guest");
        r.file_name = default_file_name();
        // In an export, printer "Y" does not mean a printer dialog: together with the export flag,
        // as click mode "A" sets them, it marks the export as automatic.
        r.automatic = printer == u"Y";
        export_link::open(std::move(r));
    }
    session().select(alias);
}

void r_guest::cmd3_user()
{
    const auto ready = queried_layout();
    if (!ready)
        return;
    // The preview takes ownership of the job, which can therefore outlast this method. The job
    // holds its own share of the exposed object.
    report::converter::preview(std::make_unique<report::report_job>(query_rendering(ready->self), QStringList{ready->file}), caption(),
                               this);
    framework::fpreset();
    session().select(alias);
}

}  // namespace statistics
