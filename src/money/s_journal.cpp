/*
 * Drives a browsing form over journal heads, with the current head's lines beside them and buttons
 * to search and void. formpos and journal define which heads are in scope: workstation_scope sets
 * both, choose_desk replaces only the desk, and browse_ applies them to the heads cursor. The
 * bar's refresh hook then moves the lines to the new head and resets the buttons, so code that
 * moves the head cursor has to end in navrefresh and refresh_form. A successful void leaves the
 * voided lines in void_, and the receipt is built from these straight afterwards.
 */
#include "money/s_journal.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QStyleOptionViewItem>

#include "desk_api/desk_drawer.h"
#include "engines/common/code_slots.h"
#include "engines/money/journal_codes.h"
#include "framework/forms/form_control.h"
#include "framework/forms/grid_delegate.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvingrid.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/report_output.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/report/exposed_object.h"
#include "platform/report/layout_finder.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace money {

using xbase::decimal;

namespace {

using xbase::s;
// Serves as table name, alias and cursor key alike, so these uses depend on one string.
const QString heads = QStringLiteral("s_jhead");

// The list's columns, left to right.
const char* const list_fields[] = {"jposno",    "jinvno", "transact", "amount",     "currency", "wdate", "jdayno", "journal",
                                   "journalno", "journalpno", "reg",   "jaddress2",  "atransact", "user", "org",   "firm"};
// Positions in list_fields, counted from 0; the delegate and the cell_text hook choose their rule
// by these numbers. A field inserted ahead of amount would make amount column 4 while c_amount
// still says 3.
enum { c_transact = 2, c_amount = 3, c_jdayno = 6, c_reg = 10, c_name = 11, c_atransact = 12 };
// The lines grid adds its columns in this order, and its cell_text hook uses the column number as
// an index back into the array. Fields can therefore change places here without a number to adjust
// elsewhere.
const char* const line_fields[] = {"jben_date", "jreal_date", "jtype",  "article", "account_j", "artd1",     "jquantity",
                                   "pricea",    "amount",     "currency", "jdiscount", "vat",     "account_c", "jbtext",
                                   "jrefno",    "eamount",    "ecurrency", "arrivals", "overnights", "jbuilder", "jstate"};

QString masked(const decimal& v) { return xbase::transform(xbase::value(v), QStringLiteral("9999,999,999.99")).trimmed(); }

// CR LF and a bare LF both end a line. A text that starts with a line break gives an empty result
// even when later lines are filled, and callers then try the other address field.
QString first_line(const QString& t)
{
    const QString one = QString(t).replace(s("\r\n"), s("\n")).section(u'\n', 0, 0);
    return one.trimmed();
}

// Reads the cursor's current record, for the detail pages. The list cells make the same
// calculation from the model's row, so a change to the inputs belongs in both places.
decimal shown_of(const db::cursor& h)
{
    const decimal pay[4] = {h.number(s("jpamount1")), h.number(s("jpamount2")), h.number(s("jpamount3")), h.number(s("jpamount4"))};
    return engines::money::journal::shown_amount(h.number(s("amount")), pay);
}

// The heads' list: the shown amount, in red on storno heads and grey on voided ones; the
// names of the transaction and the accounting type; the shift with its mask.
class heads_delegate : public forms::grid_delegate {
public:
    heads_delegate(nelvgrid& grid, s_journal& form) : forms::grid_delegate(&grid), grid_(grid), form_(form) {}
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override
    {
        // The base fills the whole option first; a colour set before this call could be
        // overwritten by it.
        forms::grid_delegate::initStyleOption(o, i);
        db::cursor* c = grid_.source();
        if (!c || i.column() != c_amount)
            return;
        // Reads the state from the row being painted, not from the cursor's current record, which
        // is the selected head. A value that is not text counts as an empty state.
        const auto text = [&](const char* f) {
            const xbase::value v = grid_.model_().field_at(i.row(), c->field_index(s(f)));
            return v.is_text() ? v.text() : QString();
        };
        const QColor colour = s_journal::amount_colour(text("jstate"));
        // the current row stays white on blue, readable
        if (colour.isValid())
            o->palette.setColor(QPalette::Text, colour);
        (void)form_;
    }

private:
    nelvgrid& grid_;
    s_journal& form_;
};

}  // namespace

// Compares the state exactly, without trimming. Other states give an invalid QColor, which the
// delegate takes as leave the palette alone.
QColor s_journal::amount_colour(const QString& jstate)
{
    if (jstate == engines::money::journal::state::storno)
        return QColor(224, 0, 0);
    if (jstate == engines::money::journal::state::voided)
        return QColor(128, 128, 128);
    return {};
}

s_journal::~s_journal() = default;

// lines_build starts with no grid, because the lines grid comes into being only while Page2 is put
// together; set_grid supplies it then.
s_journal::s_journal(QWidget* parent)
    : forms::config_editor(QStringLiteral("s_journal"), {.table = heads, .alias = heads, .keycheck = QString(), .house = true}, parent),
      lines_build(*this, nullptr, QStringLiteral("s_journal"))
{
    cmdexpert = false;
    // The list opens, and comes back after a house switch, on the scope's last head.
    lstartatend = true;
    db::cursor& h = session().at(heads);
    open_table(QStringLiteral("s_journal"), QStringLiteral("s_journal"), QStringLiteral("ident"));
    open_table(QStringLiteral("s_reser"), QStringLiteral("s_reser"), QStringLiteral("lkey"));
    open_table(QStringLiteral("s_dta"), QStringLiteral("s_dta"), QStringLiteral("jinvno"));
    session().select(heads);
    browse_ = std::make_unique<engines::money::journal_browse>(session(), h);
    // journal_void is handed *booking_, so booking_ has to exist first. The members are declared
    // in the same order and destroyed in reverse, so void_ goes before the object it was given.
    booking_ = std::make_unique<engines::money::desk_booking>(session(), nelv1, framework::g());
    void_ = std::make_unique<engines::money::journal_void>(session(), nelv1, *booking_);
    // While the form is not visible, the question counts as answered yes and no message box opens.
    void_->ask = [this](const QString& row) { return isVisible() ? forms::messages::ask(nelv1, row, this) : true; };

    using namespace forms;
    // These controls are created without a parent and handed to place_above further down; the
    // handlers connected below rely on all of them existing.
    x_posd = new QComboBox;
    x_posd->setObjectName(s("x_posd"));
    posd_stat = new QLabel;
    posd_stat->setObjectName(s("posd_stat"));
    f_search = new QComboBox;
    f_search->setObjectName(s("f_search"));
    samount = new QLabel;
    samount->setObjectName(s("samount"));
    x_amount = new nelvtextbox(s("x_amount"));
    x_amount2 = new nelvtextbox(s("x_amount2"));
    x_amount2->setInputMask(s("99.99"));
    csearch = new nelvcmdbutton(s("csearch"), nullptr, s("csearch2"));
    cvoid = new nelvcmdbutton(s("cvoid"));
    csearch->setDefault(false);

    for (const char* f : list_fields) {
        nelvingrid& c = build.add_column(QString::fromLatin1(f));
        if (QLatin1String(f) == QLatin1String("amount"))
            c.alignright = 1;
    }
    grid->setItemDelegate(new heads_delegate(*grid, *this));
    grid->model_().set_alignment(c_amount, Qt::AlignRight | Qt::AlignVCenter);
    const int jpamount1 = h.field_index(s("jpamount1"));
    // Turns stored text into what the list shows. Companion fields come from the same model row
    // through field_at, so a cell does not depend on which head is current.
    grid->model_().cell_text = [this, jpamount1](int row, int column, const QString& text) -> QString {
        cursor_model& m = grid->model_();
        db::cursor& c = *cursor(heads);
        const auto number = [&](const char* f) {
            const xbase::value v = m.field_at(row, c.field_index(s(f)));
            return v.is_numeric() ? v.number() : decimal();
        };
        switch (column) {
        case c_transact:
            return nelv1.code_descript(s("transact"), xbase::value(text)).trimmed();
        // A blank code shows as blank, without a lookup.
        case c_atransact:
            return text.trimmed().isEmpty() ? QString() : nelv1.code_descript(s("atransact"), xbase::value(text)).trimmed();
        case c_amount: {
            const decimal pay[4] = {number("jpamount1"), number("jpamount2"), number("jpamount3"), number("jpamount4")};
            (void)jpamount1;
            return masked(engines::money::journal::shown_amount(number("amount"), pay));
        }
        // Puts separators into the first ten characters: 1234567890 becomes 1234-56-78/90.
        // Anything shorter is shown as stored, and characters after the tenth are dropped.
        case c_jdayno:
            return text.size() >= 10 ? text.left(4) + u'-' + text.mid(4, 2) + u'-' + text.mid(6, 2) + u'/' + text.mid(8, 2) : text;
        case c_reg:
            return text.trimmed();
        // The column is bound to jaddress2, but the first line of jaddress wins when it is not
        // empty. shown_text applies the same rule for hname.
        case c_name: {
            const xbase::value a = m.field_at(row, c.field_index(s("jaddress")));
            const QString one = a.is_text() ? first_line(a.text()) : QString();
            return one.isEmpty() ? first_line(text) : one;
        }
        default:
            return text;
        }
    };

    // An unbound text that fetches its own content at each refresh through put. The name is copied
    // into a QString because the refresh runs long after this lambda has returned.
    const auto shown = [this](const char* name) {
        const QString field = QString::fromLatin1(name);
        return forms::text(field).unbound().refreshed([this, field] { put(field); });
    };
    // Called once for each of Page2, Page3 and Page4, so each of these pages gets its own set of
    // head controls.
    const auto details = [&] {
        return columns(column({forms::text(s("jposno")).width(50), forms::text(s("jinvno")).width(100),
                               shown("transname").width(220),
                               row(s("showamount"), {shown("showamount").width(130), forms::text(s("currency")).width(50)}),
                               row(s("eamount"), {forms::text(s("eamount")).width(130), forms::text(s("ecurrency")).width(50)}),
                               forms::text(s("wdate")).width(170), shown("shift").width(120), forms::text(s("journal")).width(40),
                               forms::text(s("journalno")).width(100)}),
                       column({forms::text(s("journalpno")).width(140), forms::text(s("reg")).width(110), shown("hname"),
                               shown("atransname"), forms::text(s("user")).width(110),
                               row(s("org"), {forms::text(s("org")).width(50), forms::text(s("firm")).width(50)}),
                               forms::text(s("jblockno")).width(100), forms::text(s("openstatus")).width(30)}));
    };
    // lines is assigned inside this argument list, so it is null until the call is evaluated.
    // set_grid and the cell_text hook have to come after it.
    build.page(QStringLiteral("Page2"), stack({details(), fill(lines = new nelvgrid(QStringLiteral("NelvGrid2"), s("s_journal"), nullptr))}));
    lines_build.set_grid(lines);
    for (const char* f : line_fields)
        lines_build.add_column(QString::fromLatin1(f));
    lines->model_().cell_text = [this](int row, int column, const QString& text) -> QString {
        cursor_model& m = lines->model_();
        db::cursor& j = *cursor(s("s_journal"));
        const auto value = [&](const char* f) { return m.field_at(row, j.field_index(s(f))); };
        const QString field = QString::fromLatin1(line_fields[column]);
        // Type and subtype share one column, joined without a separator.
        if (field == u"jtype") {
            const xbase::value sub = value("jsubtype");
            return text + (sub.is_text() ? sub.text() : QString());
        }
        // A line without article text shows the description of its account instead; with no
        // account either, the cell stays as it is.
        if (field == u"artd1" && text.trimmed().isEmpty()) {
            const xbase::value a = value("account_j");
            return a.is_text() && !a.text().trimmed().isEmpty() ? nelv1.code_descript(s("account"), a).trimmed() : text;
        }
        // Zero is shown as an empty cell in these columns. Text that does not parse counts as zero
        // and is blanked as well.
        if (field == u"jquantity" || field == u"pricea" || field == u"jdiscount" || field == u"arrivals" || field == u"overnights") {
            const decimal d = decimal::parse(text.trimmed()).value_or(decimal());
            return d.is_zero() ? QString() : text;
        }
        // Shows the code followed by the rate in five places with two decimals: code 1 at 19
        // percent gives "1 19.00". Only a blank code together with a zero rate leaves the cell
        // empty; a code with a zero rate still shows the zero.
        if (field == u"vat") {
            const xbase::value rate = value("jtax");
            const decimal r = rate.is_numeric() ? rate.number() : decimal();
            if (text.trimmed().isEmpty() && r.is_zero())
                return {};
            return text + u' ' + xbase::str(r, 5, 2);
        }
        // The rounding part is stored apart from the amount, so both are added before masking:
        // 10.02 with a rounding of -0.02 is shown as 10.00.
        if (field == u"eamount") {
            const xbase::value e = value("eamount"), r = value("eround");
            const decimal sum = (e.is_numeric() ? e.number() : decimal()) + (r.is_numeric() ? r.number() : decimal());
            return masked(sum);
        }
        return text;
    };
    build.page(QStringLiteral("Page3"), stack({details(), forms::memo(s("htexts")).unbound().height(220).refreshed([this] {
                                                   put(s("htexts"));
                                               })}));
    build.page(QStringLiteral("Page4"),
               stack({details(),
                      columns(column({row(s("voidreason"), {forms::text(s("voidreason")).width(40), shown("d_vreason").width(200)}),
                                      row(s("voidmethod"), {forms::text(s("voidmethod")).width(40), shown("d_vmethod").width(200)}),
                                      row(s("jvposno"), {forms::text(s("jvposno")).width(50), forms::text(s("jvinvno")).width(100)}),
                                      forms::text(s("docnum")), forms::text(s("factura")).width(50), forms::text(s("suppli")),
                                      forms::text(s("article")).width(100)}),
                              column({forms::memo(s("message")).height(80), forms::memo(s("signature")).height(120)}))}));

    bar->browse_only = true;
    // The scope holds the heads of every house that share journal code and desk; the house
    // (its button) decides the desk, the journal code and which heads a search may reach.
    bar->every_house = true;
    // Runs with the bar's own refresh, which is how the lines and the button states follow the
    // head without each caller updating them.
    bar->hooks.navrefreshadd = [this] {
        show_lines();
        refresh_state();
    };
    place_above(column({row(s("x_posd"), {widget(x_posd).fixed_width(260), widget(posd_stat).width(20), stretch()}),
                        row(s("f_search"), {widget(f_search).fixed_width(230), widget(samount).min_width(120),
                                            widget(x_amount).width(140), widget(x_amount2).width(60), widget(csearch),
                                            stretch(), widget(cvoid)})}));
    set_designed_size(900, 560);

    // activated fires for a choice by the user, not for setCurrentIndex, so filling the lists in
    // code does not start these handlers. An index outside desks_ yields an empty code, which
    // choose_desk ignores.
    connect(x_posd, qOverload<int>(&QComboBox::activated), this, [this](int k) { choose_desk(desks_.value(k)); });
    connect(f_search, qOverload<int>(&QComboBox::activated), this, [this](int) { search_type_changed(); });
    connect(csearch, &QPushButton::clicked, this, [this] { search_click(); });
    connect(cvoid, &QPushButton::clicked, this, [this] { void_click(); });
    // A changed value ends a running repeat search: the next press starts afresh, and the button
    // goes back to its first face. textEdited ignores setText, so clearing the field in code does
    // not pass through here.
    connect(x_amount, &QLineEdit::textEdited, this, [this] {
        again_ = false;
        csearch->show_face(1);
    });
    connect(x_amount2, &QLineEdit::textEdited, this, [this] {
        again_ = false;
        csearch->show_face(1);
    });
    // The scope is set before the bar starts, so the list reads its rows once, and opens on
    // the scope's last head after the bar's own start.
    workstation_scope();
    browse_->set_scope(journal, formpos);
    on_start([this] {
        csearch->init_texts(nelv1);
        cvoid->init_texts(nelv1);
        // the form's house is settled now (the user's, or the opener's)
        browse_->set_house(form_house());
        read_scope();
        bar->cmdend_click();
        refresh_state();
    });
}

// The house part runs only when both calls in the condition succeed; the base refresh runs in
// either case, since other methods here use this one simply to redraw.
void s_journal::refresh_form()
{
    // Another house (perhaps in another installation): its desk, journal code and desk list;
    // the bar then puts the list on the new scope's last head.
    if (initialize() && lorgfirmrefresh())
        house_scope();
    forms::config_editor::refresh_form();
}

void s_journal::house_scope()
{
    // Has to come first: the scope below is made from the formpos and journal it sets. A desk the
    // user had chosen is replaced by the workstation's.
    workstation_scope();
    browse_->set_scope(journal, formpos);
    // the list read anew, also where the house's desk and journal code are those shown
    session().at(heads).refresh();
    browse_->set_house(form_house());
    read_scope();
    again_ = false;
    csearch->show_face(1);
}

void s_journal::workstation_scope()
{
    // The workstation's desk (the framework's desk display) and the journal code.
    const framework::globals& g = framework::g();
    // Tries the most specific key first: workstation with user desk, then workstation alone, then
    // user desk alone behind four blanks. The first hit ends the loop and leaves its row current
    // in nelv1, where the next statement reads control().
    bool found = false;
    for (const QString& code : {g.run.g_pos + u' ' + g.user.g_userpos, g.run.g_pos, QStringLiteral("    ") + g.user.g_userpos})
        if ((found = nelv1.code(s("pos"), xbase::value(code))))
            break;
    // Without a matching row the desk becomes "***", so formpos is not empty after this method.
    formpos = found ? nelv1.control().left(3) : s("***");
    // The first two characters of the journalno counter row; two blanks stand for a missing row.
    journal = nelv1.number(s("journalno")) ? nelv1.c_number().text(s("anumber")).left(2) : s("  ");
}

// Rebuilds both drop-down lists for the current scope. formpos and journal must be set already,
// because fill_desks searches by them.
void s_journal::read_scope()
{
    fill_desks();
    // the search types, the initial one from the field's rule
    f_search->clear();
    QStringList types;
    // SR goes to the first code of the list and NR to each following one. The codes are all
    // collected before the descriptions are looked up, so no lookup falls between two steps of the
    // walk.
    if (nelv1.code_list(s("SR"), s("search")))
        do
            types << nelv1.c_code().text(s("code")).trimmed();
        while (nelv1.code_list(s("NR"), s("search")));
    for (const QString& code : types)
        f_search->addItem(code + s("  ") + nelv1.code_descript(s("search"), xbase::value(code)).trimmed(), code);
    // A rule without a text default gives type 1, and a default that is not among the codes falls
    // back to the first entry.
    const xbase::value initial = nelv1.default_value(s("search"), xbase::value(s("1")));
    const int at = f_search->findData(initial.is_text() ? initial.text().trimmed() : s("1"));
    f_search->setCurrentIndex(at < 0 ? 0 : at);
    // Called by hand because setCurrentIndex does not fire activated; the label and the tolerance
    // field would otherwise keep the state of the previous type.
    search_type_changed();
    const int k = desks_.indexOf(formpos);
    if (k >= 0)
        x_posd->setCurrentIndex(k);
}

// Builds the desk list without duplicates: the current desk, the others in the order found, then
// the safe. With current desk 101, heads for 101, 102 and 900, and safe 900, the result is 101,
// 102, 900. If the desk has no posd row, it stands alone.
void s_journal::fill_desks()
{
    desks_.clear();
    desks_ << formpos;
    QString safe;
    if (nelv1.code(s("posd"), xbase::value(formpos))) {
        safe = engines::common::posd_control(nelv1.control()).safe_desk();
        // Desk by desk through the heads of the journal code: each step one seek past the
        // desk found before, at most 100 steps.
        QStringList others;
        QString after;
        for (int step = 0; step < 100; ++step) {
            const QString next = engines::money::journal_browse::next_desk(session(), journal, after);
            if (next.isEmpty())
                break;
            // The search position keeps the code as found, and only the copy used for comparing is
            // trimmed.
            after = next;
            const QString d = next.trimmed();
            // The current desk is already in the list and the safe is added after the loop, so
            // both are passed over here.
            if (!d.isEmpty() && d != formpos && d != safe)
                others << d;
        }
        desks_ << others;
        if (!safe.isEmpty() && safe != formpos)
            desks_ << safe;
    }
    x_posd->clear();
    for (const QString& d : desks_)
        x_posd->addItem(d + s("  ") + nelv1.code_descript(s("posd"), xbase::value(d)).trimmed());
    // A choice needs both a second desk and the user's safe right; otherwise the list only
    // displays the desk.
    x_posd->setEnabled(desks_.size() > 1 && framework::g().user.g_possafe == u"Y");
}

QStringList s_journal::desks() const { return desks_; }

// Also callable from code, hence the combo box is brought into line with the desk. The scope is
// set before the cursor is reread and moved to its last head, and the bar is refreshed only then,
// so that the hook sees the final head.
void s_journal::choose_desk(const QString& desk)
{
    if (desk.isEmpty())
        return;
    formpos = desk;
    const int k = desks_.indexOf(desk);
    if (k >= 0)
        x_posd->setCurrentIndex(k);
    browse_->set_scope(journal, formpos);
    session().at(heads).refresh();  // the desk's heads read anew, also where it was the one shown
    browse_->last();
    // A repeat would go on from a hit on the previous desk, so the next search starts anew.
    again_ = false;
    csearch->show_face(1);
    bar->navrefresh();
    refresh_form();
}

void s_journal::refresh_state()
{
    // The desk's state: "C" while it is closed.
    QString state;
    {
        // The guard is confined to this block so that the counter cursor has its order back as
        // soon as the lookup is done.
        db::cursor& c = nelv1.c_number();
        db::order_guard keep(&c);
        // The state is the twelfth character of the desk's counter row. With no such row the label
        // is cleared.
        if (nelv1.number(s("pos-") + formpos.trimmed().toLower()))
            state = c.text(s("anumber")).mid(11, 1);
    }
    posd_stat->setText(state);
    db::cursor& h = *cursor(heads);
    // A cursor can stand on a record outside the scope, so both tests are needed before a head
    // counts as current.
    const bool any = h.on_row() && h.in_scope();
    const framework::globals& g = framework::g();
    // Voiding needs the user's own right and also an enabled cmd3 on the bar; during editing the
    // button is off regardless.
    const bool may_void = g.user.g_void == u"Y" && !bar->button_disabled(s("cmd3"));
    cvoid->setEnabled(any && may_void && !bar->editmode());
    csearch->setEnabled(any);
}

// Fits the label and inputs to the chosen type and discards what was typed for the one before.
void s_journal::search_type_changed()
{
    const QString type = f_search->currentData().toString();
    // Entries read "code, two blanks, description"; this takes everything after the first pair of
    // blanks.
    const QString name = f_search->currentText().section(s("  "), 1);
    if (type == u"2") {
        nelv1.readlabel(s("LA"), s("samount"));
        samount->setText(nelv1.label());
    } else {
        // A description such as "Invoice (number)" becomes the label "Invoice:"; one without a
        // bracket is used unchanged and gets no colon.
        samount->setText(name.contains(u'(') ? name.section(u'(', 0, 0).trimmed() + u':' : name);
    }
    x_amount->setText({});
    x_amount2->setText({});
    x_amount2->setVisible(type == u"2");
    again_ = false;
    csearch->show_face(1);
}

bool s_journal::search_click()
{
    engines::money::journal_browse::search q;
    q.type = engines::money::journal_browse::search_type(f_search->currentData().toString().toInt());
    q.value = x_amount->text();
    // An empty or unreadable tolerance means zero.
    q.tolerance = decimal::parse(x_amount2->text().trimmed()).value_or(decimal());
    // Only amount and reservation searches can be continued with a second press; the other types
    // start from scratch each time.
    const bool repeats = q.type == engines::money::journal_browse::search_type::amount ||
                         q.type == engines::money::journal_browse::search_type::reservation;
    // again_ is combined with repeats so that a flag left set cannot turn another type into a
    // continuation.
    const bool found = browse_->find(q, again_ && repeats, bar->endfile());
    // A miss leaves the display and the repeat state as they were and shows no message; the caller
    // learns of it from the return value.
    if (found) {
        if (repeats) {
            again_ = true;
            csearch->show_face(2);
        }
        bar->navrefresh();
        refresh_form();
    }
    return found;
}

// The conditions are tested here too, not just through the enabled button, because this method is
// public. The outcome stays in last_void_ for last_void().
bool s_journal::void_click()
{
    db::cursor& h = *cursor(heads);
    if (!h.on_row() || !h.in_scope() || bar->editmode())
        return false;
    last_void_ = void_->run(formpos, h.recno());
    const engines::money::void_outcome& o = last_void_;
    if (!o) {
        // A list of collected errors takes precedence over the single reason, so only one of the
        // two is shown.
        if (!o.errors.isEmpty()) {
            m_errormsg::show_messages(o.errors.join(s("\r\n")) + s("\r\n"), true);
        } else if (!o.why().isEmpty()) {
            // the form's row; a store error goes to the log
            forms::messages::tell(nelv1, o.told.told_as(o.why()), this);
        }
        if (o.reversal_kept)
            forms::messages::tell(nelv1, s("msgbox48"), forms::notice_icon::warning, this);
    } else {
        // An error window left from an earlier attempt is taken away once a void succeeds.
        if (m_errormsg::find())
            m_errormsg::release_window();
        // the desk's drawer opens for the storno's money, then the void receipt prints
        desk_api::desk_drawer::open(nelv1, formpos);
        print_receipt();
    }
    // Done after failure as well as success, so the list and buttons reflect whatever the run left
    // in the tables.
    bar->navrefresh();
    refresh_form();
    return o.ok;
}

// Collects candidates from most to least specific. With workstation 101, desk 102 and language E
// the endings are 101E, 101, 102E, 102, E and none. A desk equal to the workstation is listed
// once, and an empty language adds no names.
QString s_journal::receipt_layout() const
{
    // reports\s_journal with the workstation, then with the desk, then alone; each in the
    // user's language first
    const framework::globals& g = framework::g();
    const QString base = QStringLiteral("reports\\s_journal");
    const QString lang = g.inst.g_language.trimmed();
    QStringList names;
    QStringList middles;
    for (const QString& m : {g.run.g_pos.trimmed(), formpos.trimmed()})
        if (!m.isEmpty() && !middles.contains(m))
            middles << m;
    // The empty middle part gives the plain layout name and has to stay last, or it would win over
    // the specific ones.
    middles << QString();
    for (const QString& middle : middles) {
        if (!lang.isEmpty())
            names << report::layout_finder::with_extension(base + middle + lang);
        names << report::layout_finder::with_extension(base + middle);
    }
    return report::layout_finder(framework::program_folder()).first_existing(names);
}

// Draws on voided_lines(), so it belongs after a successful run of void_. The request holds plain
// pointers to the session and this form, which must both outlive the output.
forms::report_output s_journal::receipt_output()
{
    forms::report_output out;
    const QString file = receipt_layout();
    if (file.isEmpty())
        return out;  // no layout: nothing is printed
    db::session& ss = session();
    // made afresh at every void: the voided head's lines as they were
    db::cursor& w = ss.remake_work(s("w_journal"), s("s_journal"));
    // The receipt's items: the payments are no items; the storno head names them.
    const int jtype = w.field_index(s("jtype"));
    // Lines of type P are left out. If the work table has no jtype field, or a row is too short to
    // hold it, the line is kept.
    for (const engines::money::storno_rows::values& v : void_->voided_lines())
        if (jtype < 0 || size_t(jtype) >= v.size() || v[size_t(jtype)].text() != u"P")
            engines::money::storno_rows::paste(w, v);
    // Pasting leaves the cursor at the rows just added, so it is set back to the first one for the
    // report.
    w.go_top();
    auto self = std::make_shared<report::exposed_object>(form_name());
    self->property_value(s("formpos"), xbase::value(formpos));
    self->property_value(s("journal"), xbase::value(journal));
    out.form = this;
    out.request.session = &ss;
    out.request.cursor = s("w_journal");
    out.request.folder = framework::program_folder();
    out.request.clock = [] { return os::clock::now(); };
    out.request.expose(s("p_this"), self);
    out.layouts = {file};
    return out;
}

// An empty layout list means no run at all. Any printer setting other than N is passed on as Y.
void s_journal::print_receipt()
{
    const forms::report_output out = receipt_output();
    if (!out.layouts.isEmpty())
        out.run(framework::g().inst.g_printer == u"N" ? s("N") : s("Y"));
}

void s_journal::keyPressEvent(QKeyEvent* e)
{
    // F8 presses the void button wherever the focus is on the form.
    if (e->key() == Qt::Key_F8 && e->modifiers() == Qt::NoModifier && cvoid->isEnabled() && cvoid->isVisible()) {
        // Accepting the event marks the key as handled, so it does not travel on to a parent
        // widget.
        e->accept();
        cvoid->setFocus();
        void_click();
        return;
    }
    forms::config_editor::keyPressEvent(e);
}

// Computes a display value from the current head; put writes it into the control of the same name.
// With no head, or for an unknown field name, the result is empty, which clears the control.
QString s_journal::shown_text(const QString& field) const
{
    db::cursor& h = *cursor(heads);
    if (!h.on_row())
        return {};
    // The lookups are not const while this method is, hence the cast.
    nelv& n = const_cast<nelv&>(nelv1);
    if (field == u"transname")
        return n.code_descript(s("transact"), h.get(s("transact"))).trimmed();
    if (field == u"showamount")
        return masked(shown_of(h));
    if (field == u"shift") {
        const QString t = h.text(s("jdayno"));
        return t.size() >= 10 ? t.left(4) + u'-' + t.mid(4, 2) + u'-' + t.mid(6, 2) + u'/' + t.mid(8, 2) : t.trimmed();
    }
    if (field == u"hname") {
        const QString one = first_line(h.text(s("jaddress")));
        return one.isEmpty() ? first_line(h.text(s("jaddress2"))) : one;
    }
    if (field == u"atransname")
        return h.text(s("atransact")).trimmed().isEmpty() ? QString() : n.code_descript(s("atransact"), h.get(s("atransact"))).trimmed();
    if (field == u"d_vreason")
        return h.text(s("voidreason")).trimmed().isEmpty() ? QString() : n.code_descript(s("voidreason"), h.get(s("voidreason"))).trimmed();
    if (field == u"d_vmethod")
        return h.text(s("voidmethod")).trimmed().isEmpty() ? QString() : n.code_descript(s("voidmethod"), h.get(s("voidmethod"))).trimmed();
    // Each filled text is followed by a blank line, the last one included; empty fields leave no
    // gap.
    if (field == u"htexts") {
        QString out;
        for (const char* f : {"jaddress", "jaddress2", "jtext"}) {
            const QString t = h.text(s(f));
            if (!t.isEmpty())
                out += t + s("\r\n\r\n");
        }
        return out;
    }
    return {};
}

// Controls carry the field name behind "i_". A field without such a control is passed over
// silently.
void s_journal::put(const QString& field)
{
    if (forms::form_control* c = forms::find_control(this, QStringLiteral("i_") + field))
        c->set_value(xbase::value(shown_text(field)));
}

// The ident order is set before the scope, because the head's key is matched against that order.
void s_journal::show_lines()
{
    db::cursor& h = *cursor(heads);
    db::cursor& j = *cursor(s("s_journal"));
    j.set_order(s("ident"));
    // With no current head, a substitute key replaces the head's key, so the lines of the previous
    // head do not stay on show.
    if (h.on_row())
        j.set_scope(engines::money::storno_rows::head_key(h));
    else
        j.set_scope(s("\x01"));
    j.go_top();
}

}  // namespace money
