/*
 * Shows the general settings on pages, one input per setting, and saves the changed ones together
 * on OK. The constructor's table of keys and kinds drives it: input makes each control and notes
 * it in settings_, fill loads the stored values, working reads a control back as text, and
 * cmdok_click compares that text with what fill showed. The pickers work on a one-row cursor,
 * w_genera, while the other kinds keep their value in the control or in colour_. After a
 * successful save the running program takes the new values over.
 */
#include "config/c_genera.h"

#include <algorithm>

#include <QAbstractItemModel>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "framework/forms/form_builder.h"
#include "framework/forms/form_control.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/security_level.h"
#include "framework/startup.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/xbase/convert.h"

namespace config {

namespace {

QColor colour_of(long long number)
{
    // The lowest byte is red, the next green, the third blue: 255 is pure red, 65280 pure green,
    // 16711680 pure blue.
    return QColor(int(number & 0xff), int((number >> 8) & 0xff), int((number >> 16) & 0xff));
}

long long number_of(const QColor& c)
{
    // The inverse of colour_of: red 255, green 128 and blue 0 give 255 + 256 * 128 = 33023.
    return c.red() + 256LL * c.green() + 65536LL * c.blue();
}

QColor system_colour(const QColor& start)
{
    // With nobody at the screen no dialog may open; the invalid colour returned counts as
    // cancelled in colour_button.
    if (forms::messages::unattended())
        return {};
    return QColorDialog::getColor(start);
}

}  // namespace

// Static, so a replacement holds for all instances of the dialog; an empty function also counts as
// cancelled.
std::function<QColor(const QColor&)> c_genera::choose_colour = system_colour;
std::function<void()> c_genera::applied;

c_genera::c_genera(QWidget* parent) : nelvform(QStringLiteral("c_genera"), parent)
{
    lorgfirm = false;
    // The key order matters: fill_houses scans it by organisation and cmdok_click seeks one house
    // in it.
    open_table(QStringLiteral("s_firm"), QStringLiteral("s_firm"), QStringLiteral("lkey"));

    // The settings by page: key, kind, and the longest text a text setting takes.
    struct entry {
        int page;
        const char* key;
        kind k;
        int max_length = 0;
    };
    // Page numbers start at 1, and the order within a page is the order of its inputs. A
    // max_length of 0 sets no limit. The keys also become field names of w_genera.
    static const entry entries[] = {
        {1, "org", kind::picker},          {1, "firm", kind::house},         {1, "language", kind::picker},
        {1, "nation1", kind::picker},      {2, "reseredit", kind::picker},   {2, "printer", kind::picker},
        {2, "errorcol", kind::colour},     {2, "addins", kind::picker},      {2, "readpos", kind::picker},
        {2, "warning", kind::text, 1},     {2, "ar_order", kind::picker},    {2, "gridtip", kind::check_unless_n},
        {2, "natsort", kind::picker},      {2, "pdf", kind::text},           {2, "ac_order", kind::picker},
        {3, "date", kind::picker},         {3, "mark1", kind::check},        {3, "mark2", kind::text, 1},
        {3, "century", kind::check},       {3, "seconds", kind::check},      {3, "hours", kind::check},
        {4, "point", kind::text, 1},       {4, "separator", kind::text, 1},  {5, "statusbar", kind::check},
        {5, "nelvpos_pa", kind::text},     {5, "bell", kind::check_unless_n}, {5, "toolsize", kind::picker},
        {5, "toolbar", kind::picker},      {5, "max", kind::picker},         {5, "cas2", kind::text, 2},
        {5, "cas3", kind::text, 2},        {5, "zoom", kind::text, 6},
    };
    // One row of working values, a field per key: the pickers show and take their code there.
    QString row = QStringLiteral("table w_genera\n");
    for (const entry& e : entries)
        row += QStringLiteral("field %1 C 254\n").arg(QLatin1String(e.key));
    // The one appended row is what the pickers read and write; without it they would have no row
    // to stand on.
    session().create_work(QStringLiteral("w_genera"), db::table_def::parse(row, QStringLiteral("hqfix"))).append();
    session().select(QStringLiteral("s_firm"));

    using namespace forms;
    pages_ = new nelvpageframe(this);
    build_ = std::make_unique<forms::form_builder>(*this, *pages_, QStringLiteral("w_genera"));
    std::vector<std::vector<page_item>> pages;
    for (const entry& e : entries) {
        // Grows the list up to the entry's page, so a number left out of the table would give an
        // empty page.
        while (int(pages.size()) < e.page)
            pages.emplace_back();
        pages[size_t(e.page - 1)].push_back(input(QString::fromLatin1(e.key), e.k, e.max_length));
    }
    for (size_t n = 0; n < pages.size(); ++n)
        build_->page(QStringLiteral("Page%1").arg(n + 1), column(std::move(pages[n])));

    nelvcmdbutton* cancel = nullptr;
    // Written as forms::fill because plain fill would find this class's own member function.
    build_->place(*this, stack({forms::fill(pages_), buttons({make<nelvcmdbutton>(QStringLiteral("cmdOk")).into(ok_),
                                                       make<nelvcmdbutton>(QStringLiteral("cmdCancel")).into(cancel)})}));
    connect(ok_, &QPushButton::clicked, this, [this] { cmdok_click(); });
    connect(cancel, &QPushButton::clicked, this, [this] { cmdcancel_click(); });
    set_designed_size(620, 560);
}

// Defined here because std::unique_ptr needs the complete form_builder type to delete it, and this
// file includes its header.
c_genera::~c_genera() = default;

// Describes the input of one setting and adds its entry to settings_. The control does not exist
// yet at that point; its pointer is entered by taken once the builder has made it.
forms::page_item c_genera::input(const QString& key, kind k, int max_length)
{
    using namespace forms;
    // The callbacks keep the index and not a pointer, because adding later settings can move the
    // vector's elements in memory.
    const size_t index = settings_.size();
    settings_.push_back({key, k, nullptr, {}, {}});
    const auto taken = [this, index](QWidget* w) { settings_[index].input = w; };
    switch (k) {
    case kind::picker:
        return picker(key).then<nelvcombobox>([this, key, taken](nelvcombobox* w) {
            auto* b = w;
            b->alias = QStringLiteral("w_genera");  // the dialog's own row of working values
            auto* d = w->parentWidget()->findChild<nelvdescript*>(QStringLiteral("d_") + key);
            connect(b, &QComboBox::currentTextChanged, d, [b, d] { d->setText(b->description().trimmed()); });
            // the description box is as wide as the longest description of the list, so none
            // is cut ("Print on the default printer"); the dialog grows with it
            const auto fit = [b, d] {
                // Column 1 of the list holds the descriptions. A longest text of 180 pixels gives
                // a box of at least 192.
                QAbstractItemModel* m = b->model();
                int widest = 0;
                for (int r = 0; r < m->rowCount(); ++r)
                    widest = std::max(widest, d->fontMetrics().horizontalAdvance(m->index(r, 1).data().toString().trimmed()));
                d->setMinimumWidth(widest + 12);
            };
            // The list is filled later and can be filled again, so the width is measured whenever
            // its rows arrive.
            connect(b->model(), &QAbstractItemModel::rowsInserted, d, fit);
            connect(b->model(), &QAbstractItemModel::modelReset, d, fit);
            taken(w);
            if (key == QLatin1String("org")) {
                connect(b, &QComboBox::currentTextChanged, this, [this] {
                    // another organisation: its houses, none chosen yet
                    ok_->setEnabled(false);
                    fill_houses();
                    house_->setCurrentIndex(-1);
                    // Needed as a separate step: fill_houses has already left the box at -1 with
                    // its signals blocked, so setting -1 again reports no change and the old
                    // description would stay.
                    house_descript_->clear();
                });
            } else if (QStringList{QStringLiteral("language"), QStringLiteral("nation1"), QStringLiteral("toolsize"),
                                   QStringLiteral("toolbar"), QStringLiteral("max")}.contains(key)) {
                // An empty text leaves the OK button as it is here, while for the next group of
                // keys it switches the button off.
                connect(b, &QComboBox::currentTextChanged, this, [this](const QString& t) {
                    if (!t.trimmed().isEmpty())
                        ok_->setEnabled(true);
                });
            } else if (QStringList{QStringLiteral("reseredit"), QStringLiteral("printer"), QStringLiteral("addins")}.contains(key)) {
                connect(b, &QComboBox::currentTextChanged, this,
                        [this](const QString& t) { ok_->setEnabled(!t.trimmed().isEmpty()); });
            }
        });
    case kind::text: {
        // the pdf folder's prompt has a row of its own name
        page_item box = key == QLatin1String("pdf") ? text(key).unbound().prompt(QStringLiteral("defpdfp")) : text(key).unbound();
        return box.then<nelvtextbox>([key, max_length, taken](nelvtextbox* w) {
            auto* b = w;
            if (max_length > 0)
                b->setMaxLength(max_length);
            // the settings read as numbers take numbers only; their rules give the ranges
            if (QStringList{QStringLiteral("warning"), QStringLiteral("cas2"), QStringLiteral("cas3"), QStringLiteral("zoom")}
                    .contains(key))
                b->value_kind = xbase::kind::number;
            taken(w);
        });
    }
    case kind::check:
    // Both kinds use the same box; they differ only in how fill reads a stored text that is
    // neither Y nor N.
    case kind::check_unless_n: return check(key).unbound().then(taken);
    case kind::colour:
        // There is no text input here: the label shows the colour, the button changes it, and the
        // value itself is kept in colour_.
        return row(key, {widget([this](QWidget* page) -> QWidget* {
                             sample_ = new QLabel(page);
                             sample_->setObjectName(QStringLiteral("d_errorcol"));
                             sample_->setFixedSize(60, 20);
                             sample_->setAutoFillBackground(true);
                             return sample_;
                         }),
                         make<nelvcmdbutton>(QStringLiteral("i_button_b")).then<nelvcmdbutton>([this, taken](nelvcmdbutton* b) {
                             connect(b, &QPushButton::clicked, this, [this] { colour_button(); });
                             taken(b);
                         }),
                         stretch()});
    case kind::house:
        // The house box comes before its description, whose maker connects to house_ and so needs
        // it to exist.
        return row(key, {widget([this, taken](QWidget* page) -> QWidget* {
                             house_ = new QComboBox(page);
                             house_->setObjectName(QStringLiteral("i_firm"));
                             // the houses change with the organisation: the box follows the longest of them
                             house_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
                             taken(house_);
                             return house_;
                         }),
                         widget([this](QWidget* page) -> QWidget* {
                             house_descript_ = new QLabel(page);
                             house_descript_->setObjectName(QStringLiteral("d_firm"));
                             house_descript_->setTextFormat(Qt::PlainText);
                             connect(house_, &QComboBox::currentIndexChanged, this, [this](int i) {
                                 // An index of -1 means that no house is chosen and empties the
                                 // description. OK is switched on only by a house whose code is
                                 // not blank.
                                 house_descript_->setText(i < 0 ? QString() : house_->itemData(i, Qt::UserRole + 1).toString());
                                 if (i >= 0 && !house_->itemData(i).toString().trimmed().isEmpty())
                                     ok_->setEnabled(true);
                             });
                             return house_descript_;
                         }).stretch(1)});
    }
    return stretch();
}

// Null for a key that is not in the table. Callers that use the result unchecked may ask only for
// keys the constructor lists.
c_genera::setting* c_genera::find(const QString& key)
{
    for (setting& s : settings_)
        if (s.key == key)
            return &s;
    return nullptr;
}

const c_genera::setting* c_genera::find(const QString& key) const
{
    return const_cast<c_genera*>(this)->find(key);
}

void c_genera::init()
{
    nelvform::init();
    fill();  // after the controls' own refresh, which knows no settings
}

// Sets the descriptions again from the pickers after the base refresh. The casts here and below
// rely on the kind matching the control that input made.
void c_genera::refresh_form()
{
    nelvform::refresh_form();
    for (const setting& s : settings_)
        if (s.k == kind::picker)
            if (auto* d = findChild<nelvdescript*>(QStringLiteral("d_") + s.key))
                d->setText(static_cast<nelvcombobox*>(s.input)->description().trimmed());
}

// Keeps two texts per setting: stored as it was read, and shown as the control gives it back.
// Comparing with shown means that a mere difference in form is not saved: a check box with nothing
// stored shows "N", reads back "N" and is skipped on OK.
void c_genera::fill()
{
    for (setting& s : settings_) {
        const std::optional<QString> v = framework::general_settings::read(session(), s.key);
        // A setting that cannot be read counts as empty.
        s.stored = v.value_or(QString());
        QString shown = s.stored;
        switch (s.k) {
        case kind::picker:
            shown = xbase::rtrim(shown);
            cursor(QStringLiteral("w_genera"))->replace(s.key, shown);
            static_cast<nelvcombobox*>(s.input)->fill();
            static_cast<nelvcombobox*>(s.input)->set_value(xbase::value(shown));
            if (auto* d = findChild<nelvdescript*>(QStringLiteral("d_") + s.key))
                d->setText(static_cast<nelvcombobox*>(s.input)->description().trimmed());
            break;
        case kind::text:
            // A separator stored as a single space shows as an empty box. It equals shown as long
            // as nobody types there, so the space stays stored.
            shown = s.key == QLatin1String("pdf") ? xbase::alltrim(shown) : xbase::rtrim(shown);
            static_cast<nelvtextbox*>(s.input)->setText(shown);
            break;
        case kind::check:
            shown = shown.startsWith(u'Y') ? QStringLiteral("Y") : QStringLiteral("N");
            static_cast<nelvcheckbox*>(s.input)->setChecked(shown == QLatin1String("Y"));
            break;
        case kind::check_unless_n:
            // On unless the text begins with N, so an empty setting is on here, where the plain
            // check above would be off.
            shown = shown.startsWith(u'N') ? QStringLiteral("N") : QStringLiteral("Y");
            static_cast<nelvcheckbox*>(s.input)->setChecked(shown == QLatin1String("Y"));
            break;
        case kind::colour: {
            // Only the right side is trimmed: colour_button pads on the left, and choosing the
            // same colour again must give an equal text.
            shown = xbase::rtrim(shown);
            colour_ = shown;
            QPalette p = sample_->palette();
            // An empty or unreadable number converts to 0, which shows as black.
            p.setColor(QPalette::Window, colour_of(xbase::alltrim(shown).toLongLong()));
            sample_->setPalette(p);
            break;
        }
        case kind::house:
            break;  // filled with the houses of the organisation below
        }
        s.shown = shown;
    }
    // Must follow the loop, because the houses are looked up by the organisation that the loop has
    // just put into its picker.
    fill_houses();
    const QString firm = xbase::rtrim(find(QStringLiteral("firm"))->stored);
    // A stored house that the organisation does not have gives -1 and leaves the box without a
    // choice.
    house_->setCurrentIndex(house_->findData(firm));
    find(QStringLiteral("firm"))->shown = firm;
    // Comes last, because filling the pickers runs their change handlers, and those can switch the
    // button off.
    ok_->setEnabled(true);
}

void c_genera::fill_houses()
{
    // The first item added to an empty combo box becomes the current one. Unblocked, that would
    // run the index handler and switch OK on before the user has chosen; the -1 at the end takes
    // the choice back.
    const QSignalBlocker quiet(house_);
    house_->clear();
    const QString org = framework::house_key(working(QStringLiteral("org")), {}).org();
    db::cursor& f = *cursor(QStringLiteral("s_firm"));
    // The field numbers are looked up once, before the scan, and not for each row.
    const int ff = f.field_index(QStringLiteral("firm")), fd = f.field_index(QStringLiteral("descript"));
    f.scan_key({org}, [&](db::cursor&) {
        const QString firm = xbase::rtrim(f.get_text(ff));
        const QString d = xbase::alltrim(f.get_text(fd));
        // Each item carries two values: the bare house code, which findData and working use, and
        // under the next role the description for the label.
        house_->addItem(firm + QStringLiteral("  ") + d, firm);
        house_->setItemData(house_->count() - 1, d, Qt::UserRole + 1);
        return true;
    });
    house_->setCurrentIndex(-1);
}

// Gives the value in the same form as fill's shown text. The two must stay in step, or untouched
// settings would be written on OK.
QString c_genera::working(const QString& key) const
{
    const setting* s = find(key);
    if (!s)
        return {};
    switch (s->k) {
    case kind::picker:
        return static_cast<nelvcombobox*>(s->input)->currentText();
    case kind::text:
        return static_cast<nelvtextbox*>(s->input)->text();
    case kind::check:
    case kind::check_unless_n:
        return static_cast<nelvcheckbox*>(s->input)->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
    case kind::colour:
        return colour_;
    case kind::house:
        return house_->currentIndex() < 0 ? QString() : house_->currentData().toString();
    }
    return {};
}

bool c_genera::ok_enabled() const { return ok_->isEnabled(); }

void c_genera::colour_button()
{
    const QColor chosen = choose_colour ? choose_colour(colour_of(xbase::alltrim(colour_).toLongLong())) : QColor();
    if (!chosen.isValid())
        return;  // cancelled: nothing changes
    // Ten characters, filled on the left: pure red is stored as seven spaces and "255".
    colour_ = xbase::padl(QString::number(number_of(chosen)), 10);
    QPalette p = sample_->palette();
    p.setColor(QPalette::Window, chosen);
    sample_->setPalette(p);
}

// The level needed to save, taken from the default of the rule seclevelt: a default of "305" gives
// "30", and a missing rule or a blank default gives "20".
QString c_genera::threshold()
{
    QString t;
    if (nelv1.readcheck(QStringLiteral("seclevelt")))
        t = xbase::alltrim(nelv1.c_check().text(QStringLiteral("adefault"))).left(2);
    return xbase::padr(t.isEmpty() ? QStringLiteral("20") : t, 2);
}

// Takes the message from the label row if there is one and puts the detail on a line below it. The
// text is also kept in last_error for the caller.
void c_genera::refuse(const QString& row, const QString& fallback, const QString& detail)
{
    QString text = nelv1.readlabel(QStringLiteral("FC"), row)
                       ? xbase::rtrim(nelv1.c_label().text(QStringLiteral("errorm")))
                       : fallback;
    if (!detail.isEmpty())
        text += QStringLiteral("\n") + detail;
    last_error = text;
    forms::messages::tell(caption(), text, forms::notice_icon::warning, this);
}

// Checks first, then writes, then changes the running program, so a refusal at any check leaves
// both the settings and the program's values alone. On false the dialog stays open.
bool c_genera::cmdok_click()
{
    last_error.clear();
    if (!ok_->isEnabled())
        return false;
    // a value its box refused is not stored by OK either
    for (const setting& st : settings_)
        if (st.k == kind::text) {
            auto* box = static_cast<nelvtextbox*>(st.input);
            const QString why = box->refusal();
            // A box that already holds a refusal is asked again with that reason; any other has
            // its rule tested now. The first box that fails ends the OK.
            if (!why.isEmpty() ? !box->refuse(why) : !forms::rule_holds(*box)) {
                last_error = m_errormsg::find() ? m_errormsg::find()->text() : why;
                return false;
            }
        }
    // the level is checked here as well as in the menu: the dialog may be opened otherwise
    if (!framework::security_level::at_least(framework::g().user.g_seclevel, threshold())) {
        refuse(QStringLiteral("msgseclevel"), QStringLiteral("Your security level does not allow you to change the general settings."));
        return false;
    }
    db::session& s = session();
    QString error;
    bool written = true;
    try {
        // One transaction covers all the writes, and the commit is reached only if each of them
        // succeeded, so a failure at the third setting does not keep the first two.
        db::transaction_guard tx(s, QStringLiteral("c_genera"));
        for (const setting& st : settings_) {
            const QString w = working(st.key);
            if (w == st.shown)
                continue;  // unchanged: the stored text stays as it is
            if (!framework::general_settings::write(s, st.key, w, &error)) {
                written = false;
                break;
            }
        }
        if (written)
            tx.commit();
    } catch (const std::exception& e) {
        // An exception ends in the same refusal as a failed write, with its text as the detail.
        written = false;
        error = QString::fromUtf8(e.what());
    }
    if (!written) {
        refuse(QStringLiteral("msgwrite"), QStringLiteral("The general settings could not be saved; nothing was changed."), error);
        return false;
    }

    auto& g = framework::g();
    const framework::house_key house(working(QStringLiteral("org")), working(QStringLiteral("firm")));
    const QString &org = house.org(), &firm = house.firm();
    const bool new_house = house != framework::house_key::program();
    // All settings are applied here, including those that were not written because they had not
    // changed.
    for (const setting& st : settings_)
        framework::apply_general_setting(st.key, working(st.key));
    // the running session takes the installation language until the next sign-on
    g.inst.g_language = g.inst.g_languageorg = xbase::padr(working(QStringLiteral("language")), 2).left(2);
    if (new_house) {
        g.run.g_orgc = org;
        g.run.g_firmc = firm;
        db::cursor& f = *cursor(QStringLiteral("s_firm"));
        // The codes from the dialog stand unless the house is found in s_firm; then that row's own
        // orgc and firmc replace them.
        if (f.seek(framework::house_key(org, firm).key(), db::seek_mode::exact)) {
            g.run.g_orgc = f.text(QStringLiteral("orgc"));
            g.run.g_firmc = f.text(QStringLiteral("firmc"));
        }
    }
    // Called while the dialog is still open but after the program's values are set, so the
    // function sees the new ones.
    if (applied)
        applied();
    close();
    return true;
}

void c_genera::cmdcancel_click() { close(); }

}  // namespace config
