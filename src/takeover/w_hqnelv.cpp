/*
 * Keeps the takeover's inputs in a one-row work table and runs the takeover from them. The
 * constructor creates the table, put_defaults() fills it with the variant's values, and inputs()
 * reads it back as the engine's structure. convert() passes its gates in a fixed order, which are
 * the security level, errors.txt, the house, the question and the engine's readiness check, before
 * the steps run. Notices and the log are shown only afterwards. The run state is made at the first
 * conversion that gets that far and is used again by later ones.
 */
#include "takeover/w_hqnelv.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include "desk_api/reser_pool.h"
#include "engines/takeover/error_file.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/house_code_picker.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/os/clock.h"
#include "takeover/text_file_window.h"

using namespace engines::takeover;

namespace takeover {

namespace {

// One alias for all the variants; the object name is what tells the forms apart.
const QString alias = QStringLiteral("w_hqnelv");
// Decodes as UTF-8, which the umlauts in the messages below need.
QString s(const char* t) { return QString::fromUtf8(t); }

// Each name stands for three columns, for example karte1, karte1alt and karte1alt2. The position
// here is the index into karte, kartealt and kartealt2 of the inputs.
const char* const card_fields[5] = {"karte1", "karte2", "karte3", "karte4", "karte5"};

// Writes the table definition that table_def::parse reads, one field a line: 3 + 10 + 5 x 3 + 2 =
// 30 fields. A new input needs its field here, its default in put_defaults() and its line in
// inputs().
QString layout_text()
{
    QString t = s("table w_hqnelv\nfield org C 3\nfield firm C 3\nfield departure D\n");
    for (const char* f : {"bank", "transfer", "bankalt", "bankalt2", "account_ca", "account_s", "account_d", "account_p", "account_c",
                          "account_l"})
        t += s("field ") + s(f) + s(" C 15\n");
    for (const char* k : card_fields)
        t += s("field ") + s(k) + s(" C 15\nfield ") + s(k) + s("alt C 15\nfield ") + s(k) + s("alt2 C 15\n");
    t += s("field check1 L\nfield check2 L\n");
    return t;
}

}  // namespace

// Variant one takes the default branch and so the plain name. The registration and the constructor
// both call this, so the registered name and the object name agree.
QString cash_form_name(engines::takeover::cash::variant v)
{
    switch (v) {
    case engines::takeover::cash::variant::two: return s("w_hqnelv2");
    case engines::takeover::cash::variant::three: return s("w_hqnelv3");
    default: return s("w_hqnelv");
    }
}

// The order counts: the work table must exist, have its row and be filled before the page is built
// on its fields.
w_hqnelv::w_hqnelv(engines::takeover::cash::variant v, QWidget* parent)
    : nelvform(QStringLiteral("w_hqnelv"), parent), build(*this, nullptr, alias, QString()), variant_(v)
{
    lorgfirm = false;
    // The base class is given w_hqnelv for every variant; from here on the object carries its
    // variant's own name.
    setObjectName(cash_form_name(v));
    // The journal tables are not among them: the house preparation holds them to itself.
    using b = db::buffering;
    // s_reser is listed twice, once unbuffered and once as s_reser1 with row buffering.
    const environment_table tables[] = {
        {s("c_pool"), {}, s("lkey"), b::row},           {s("c_label"), {}, s("lkey"), b::row},
        {s("c_check"), {}, s("lkey"), b::row},          {s("c_check_d"), {}, s("lkey"), b::row},
        {s("c_code"), {}, s("lkey"), b::row},           {s("c_code_d"), {}, s("lkey"), b::row},
        {s("c_number"), {}, s("lkey"), b::table},       {s("s_firm"), {}, s("lkey"), b::none},
        {s("s_zip"), {}, s("lkey"), b::row},            {s("s_reser"), {}, s("lkey"), b::none},
        {s("s_guest"), {}, s("lkey"), b::none},         {s("s_article"), {}, s("lkey"), b::table},
        {s("s_pricelist"), {}, s("lkey"), b::table},    {s("c_genera"), {}, s("lkey"), b::none},
        {s("s_dates"), {}, s("termdate"), b::none},     {s("s_reser"), s("s_reser1"), s("lkey"), b::row},
        {s("s_article_p"), {}, {}, b::table},           {s("s_suppli"), {}, s("lkey"), b::table},
    };
    open_data_environment(tables);
    // append() gives the table its one row, the row that put_defaults() writes, the page edits and
    // inputs() reads.
    session().create_work(alias, db::table_def::parse(layout_text(), s("hqfix"))).append();
    session().select(alias);
    put_defaults();
    cmdRefresh = new nelvcmdbutton(s("cmdRefresh"), this);
    cmdClose = new nelvcmdbutton(s("cmdClose"), this);
    using namespace forms;
    std::vector<page_item> cards;
    // Two entries per card: the account itself, then its two "alt" accounts side by side in one
    // row.
    for (const char* k : card_fields) {
        cards.push_back(text(s(k)).width(110));
        cards.push_back(row(s(k) + s("alt"), {text(s(k) + s("alt")).width(110), text(s(k) + s("alt2")).width(110)}));
    }
    // The lambda for the description box reads i_firm when the widget is asked for, not while this
    // list is put together, when i_firm can still be null.
    page_item left = column({picker(s("org")).into(i_org),
                             row(s("firm"), {picker(s("firm"))
                                                 .as([](const QString& name, QWidget* page) {
                                                     return new house_code_picker(name, s("i_org"), page);
                                                 })
                                                 .no_description()
                                                 .into(i_firm),
                                             widget([this](QWidget*) -> QWidget* { return i_firm->description_box; }).stretch(1)}),
                             text(s("departure")),
                             text(s("bank")).width(110),
                             text(s("transfer")).width(110),
                             row(s("bankalt"), {text(s("bankalt")).width(110), text(s("bankalt2")).width(110)}),
                             text(s("account_ca")).width(110),
                             text(s("account_s")).width(110),
                             text(s("account_d")).width(110),
                             text(s("account_p")).width(110),
                             text(s("account_c")).width(110),
                             text(s("account_l")).width(110),
                             check(s("check1")).named(s("Check1")).into(Check1),
                             check(s("check2")).named(s("Check2")).into(Check2)});
    build.place(*this, stack({columns(std::move(left), column(std::move(cards))), stretch(), buttons({cmdRefresh, cmdClose})}));
    // The house cannot be chosen here: refresh_form() writes the program's default house into the
    // row, and convert() takes it from the globals and not from these boxes.
    i_org->setEnabled(false);
    i_firm->setEnabled(false);
    cmdRefresh->setText(s("Konvertieren"));
    cmdRefresh->setDefault(true);
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { convert(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
    set_designed_size(720, 520);
    set_dialog_keys({.default_button = cmdRefresh, .buttons = true, .plain_escape = true});
}

w_hqnelv::~w_hqnelv() = default;

// Puts the default house and the variant's values into the row. The engine gets today's date along
// with the variant, and the departure shown at the start is the one it returns.
void w_hqnelv::put_defaults()
{
    db::cursor& w = *cursor(alias);
    const engines::takeover::cash::inputs in = engines::takeover::cash::defaults(variant_, os::clock::today().to_qdate());
    const auto& g = framework::g();
    w.replace(s("org"), xbase::value(g.inst.g_org));
    w.replace(s("firm"), xbase::value(g.inst.g_firm));
    w.replace(s("departure"), xbase::value(xbase::date::from_qdate(in.departure)));
    const std::pair<const char*, QString> texts[] = {
        {"bank", in.bank},           {"transfer", in.transfer},     {"bankalt", in.bankalt},     {"bankalt2", in.bankalt2},
        {"account_ca", in.account_ca}, {"account_s", in.account_s}, {"account_d", in.account_d}, {"account_p", in.account_p},
        {"account_c", in.account_c}, {"account_l", in.account_l},
    };
    for (const auto& [f, v] : texts)
        w.replace(s(f), xbase::value(v));
    // For k = 0 this fills karte1, karte1alt and karte1alt2 from element 0 of the three arrays.
    for (int k = 0; k < 5; ++k) {
        w.replace(s(card_fields[k]), xbase::value(in.karte[k]));
        w.replace(s(card_fields[k]) + s("alt"), xbase::value(in.kartealt[k]));
        w.replace(s(card_fields[k]) + s("alt2"), xbase::value(in.kartealt2[k]));
    }
    w.replace(s("check1"), xbase::value(in.suppliers));
    w.replace(s("check2"), xbase::value(in.supplier_postings));
}

// Reads the table's row and not the widgets. org and firm are left out, since convert() takes the
// house from the globals.
engines::takeover::cash::inputs w_hqnelv::inputs() const
{
    // The cast is there only to reach cursor() from a const method; nothing is written through it.
    db::cursor& w = *const_cast<w_hqnelv*>(this)->cursor(alias);
    // Character fields have a fixed width of 15, so a four-character account can come back with
    // eleven blanks behind it. Trailing blanks are cut, a blank field becomes empty, and leading
    // blanks stay.
    auto t = [&](const QString& f) {
        QString v = w.text(f);
        while (v.endsWith(u' '))
            v.chop(1);
        return v;
    };
    engines::takeover::cash::inputs in;
    in.departure = w.day(s("departure")).to_qdate();
    in.bank = t(s("bank"));
    in.transfer = t(s("transfer"));
    in.bankalt = t(s("bankalt"));
    in.bankalt2 = t(s("bankalt2"));
    in.account_ca = t(s("account_ca"));
    in.account_s = t(s("account_s"));
    in.account_d = t(s("account_d"));
    in.account_p = t(s("account_p"));
    in.account_c = t(s("account_c"));
    in.account_l = t(s("account_l"));
    for (int k = 0; k < 5; ++k) {
        in.karte[k] = t(s(card_fields[k]));
        in.kartealt[k] = t(s(card_fields[k]) + s("alt"));
        in.kartealt2[k] = t(s(card_fields[k]) + s("alt2"));
    }
    in.suppliers = w.logical(s("check1"));
    in.supplier_postings = w.logical(s("check2"));
    return in;
}

// The base class goes first; caption, refresh and focus build on what it has set up.
void w_hqnelv::init()
{
    nelvform::init();
    desk_api::reser_pool::as_reser().release_reser_hide();
    // A variant without a caption keeps the title the window already has.
    if (const QString caption = engines::takeover::cash::caption_of(variant_); !caption.isEmpty())
        setWindowTitle(caption);
    refresh_form();
    // No member holds the departure field, so it is looked up by its name on the page; if it is
    // not found, the focus stays where it is.
    if (QWidget* first = findChild<QWidget*>(s("i_departure")))
        first->setFocus();
}

// Writes the house into the row before the base refresh, so that the boxes show the current
// default house. The other fields keep what was typed. Without the work table only the base
// refresh is done.
void w_hqnelv::refresh_form()
{
    if (db::cursor* w = cursor(alias)) {
        const auto& g = framework::g();
        w->replace(s("org"), xbase::value(g.inst.g_org));
        w->replace(s("firm"), xbase::value(g.inst.g_firm));
    }
    nelvform::refresh_form();
}

// Shows the warning and returns false, so that convert() can report and leave in one statement.
bool w_hqnelv::fail(const QString& text)
{
    forms::messages::tell(s("Fehler"), text, forms::notice_icon::warning, this, form_name());
    return false;
}

bool w_hqnelv::convert()
{
    if (framework::g().user.g_seclevel < QLatin1String("30"))
        return fail(s("Die Datenübernahme ist Administratoren (Sicherheitsstufe 30) vorbehalten."));
    const engines::takeover::cash::inputs in = inputs();
    // The log is opened before the question and before any step, so no takeover starts without
    // one. Each return after a successful open has to close it first, as those below do.
    error_file errors(framework::program_folder(), s("errors.txt"));
    QString why;
    if (!errors.open(&why))
        return fail(s("errors.txt kann nicht angelegt werden: ") + why);
    const auto& g = framework::g();
    // One run state for the form's life: the journal tables it holds stay held between runs.
    if (!run_)
        run_ = std::make_unique<engines::takeover::cash::cash_takeover>(session(), nelv1, variant_, engines::takeover::cash::places{framework::program_folder()});
    // run_ outlives a single run, so the last run's notices are dropped here or they would be
    // shown again.
    run_->notices.clear();
    if (!run_->find_house(framework::house_key(g.inst.g_org, g.inst.g_firm))) {
        errors.close();
        return fail(s("Das Haus muß in den Stammdaten bereits angelegt sein!"));
    }
    forms::question q;
    q.source = form_name();
    q.caption = s("Achtung");
    // The question has to name what the run deletes. Variant one adds the articles and prices; the
    // others end with a full stop after the house.
    q.message = s("Wollen Sie die ausgewählten Daten überschreiben?\n\nGelöscht werden dabei das Journal aller Häuser und alle "
                  "anderen Häuser als ") +
                g.inst.g_org + u' ' + g.inst.g_firm + (variant_ == engines::takeover::cash::variant::one ? s(", dazu alle Artikel und Preise.") : s("."));
    q.buttons = {s("OK"), s("Abbrechen")};
    q.icon = forms::notice_icon::question;
    // The last way out before the readiness check and the steps.
    if (!forms::messages::ask(q, this)) {
        errors.close();
        return false;
    }
    {
        // the wait cursor goes however the run ends (an error of the store goes on to the
        // program's error handler)
        struct wait_cursor {
            wait_cursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
            ~wait_cursor() { QApplication::restoreOverrideCursor(); }
        } waiting;
        // When the check refuses, no step runs. The error flag is then set by hand, so that the
        // closing message and the return value still report a failure.
        if (run_->check_ready(in))
            run_->run_steps(in, errors);
        else
            run_->fileerror = true;
    }
    // Stands outside the block above, so the wait cursor is already gone while these messages wait
    // for an answer.
    for (const engines::takeover::cash::notice& n : run_->notices)
        forms::messages::tell(n.caption, n.text, forms::notice_icon::warning, this, form_name());
    const bool ok = !run_->fileerror;
    forms::messages::tell(s("Beendet"), ok ? s("Die gewünschten Daten wurden konvertiert.") : s("Es sind Fehler aufgetreten."),
                          forms::notice_icon::information, this, form_name());
    // The path is taken first and the file closed next, because show_text_file() opens it again
    // for reading.
    const QString path = errors.path();
    errors.close();
    // After close() only local values are used. The text window is created without this form as
    // its parent, so it does not go with it.
    if (ok)
        close();
    show_text_file(s("w_nelverr"), path);
    return ok;
}

}  // namespace takeover
