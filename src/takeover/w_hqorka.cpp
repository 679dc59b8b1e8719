/*
 * Collects the options of the Orka migration, runs orka_run::run over the form's session and shows
 * the text files at the end. The constructor only builds the widgets; the start handler fills them
 * from a default orka_options, and options() reads them back. The engine talks to the user through
 * the orka_asker that cmdrefresh_click() puts together: messages, questions, progress and the
 * update pass. That pass, updatereser(), opens and saves reservations one by one in a hidden
 * reservation form by calling its button handlers.
 */
#include "takeover/w_hqorka.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

#include "desk_api/reser_operations.h"
#include "desk_api/reser_pool.h"
#include "framework/error_handler.h"
#include "framework/forms/combo_box.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/house_pickers.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "takeover/text_file_window.h"

using namespace engines::takeover;

namespace takeover {

namespace {

using xbase::value;

// A description box the form fills itself.
class shown : public nelvdescript {
public:
    using nelvdescript::nelvdescript;

protected:
    // The empty override keeps a refresh from replacing the texts the start handler puts into
    // d_org and d_firm.
    void on_refresh() override {}
};

// The text is captured by value, because the label is made later, when the page supplies its
// parent.
forms::page_item fixed_label(const QString& text)
{
    return forms::widget([text](QWidget* parent) -> QWidget* { return new QLabel(text, parent); });
}

// Like the two helpers below, it takes the form's member by reference, since the widget that goes
// into it is made only when the page is built.
forms::page_item box(const char* name, QComboBox*& out) { return forms::combo_box(QString::fromLatin1(name)).min_width(90).into(out); }

// The caption is empty by default because the prompt stands in a label of its own; i_four is the
// one box that passes a text.
forms::page_item tick(const char* name, nelvcheckbox*& out, const QString& caption = {})
{
    return forms::make<nelvcheckbox>(QString::fromLatin1(name)).into(out).then<nelvcheckbox>([caption](nelvcheckbox* c) {
        c->setText(caption);
    });
}

// The kind is set as soon as the box exists, so that the values given to it and read from it later
// are of that kind. options() counts on this for the two dates.
forms::page_item input(const char* name, nelvtextbox*& out, xbase::kind k, int width)
{
    return forms::make<nelvtextbox>(QString::fromLatin1(name)).min_width(width).into(out).then<nelvtextbox>([k](nelvtextbox* t) {
        t->value_kind = k;
        t->calendar_enabled = false;
    });
}

}  // namespace

// Builds the page without values. Whatever depends on the globals, the database or the option
// defaults waits for the start handler below.
w_hqorka::w_hqorka(QWidget* parent) : nelvform(QStringLiteral("w_hqorka"), parent)
{
    lorgfirm = false;
    centred = true;
    // The steps open the house tables they replace themselves.
    using b = db::buffering;
    const environment_table tables[] = {
        {QStringLiteral("c_pool"), {}, QStringLiteral("lkey"), b::row},      {QStringLiteral("c_label"), {}, QStringLiteral("lkey"), b::row},
        {QStringLiteral("c_check"), {}, QStringLiteral("lkey"), b::row},     {QStringLiteral("c_check_d"), {}, QStringLiteral("lkey"), b::row},
        {QStringLiteral("c_code"), {}, QStringLiteral("lkey"), b::table},    {QStringLiteral("c_code_d"), {}, QStringLiteral("lkey"), b::row},
        {QStringLiteral("c_number"), {}, QStringLiteral("lkey"), b::table},  {QStringLiteral("s_firm"), {}, QStringLiteral("lkey"), b::row},
        {QStringLiteral("s_zip"), {}, QStringLiteral("lkey"), b::row},       {QStringLiteral("s_suppli"), {}, QStringLiteral("lkey"), b::table},
        {QStringLiteral("s_pricelist"), {}, QStringLiteral("lkey"), b::row},
    };
    open_data_environment(tables);
    using namespace forms;
    // Makes a row of three cells, prompt, input and filler, to match the house rows, so all rows
    // share one grid whose last column takes the spare width. Inside this constructor the name
    // hides the page builder's own row().
    const auto row = [](const QString& prompt, page_item item) { return std::vector<page_item>{fixed_label(prompt), std::move(item), stretch()}; };
    std::vector<std::vector<page_item>> rows;
    rows.push_back({label(QStringLiteral("org")), box("i_org", i_org),
                    make<shown>(QStringLiteral("d_org")).min_width(200).into(d_org)});
    rows.push_back({label(QStringLiteral("firm")), box("i_firm", i_firm),
                    make<shown>(QStringLiteral("d_firm")).min_width(200).into(d_firm)});
    rows.push_back(row(QStringLiteral("Zimmer:"), tick("Nelvcheckbox5", Nelvcheckbox5)));
    rows.push_back(row(QStringLiteral("Tagungsräume:"), tick("Nelvcheckbox3", Nelvcheckbox3)));
    rows.push_back(row(QStringLiteral("Gästestamm:"), tick("Nelvcheckbox1", Nelvcheckbox1)));
    rows.push_back(row(QStringLiteral("Ansprechpartner:"), tick("Nelvcheckbox9", Nelvcheckbox9)));
    rows.push_back(row(QStringLiteral("Reservierungen:"), tick("Nelvcheckbox4", Nelvcheckbox4)));
    rows.push_back(row(QStringLiteral("Reservierungen mit Abreise größer:"), input("i_departure", i_departure, xbase::kind::date, 100)));
    rows.push_back(row(QStringLiteral("Abgrenzung Buchhaltung per:"), input("i_cutoff", i_cutoff, xbase::kind::date, 100)));
    rows.push_back(row(QStringLiteral("Vorauszahlungen (nur mit Res.):"), tick("Nelvcheckbox7", Nelvcheckbox7)));
    rows.push_back(row(QStringLiteral("Forderungen (nur mit Res.):"), tick("Nelvcheckbox2", Nelvcheckbox2)));
    rows.push_back(row(QStringLiteral("Aktualisiere Reservierungen:"), tick("Nelvcheckbox6", Nelvcheckbox6)));
    rows.push_back(row(QStringLiteral("Lieferantenstamm:"), tick("Check1", Check1)));
    rows.push_back(row(QStringLiteral("Lieferanten Verbindlichkeiten:"), tick("Check2", Check2)));
    rows.push_back({stretch(), tick("i_four", i_four, QStringLiteral("4-stellig")), stretch()});
    // The names, the labels and i_leist go by the same index: i = 1 gives i_leist2 the label
    // "Leistungen Vollpension (30)". A change of order has to be made in both lists.
    const char* const leist_names[4] = {"i_leist1", "i_leist2", "i_leist3", "i_leist4"};
    const char* const leist_labels[4] = {"Leistungen Freiplatz", "Leistungen Vollpension (30)", "Leistungen Halbpension (24)",
                                         "Leistungen EZ/DZ für Zimmer auffüllen"};
    for (int i = 0; i < 4; ++i)
        rows.push_back(row(QString::fromUtf8(leist_labels[i]), input(leist_names[i], i_leist[size_t(i)], xbase::kind::text, 340)));
    form_builder().place(*this, stack({forms::grid(std::move(rows)).column_stretch({0, 0, 1}), stretch(),
                                       buttons({stretch(), make<nelvcmdbutton>(QStringLiteral("cmdRefresh")).into(cmdRefresh),
                                                make<nelvcmdbutton>(QStringLiteral("cmdClose")).into(cmdClose)})}));
    set_designed_size(560, 640);
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { cmdrefresh_click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    // Runs when the form is started, by which time the page is placed and the members point to
    // their widgets.
    on_start([this] {
        setWindowTitle(QStringLiteral("Migration Orka"));
        cmdRefresh->setText(QStringLiteral("Konvertieren"));
        const framework::installation_variables& inst = framework::g().inst;
        // The lists are filled and set to the default house first and locked afterwards.
        // cmdrefresh_click() still reads its codes from these boxes.
        forms::house_pickers::fill_organisations(nelv1, *i_org, inst.g_org);
        forms::house_pickers::fill_houses(*i_firm, inst.g_org, inst.g_firm);
        i_org->setEnabled(false);
        i_firm->setEnabled(false);
        d_org->set_value(value(nelv1.code_descript(QStringLiteral("org"), value(inst.g_org)).trimmed()));
        QString descript;
        // One name is enough, so the callback returns false after the first row. If no row
        // matches, descript stays empty and so does the box.
        session().read_cells(QStringLiteral("SELECT descript FROM s_firm WHERE org = ? AND firm = ?"), {value(inst.g_org), value(inst.g_firm)},
                             [&](const db::session::cells& r) {
                                 descript = r.text(0, true);
                                 return false;
                             });
        d_firm->set_value(value(descript));
        // The ticks come from a default-constructed orka_options, so a default is changed there
        // and not here. The pairs must match those in options(): the numbers in the box names say
        // nothing about the option, for example Nelvcheckbox5 is rooms and Nelvcheckbox1 is
        // guests.
        const orka_options o;
        for (auto [box, on] : {std::pair{Nelvcheckbox5, o.rooms}, {Nelvcheckbox3, o.crooms}, {Nelvcheckbox1, o.guests},
                               {Nelvcheckbox9, o.contacts}, {Nelvcheckbox4, o.reser}, {Nelvcheckbox7, o.prepayments},
                               {Nelvcheckbox2, o.receivables}, {Nelvcheckbox6, o.update}, {Check1, o.suppliers},
                               {Check2, o.liabilities}, {i_four, o.four}})
            box->setChecked(on);
        // the supplier steps are delivered switched off: the boxes cannot be ticked
        for (nelvcheckbox* off : {Check1, Check2})
            off->setEnabled(false);
        i_departure->set_value(value(o.departure));
        // The cutoff starts at today's date, unlike the departure, which starts at the default of
        // the options.
        i_cutoff->set_value(value(os::clock::today()));
        const QString leist[4] = {o.leist1, o.leist2, o.leist3, o.leist4};
        for (size_t i = 0; i < 4; ++i)
            i_leist[i]->set_value(value(leist[i]));
        cmdRefresh->setDefault(true);
        set_focusobject(Nelvcheckbox5);
        Nelvcheckbox5->setFocus();
    });
    set_dialog_keys({.default_button = cmdRefresh});
}

// The way back from the widgets to the options, with the same pairs as in the start handler. A new
// option needs a line in both.
orka_options w_hqorka::options() const
{
    orka_options o;
    o.rooms = Nelvcheckbox5->isChecked();
    o.crooms = Nelvcheckbox3->isChecked();
    o.guests = Nelvcheckbox1->isChecked();
    o.contacts = Nelvcheckbox9->isChecked();
    o.reser = Nelvcheckbox4->isChecked();
    o.prepayments = Nelvcheckbox7->isChecked();
    o.receivables = Nelvcheckbox2->isChecked();
    o.update = Nelvcheckbox6->isChecked();
    // These two boxes are disabled, so they return the state the start handler gave them.
    o.suppliers = Check1->isChecked();
    o.liabilities = Check2->isChecked();
    o.four = i_four->isChecked();
    // A field that holds no date gives a default-constructed date, so as_date() is called only on
    // a real date value.
    const value dep = i_departure->value(), cut = i_cutoff->value();
    o.departure = dep.is_date() ? dep.as_date() : xbase::date();
    o.cutoff = cut.is_date() ? cut.as_date() : xbase::date();
    o.leist1 = i_leist[0]->text();
    o.leist2 = i_leist[1]->text();
    o.leist3 = i_leist[2]->text();
    o.leist4 = i_leist[3]->text();
    return o;
}

// Returns how the run ended; failed also stands for a refused level and for an exception. The form
// closes only after converted. Any end other than converted or failed leaves it open and shows no
// text file.
orka_run::end w_hqorka::cmdrefresh_click()
{
    if (!orka_run::allowed(framework::g().user.g_seclevel)) {
        forms::messages::tell(QStringLiteral("Fehler"), QStringLiteral("Die Migration ist erst ab Sicherheitsstufe 30 erlaubt!"),
                              forms::notice_icon::warning, this, form_name());
        return orka_run::end::failed;
    }
    const framework::installation_variables& inst = framework::g().inst;
    // The codes are padded to the width of the s_firm columns, the form in which the table holds
    // them: in a column of three characters "01" becomes "01" and a blank. An empty code turns
    // into blanks, which is why the call of the run trims before it tests for empty.
    const QString org = session().padded(QStringLiteral("s_firm"), QStringLiteral("org"), forms::house_pickers::code_of(*i_org));
    const QString firm = session().padded(QStringLiteral("s_firm"), QStringLiteral("firm"), forms::house_pickers::code_of(*i_firm));
    orka_asker asker;
    // Called in the middle of a run, while the wait cursor is set. Qt keeps override cursors on a
    // stack, so the one restore here must be matched by one set, or the cursor would be wrong for
    // the rest of the run.
    asker.tell = [this](const QString& caption, const QString& text, bool warning) {
        QApplication::restoreOverrideCursor();
        forms::messages::tell(caption, text, warning ? forms::notice_icon::warning : forms::notice_icon::information, this, form_name());
        QApplication::setOverrideCursor(Qt::WaitCursor);
    };
    // The same exchange of cursors as in tell; the answer is kept in a variable so that the wait
    // cursor is back before it is returned.
    asker.ask = [this](const QString& caption, const QString& text) {
        forms::question q;
        q.source = form_name();
        q.caption = caption;
        q.message = text;
        q.buttons = {QStringLiteral("OK"), QStringLiteral("Abbrechen")};
        q.icon = forms::notice_icon::question;
        QApplication::restoreOverrideCursor();
        const bool ok = forms::messages::ask(q, this);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return ok;
    };
    QStatusBar* status = nullptr;
    // Goes up from the form through all its parents without stopping at the first hit, so the
    // outermost main window wins. Without one, status stays null and progress lines are not shown.
    for (QWidget* w = this; w; w = w->parentWidget())
        if (auto* mw = qobject_cast<QMainWindow*>(w))
            status = mw->statusBar();
    // The run blocks the event loop, so each progress line lets the windows repaint. User input is
    // held back meanwhile, so a click cannot start a second run from in here.
    asker.progress = [status](const QString& line) {
        if (status)
            status->showMessage(line);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // The lambda copies asker before update_pass is assigned. The copy therefore holds tell, ask
    // and progress, which must be set above this line, but no update_pass of its own.
    asker.update_pass = [this, asker](const framework::house_key& house, const std::vector<QString>& idents) {
        return updatereser(house.org(), house.firm(), idents, asker);
    };
    const QString folder = session().inst().root();
    // a hidden reservation form an earlier run's update pass left would hold the reservations
    desk_api::reser_pool::as_reser().release_reser_hide();
    // Set before the run begins, because tell and ask each take one wait cursor off and put one
    // back.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    orka_run::end e = orka_run::end::failed;
    try {
        // The options are read once, at the start of the run. A blank organisation or house code
        // falls back to the default house.
        e = orka_run::run(session(), folder,
                          framework::house_key(org.trimmed().isEmpty() ? inst.g_org : org, firm.trimmed().isEmpty() ? inst.g_firm : firm),
                          options(), asker);
    } catch (const std::exception& ex) {
        // what the steps do not expect goes to the program's error handler, as any action's
        QApplication::restoreOverrideCursor();
        framework::error_handler::raise(framework::error_from(ex, QStringLiteral("w_hqorka.cmdrefresh")));
        return orka_run::end::failed;
    }
    // The way out without an exception; the catch block restores the cursor itself because it
    // returns early. Each path must undo the one cursor set before the run.
    QApplication::restoreOverrideCursor();
    // A failed run shows its files too, since errors.txt is where its lines are to be read. After
    // an exception this point is not reached.
    if (e == orka_run::end::converted || e == orka_run::end::failed) {
        show_text_file(QStringLiteral("w_orkaerr"), QDir(folder).filePath(QStringLiteral("errors.txt")));
        show_text_file(QStringLiteral("w_orkaext"), QDir(folder).filePath(QStringLiteral("extras-orka.txt")));
    }
    if (e == orka_run::end::converted)
        close();
    return e;
}

// Opens each reservation for editing and saves it, so that the reservation form's own handlers do
// the work. An empty list is a success and opens no form. The first reservation that cannot be
// edited or saved ends the pass with false; the ones saved before it are not taken back.
bool w_hqorka::updatereser(const QString& org, const QString& firm, const std::vector<QString>& idents, const orka_asker& asker)
{
    if (idents.empty())
        return true;
    desk_api::reser_pool& pool = desk_api::reser_pool::as_reser();
    desk_api::reser_operations* ops = pool.ops(pool.use_reser_hide(org, firm));
    // tell is called without a check and must be set, whereas progress may be left empty.
    const auto fail = [&](const QString& text) {
        asker.tell(QStringLiteral("Fehler"), text, true);
        return false;
    };
    if (!ops)
        return fail(QStringLiteral("Ändern nicht möglich!"));
    // If the bar is of another type this is null, and the loop reports it as "Ändern nicht
    // möglich!" at the first reservation it finds.
    auto* bar = qobject_cast<nelvbtns*>(ops->reser_form()->bar_widget());
    ops->show_page<desk_api::reser_pages::billing>();
    ops->reser_form()->refresh_form();
    int counter = 1;
    for (const QString& ident : idents) {
        const int rec = ops->ident(ident);
        if (rec <= 0)
            continue;  // gone meanwhile
        ops->recno(rec);
        if (bar) {
            bar->leave_ends(true);
            bar->navrefresh(false, true);
        }
        // Pressed only outside edit mode, because the same button also leaves it, as the undo
        // further down shows.
        if (bar && !ops->reser_editmode())
            bar->cmdedit_click();
        // The form's edit mode is what tells whether the click worked, so it is asked again here.
        if (!bar || !ops->reser_editmode())
            return fail(QStringLiteral("Ändern nicht möglich!"));
        // The counter is set right in ten characters: for the seventh reservation nine blanks and
        // a 7 follow the house key.
        if (asker.progress)
            asker.progress(framework::house_key(org, firm).key() + QString::number(counter).rightJustified(10, u' '));
        // The room check is off for this one save and on again before the result is looked at, so
        // the failure return below cannot leave it off.
        ops->set_noroomcheck(true);
        bar->cmdadd_click();
        ops->set_noroomcheck(false);
        // A save that works leaves edit mode; still being in it means that nothing was stored.
        if (ops->reser_editmode()) {
            // the hidden form's edit is undone and its lock let go: nobody would see it
            bar->cmdedit_click(true);
            return fail(QStringLiteral("Speichern nicht möglich!"));
        }
        // Reached only after a save, so reservations that are gone do not count in the progress
        // line.
        ++counter;
    }
    return true;
}

}  // namespace takeover
