/*
 * Lays out the page that ties a reservation to its customer, invoice recipient, match codes and
 * colour, and runs the steps that follow each entry. build creates the controls and stores their
 * pointers in c_; wire_steps then hangs handlers on them, so it must come second. A confirmed
 * field reaches its ..._valid method, which writes to the s_reser row of the form's session, and
 * the show_... methods repaint from that row. Two pieces of state link the steps: last_customer
 * tells a changed customer from a re-confirmed one, and the tooltips of the name displays hold the
 * cities that match_words reads back.
 */
#include "reservation/form/customer_page.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include <QColorDialog>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>

#include "desk_api/widgets/guest_picker.h"
#include "engines/common/code_slots.h"
#include "engines/reservation/f_hq.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/guest_drag.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/user_steps.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "reservation/form/guest_contacts.h"
#include "reservation/form/page_combo.h"
#include "reservation/form/page_controls.h"
#include "reservation/form/page_header.h"
#include "reservation/form/s_reser_children.h"
#include "reservation/form/stay_page.h"

namespace reservation {

namespace {


// A guest number box that also takes a guest dragged from a guest cell of the same guest
// file, as if typed and confirmed.
class guest_number : public hooked<nelvtextbox> {
public:
    guest_number(const QString& name, QWidget* parent) : hooked<nelvtextbox>(name, parent)
    {
        setAcceptDrops(true);
    }
    // Gives the key of the guest file this box belongs to; while it is unset, readable refuses any
    // drag. It is asked at each drag event, so the answer follows the current firm row.
    std::function<QString()> guest_house;
    std::function<void()> after_drop;

protected:
    // Enter and move share one test, so the drop cursor agrees with what dropEvent will take. The
    // base handlers are not called, which means plain dragged text is refused too.
    void dragEnterEvent(QDragEnterEvent* e) override { judge(e); }
    void dragMoveEvent(QDragMoveEvent* e) override { judge(e); }
    void dropEvent(QDropEvent* e) override
    {
        QString guest;
        // The test is repeated at the drop, this time to fetch the number; the box may have been
        // disabled since the drag entered it.
        if (!readable(e->mimeData(), &guest)) {
            e->ignore();
            return;
        }
        e->acceptProposedAction();
        // Setting and then confirming sends the number through the same validation as a typed one,
        // so names, match code and contact follow from it.
        forms::set(*this, xbase::value(guest));
        forms::confirm(*this);
        // Runs after the confirmation, so what the hook writes is not overwritten by the field's
        // own validation.
        if (after_drop)
            after_drop();
        if (QWidget* w = window())
            w->raise();
    }

private:
    // Takes the move event because QDragEnterEvent derives from it, so both handlers can pass
    // their event here.
    void judge(QDragMoveEvent* e)
    {
        if (readable(e->mimeData(), nullptr))
            e->acceptProposedAction();
        else
            e->ignore();
    }
    // The checks run left to right: guest_house is tested before it is called, and house is
    // compared only once read_guest_drag has filled it. A null guest pointer asks for the verdict
    // alone, as judge does.
    bool readable(const QMimeData* m, QString* guest) const
    {
        QString house, number;
        if (!isEnabled() || !guest_house || !forms::read_guest_drag(m, house, number) || house != guest_house())
            return false;
        if (guest)
            *guest = number;
        return true;
    }
};

// A combo with free entry whose word list the page builds each time it takes the focus.
class word_combo : public page_combo {
public:
    word_combo(const QString& name, QWidget* parent, const QString& source) : page_combo(name, parent, source)
    {
        setEditable(true);
        // Typed words stay in the edit line and are not added to the list, which when() rebuilds
        // anyway.
        setInsertPolicy(QComboBox::NoInsert);
    }
    std::function<QStringList()> words;
    // The value is the text itself, not a list entry, so a word that is missing from the list is
    // kept and can be shown before the list has ever been built.
    xbase::value value() const override { return xbase::value(currentText()); }
    void set_value(const xbase::value& v) override { setEditText(v.is_null() ? QString() : v.text().trimmed()); }
    bool when() override
    {
        if (words) {
            // The text has to be saved first: clear() empties the edit line of an editable combo,
            // and adding items to an empty combo selects the first one. Without the restore,
            // merely entering the field would change the match code.
            const QString typed = currentText();
            clear();
            addItems(words());
            setEditText(typed);
        }
        return true;
    }
};

// Packs three decimal numbers of a control text into one colour number, red in the lowest byte.
// The positions count from 1 and each part is 3 characters wide: "255 128 000" read at 1, 5 and 9
// gives 255 + 256 * 128 + 0 = 33023. A part that is blank, not a number or beyond the end of the
// text counts as 0, and larger numbers are cut to 255.
unsigned rgb_of(const QString& control, int red, int green, int blue)
{
    auto part = [&](int at) { return std::clamp(control.mid(at - 1, 3).trimmed().toInt(), 0, 255); };
    return unsigned(part(red)) + 256u * unsigned(part(green)) + 65536u * unsigned(part(blue));
}

// The inverse of rgb_of: 33023 is 0x80FF, so red is 0xFF, green 0x80 and blue 0. Bits above the
// lowest 24 are ignored.
QColor colour_of(long long rgb) { return QColor(int(rgb & 0xff), int((rgb >> 8) & 0xff), int((rgb >> 16) & 0xff)); }

// The words of a name: split at blanks, each cut to 30 characters, upper case.
void add_words(QStringList& to, const QString& text)
{
    for (const QString& w : text.split(u' ', Qt::SkipEmptyParts))
        to << w.trimmed().left(30).toUpper();
}

}  // namespace

// A copy of the guest fields the page needs, so the caller does not depend on where the guest
// cursor stands afterwards. A default object has blank fields and found false, which the show
// methods use to empty their displays.
struct customer_page::guest_data {
    bool found = false;
    QString name1, name2, name3, city, email, street, zip, match1, match2, guestcode, nation2;
    // Falls back to name2 for a guest without a name1, so the display is blank only when both are.
    QString shown_name() const { return name1.trimmed().isEmpty() ? name2.trimmed() : name1.trimmed(); }
    // Joins the trimmed fields without separators, in a fixed order, and in upper case like the
    // key match1_valid passes. match2 is part of it, match1 is not.
    QString blacklist_key() const
    {
        return (name1.trimmed() + name2.trimmed() + name3.trimmed() + city.trimmed() + email.trimmed() + street.trimmed()
                + zip.trimmed() + match2.trimmed())
            .toUpper();
    }
};

struct customer_page::controls {
    hooked<nelvcombobox>* i_color = nullptr;
    nelvdescript* d_color = nullptr;
    QLabel* d_color2 = nullptr;
    QPushButton* i_button_b = nullptr;
    QPushButton* i_button_f = nullptr;
    guest_number* i_guest_g = nullptr;
    shown* d_name2_g = nullptr;
    shown* d_name3_g = nullptr;
    pick_list* i_guest_gco = nullptr;
    QPushButton* f_button_c = nullptr;
    QPushButton* f_button_g1 = nullptr;
    guest_number* i_guest_i = nullptr;
    shown* d_name2_i = nullptr;
    shown* d_name3_i = nullptr;
    QPushButton* f_button_g2 = nullptr;
    word_combo* i_match1 = nullptr;
    nelvtextbox* i_match2 = nullptr;
    // Compared in customer_valid before show_customer overwrites it; a refresh sets it as well, so
    // moving to another reservation does not count as a change of customer.
    QString last_customer;   // the customer shown at the last refresh or confirmation
};

customer_page::customer_page(nelvform& form, QWidget* host)
    : forms::form_page(form, host, QString::fromLatin1(page_class)), c_(std::make_unique<controls>())
{
    // Null when the form is not a stay_host; blacklist, color_valid and children_valid test for
    // that and skip their host work.
    host_ = dynamic_cast<stay_host*>(&form);
    build();
    wire_steps();
}

// Defined here because the unique_ptr in c_ can only delete controls where that type is complete.
customer_page::~customer_page() = default;

// For steps that need the reservation cursor to exist. The display methods use find instead,
// because they can run without it and then show blanks.
db::cursor& customer_page::head() const { return form_.session().at(QStringLiteral("s_reser")); }

// The lambda copies the fields while the guest cursor is at hand; found is the result of the read,
// and the valid steps test it before they take over match code, guest code or colours.
customer_page::guest_data customer_page::guest(const QString& number) const
{
    guest_data g;
    g.found = read_house_guest(form_.session(), number, [&](const db::cursor& c) {
        auto t = [&](const char* f) { return c.text(QString::fromLatin1(f)); };
        g.name1 = t("name1");
        g.name2 = t("name2");
        g.name3 = t("name3");
        g.city = t("city");
        g.email = t("email");
        g.street = t("street");
        g.zip = t("zip");
        g.match1 = t("match1");
        g.match2 = t("match2");
        g.guestcode = t("guestcode");
        g.nation2 = t("nation2");
    });
    return g;
}

// A blank key starts no search, nor does a host whose noroomcheck is set.
void customer_page::blacklist(const QString& key)
{
    if (!key.trimmed().isEmpty() && host_ && !host_->noroomcheck())
        host_->blacklist_search(key);
}

void customer_page::build()
{
    using namespace forms;
    controls& c = *c_;
    // Must exist before the cells are listed, since the first cell is the header's own line.
    header_ = std::make_unique<page_header>(form_, true);
    auto button = [](const char* name, QStyle::StandardPixmap icon) {
        return widget(std::function<QWidget*(QWidget*)>([name, icon](QWidget* parent) -> QWidget* {
            auto* b = new QPushButton(parent);
            b->setObjectName(QString::fromLatin1(name));
            b->setIcon(parent->style()->standardIcon(icon));
            return b;
        }));
    };
    auto guest_box = [](const char* field) {
        return text(QString::fromLatin1(field)).as([](const QString& name, QWidget* parent) -> QWidget* { return new guest_number(name, parent); });
    };
    auto shown_box = [](const char* name) { return make<shown>(QString::fromLatin1(name)); };

    // Left: the customer with its contact, the invoice recipient, the match codes and the
    // colour; each guest with its guest button, its names below it.
    std::vector<page_item> cells{
        header_->line().at(0, 0).span(5),
        label(QStringLiteral("guest_g")).at(1, 0),
        guest_box("guest_g")
            .valid([this] { customer_valid(); })
            .refreshed([this] {
                show_customer();
                header_->refresh();
                fill_contacts();
            })
            .into(c.i_guest_g),
        button("f_button_g1", QStyle::SP_FileDialogContentsView).align(Qt::AlignLeft).into(c.f_button_g1),
        shown_box("d_name2_g").into(c.d_name2_g).at(2, 1).span(2),
        row(QString(), {shown_box("d_name3_g").stretch(1).into(c.d_name3_g),
                        text(QStringLiteral("guest_gco"))
                            .as([](const QString& name, QWidget* parent) -> QWidget* { return new pick_list(name, parent, QString()); })
                            .stretch(1)
                            .into(c.i_guest_gco),
                        button("f_button_c", QStyle::SP_FileDialogContentsView).into(c.f_button_c)})
            .at(3, 1)
            .span(2),
        label(QStringLiteral("guest_i")).at(4, 0),
        guest_box("guest_i").valid([this] { recipient_valid(); }).refreshed([this] { show_recipient(); }).into(c.i_guest_i),
        button("f_button_g2", QStyle::SP_FileDialogContentsView).align(Qt::AlignLeft).into(c.f_button_g2),
        shown_box("d_name2_i").into(c.d_name2_i).at(5, 1).span(2),
        shown_box("d_name3_i").into(c.d_name3_i).at(6, 1).span(2),
        label(QStringLiteral("match1")).at(7, 0),
        text(QStringLiteral("match1"))
            .as([](const QString& name, QWidget* parent) -> QWidget* { return new word_combo(name, parent, QString()); })
            .into(c.i_match1)
            .span(2),
        text(QStringLiteral("match2")).into(c.i_match2).at(8, 1).span(2),   // its prompt is never shown
        label(QStringLiteral("color")).at(9, 0),
        row(QString(), {picker(QStringLiteral("color"))
                            .no_description()
                            .valid([this] { color_valid(); })
                            .refreshed([this] { show_colour(); })
                            .into(c.i_color),
                        make<nelvdescript>(QStringLiteral("d_color")).stretch(1).into(c.d_color),
                        widget(std::function<QWidget*(QWidget*)>([](QWidget* parent) -> QWidget* {
                            auto* sample = new QLabel(QStringLiteral("AB"), parent);
                            sample->setObjectName(QStringLiteral("d_color2"));
                            sample->setAutoFillBackground(true);
                            sample->setAlignment(Qt::AlignCenter);
                            sample->setMinimumWidth(32);
                            return sample;
                        })).into(c.d_color2),
                        button("i_button_b", QStyle::SP_DialogApplyButton).into(c.i_button_b),
                        button("i_button_f", QStyle::SP_DialogApplyButton).into(c.i_button_f)})
            .span(2)};

    // Right: the user codes, the period a channel already invoiced, the children.
    for (int k = 1; k <= 7; ++k) {
        // Two digits with a leading zero: k = 1 gives "ruser01", k = 7 gives "ruser07". The value
        // of k is also the grid row, so the seven codes fill rows 1 to 7 and the invoiced period
        // follows in row 8.
        const QString field = QStringLiteral("ruser%1").arg(k, 2, 10, QChar(u'0'));
        cells.push_back(label(field).at(k, 3));
        cells.push_back(row(QString(), {picker(field)}));
    }
    std::vector<page_item> invoiced;
    for (const char* f : {"int_arr", "int_dep"})
        invoiced.push_back(text(QString::fromLatin1(f)).in(QStringLiteral("s_reser_p")).then<nelvtextbox>([](nelvtextbox* box) {
            box->date_only = true;
            box->calendar_enabled = false;
        }));
    cells.push_back(row(QString(), std::move(invoiced)).at(8, 4));
    cells.push_back(widget(std::function<QWidget*(QWidget*)>([](QWidget* parent) -> QWidget* {
                        return new s_reser_children(parent, QStringLiteral("s_reser_p"));
                    }))
                        .into(children_)
                        .at(9, 3)
                        .span(2)
                        .tall(3));

    // Thirteen rows, 0 to 12. The children block covers rows 9 to 11, so row 12 is empty and takes
    // up the spare height.
    std::vector<int> rows(13, 0);
    rows.back() = 1;   // the blocks stay at the top
    page_builder(form_).place(
        *this, grid({std::move(cells)}).column_stretch({0, 0, 1, 0, 1}).row_stretch(std::move(rows)).spacing(6, 4).margins(6, 6, 6, 6));
}

void customer_page::wire_steps()
{
    controls& c = *c_;
    // The guest file's house is read from the orgc and firmc columns of the firm row. It is a
    // function, not a fixed key, so a drop is judged by the firm row current at that moment.
    auto house = [this] {
        db::cursor* firm = form_.session().find(QStringLiteral("s_firm"));
        return firm && firm->on_row() ? framework::house_key::of_row(*firm, "orgc", "firmc").key() : QString();
    };
    c.i_guest_g->guest_house = house;
    c.i_guest_i->guest_house = house;
    // A dropped guest is the customer as it stands, without its former contact.
    c.i_guest_g->after_drop = [this] {
        // customer_valid clears the contact only when the number changed; this also clears it when
        // the same guest is dropped again. The confirmation passes the empty value on to the
        // reservation through on_valid below.
        c_->i_guest_gco->set_value(xbase::value(QString()));
        forms::confirm(*c_->i_guest_gco);
    };
    // Stores the contact chosen in the list as contact_number returns it, given the length of the
    // field's present text. Without a current reservation row nothing is written.
    c.i_guest_gco->on_valid = [this] {
        if (head().on_row())
            head().replace(QStringLiteral("guest_gco"),
                           xbase::value(contact_number(c_->i_guest_gco->value().text(), head().text(QStringLiteral("guest_gco")).size())));
    };
    c.i_match1->words = [this] { return match_words(); };
    c.i_match1->on_valid = [this] { match1_valid(); };
    connect(c.i_button_b, &QPushButton::clicked, this, [this] { pick_colour(true); });
    connect(c.i_button_f, &QPushButton::clicked, this, [this] { pick_colour(false); });
    // Only the fact that a count changed matters here; the number itself is dropped.
    children_->on_count = [this](int) { children_valid(); };

    // The guest windows: the guest form as the picker of the customer, the invoice recipient
    // and the customer's contact (a right click starts a new guest, or a new contact of the
    // customer, there).
    for (auto [button, box] : {std::pair{c.f_button_g1, "i_guest_g"}, std::pair{c.f_button_g2, "i_guest_i"}}) {
        // The handlers run long after the loop has ended, so they capture copies of the target and
        // the button pointer. The button is renamed in the capture because C++17 does not let a
        // lambda capture a structured binding directly.
        const QString target = QString::fromLatin1(box);
        desk_api::guest_picker::wire(
            *button, [this, button = button, target] { desk_api::guest_picker::open(*button, form_, target); },
            [this, button = button, target] { desk_api::guest_picker::open_new(*button, form_, target); });
    }
    desk_api::guest_picker::wire(*c.f_button_c, [this] { contact_button(false); }, [this] { contact_button(true); });
}

void customer_page::contact_button(bool right_click)
{
    QPushButton& b = *c_->f_button_c;
    const QString box = QStringLiteral("i_guest_gco");
    // A picker kept for the button is opened again whichever mouse button was used. Otherwise a
    // left click with a contact filled in opens that contact, while a right click, or a left click
    // on an empty contact, starts a new contact for the customer in guest_g.
    if (desk_api::guest_picker::kept(b) || (!right_click && !c_->i_guest_gco->value().text().trimmed().isEmpty()))
        desk_api::guest_picker::open(b, form_, box);
    else
        desk_api::guest_picker::open_new_contact(b, form_, box, head().text(QStringLiteral("guest_g")));
}

// --- display ----------------------------------------------------------------------------------

void customer_page::refresh_page()
{
    // The bound controls come first: their refresh hooks fill the name displays from the
    // reservation row, and the header, children and contacts are then brought in line with it.
    forms::refresh_controls(this);
    header_->refresh();
    children_->refresh_names();
    fill_contacts();
}

// Postpones the page's activation until it is shown. Only the header's i_reg is refreshed at once,
// if the header has one; showEvent does the rest.
void customer_page::activation_waits()
{
    activation_behind_ = true;
    if (header_->i_reg)
        header_->i_reg->refresh();
}

void customer_page::showEvent(QShowEvent* e)
{
    // The flag is cleared before the activation runs, so a show event raised during it does not
    // start it a second time. Later shows skip it until activation_waits is called again.
    if (std::exchange(activation_behind_, false))
        if (auto* frame = qobject_cast<nelvpageframe*>(form_.pageframe()))
            frame->page_activated_alone(forms::page_number<customer_page>());
    forms::form_page::showEvent(e);
}

void customer_page::show_customer()
{
    controls& c = *c_;
    db::cursor* h = form_.session().find(QStringLiteral("s_reser"));
    const guest_data g = h && h->on_row() ? guest(h->text(QStringLiteral("guest_g"))) : guest_data{};
    c.d_name2_g->set_value(xbase::value(g.shown_name()));
    // The tooltip is more than a hint: match_words takes the customer's city from it, so it has to
    // be set together with the name.
    c.d_name2_g->setToolTip(g.city.trimmed());
    c.d_name3_g->set_value(xbase::value(g.name3.trimmed()));
    c.last_customer = c.i_guest_g->value().text().trimmed();
}

void customer_page::show_recipient()
{
    controls& c = *c_;
    db::cursor* h = form_.session().find(QStringLiteral("s_reser"));
    const bool has_head = h && h->on_row();
    const guest_data g = has_head ? guest(h->text(QStringLiteral("guest_i"))) : guest_data{};
    c.d_name2_i->set_value(xbase::value(g.shown_name()));
    c.d_name2_i->setToolTip(g.city.trimmed());
    // With a recipient contact in guest_rco the third name is left blank; otherwise it shows name3
    // of the recipient.
    const bool has_contact = has_head && !h->text(QStringLiteral("guest_rco")).trimmed().isEmpty();
    c.d_name3_i->set_value(xbase::value(has_contact ? QString() : g.name3.trimmed()));
}

// Hands the customer field, the contact field and their controls to the shared function of the
// same name; the qualification is needed because the member hides it.
void customer_page::fill_contacts()
{
    reservation::fill_contacts(form_.session(), {QStringLiteral("guest_g"), QStringLiteral("guest_gco")}, *c_->i_guest_gco, *c_->d_name3_g,
                               *c_->f_button_c);
}

void customer_page::show_colour()
{
    db::cursor* h = form_.session().find(QStringLiteral("s_reser"));
    const long long bg = h && h->on_row() ? h->number(QStringLiteral("bgcolor")).to_int() : 0;
    const long long fg = h && h->on_row() ? h->number(QStringLiteral("fgcolor")).to_int() : 0;
    QPalette pal = c_->d_color2->palette();
    // Both colours 0 means none is chosen: text and background turn the same grey, so the sample
    // letters disappear. If just one is 0 it is real black, for example red text (255) on
    // background 0.
    const QColor grey(192, 192, 192);
    pal.setColor(QPalette::Window, bg == 0 && fg == 0 ? grey : colour_of(bg));
    pal.setColor(QPalette::WindowText, bg == 0 && fg == 0 ? grey : colour_of(fg));
    c_->d_color2->setPalette(pal);
}

// Offers words in the order reservation guest, customer, recipient, leaving out a name or city
// equal to an earlier one. Whole names are compared, not words: "Anna Berg" and "Anna Holm" both
// contribute, so ANNA appears twice. Apart from the city of guest_r, the texts come from the
// displays, so those must be up to date.
QStringList customer_page::match_words() const
{
    const controls& c = *c_;
    db::cursor* h = form_.session().find(QStringLiteral("s_reser"));
    const bool has_head = h && h->on_row();
    const QString own_city = has_head ? guest(h->text(QStringLiteral("guest_r"))).city.left(30).trimmed() : QString();
    const QString name_r = header_->d_name2->value().text().trimmed();
    const QString name_g = c.d_name2_g->value().text().trimmed();
    const QString name_i = c.d_name2_i->value().text().trimmed();
    const QString city_g = c.d_name2_g->toolTip().left(30).trimmed();
    const QString city_i = c.d_name2_i->toolTip().left(30).trimmed();
    // The cities arrive trimmed, so this comes down to the city not being empty.
    auto city_given = [](const QString& city) { return !city.left(10).trimmed().isEmpty(); };
    QStringList words;
    add_words(words, name_r);
    if (city_given(own_city))
        words << own_city.toUpper();
    if (!name_g.isEmpty() && name_g != name_r)
        add_words(words, name_g);
    if (city_given(city_g) && city_g != own_city)
        words << city_g.toUpper();
    if (!name_i.isEmpty() && name_i != name_r && name_i != name_g)
        add_words(words, name_i);
    if (city_given(city_i) && city_i != own_city && city_i != city_g)
        words << city_i.toUpper();
    return words;
}

// --- steps ------------------------------------------------------------------------------------

void customer_page::customer_valid()
{
    controls& c = *c_;
    db::cursor& h = head();
    // Comes first because it may turn a typed name into a guest; the number is read from the box
    // only afterwards.
    by_name(QStringLiteral("guest_g"), *c.i_guest_g, *c.f_button_g1);
    const QString number = c.i_guest_g->value().text().trimmed();
    // Must be settled before show_customer, which sets last_customer to the number now in the box;
    // after that call no change could be seen.
    const bool changed = number != c.last_customer;
    // A contact belongs to one customer, so a new number drops it from both the row and the
    // control, even if the new number is not found as a guest.
    if (changed) {
        h.replace(QStringLiteral("guest_gco"), xbase::value(QString()));
        c.i_guest_gco->set_value(xbase::value(QString()));
    }
    show_customer();
    const guest_data g = guest(h.text(QStringLiteral("guest_g")));
    if (g.found) {
        // A new customer replaces the match code, even one typed by hand; confirming the same
        // customer again fills it only when blank.
        if (h.text(QStringLiteral("match1")).trimmed().isEmpty() || changed) {
            h.replace(QStringLiteral("match1"), xbase::value(g.match1));
            c.i_match1->refresh();
        }
        db::cursor* firm = form_.session().find(QStringLiteral("s_firm"));
        db::cursor* bill = form_.session().find(QStringLiteral("s_jhead"));
        // The bill head takes the new customer's guest code and nation only while it belongs to
        // this reservation, with the same house and ident, its jstate is blank and the firm's
        // nelvpos_st is "0". Re-confirming the same customer leaves it alone.
        if (changed && firm && firm->on_row() && firm->text(QStringLiteral("nelvpos_st")) == QStringLiteral("0") && bill
            && bill->on_row() && framework::house_key::of_row(h).holds(*bill)
            && bill->text(QStringLiteral("ident")) == h.text(QStringLiteral("ident"))
            && bill->text(QStringLiteral("jstate")).trimmed().isEmpty()) {
            bill->replace(QStringLiteral("guestcode"), xbase::value(g.guestcode));
            bill->replace(QStringLiteral("nation2"), xbase::value(g.nation2));
        }
        // The customer's guest-code colours, where the house or the code asks for them.
        const QString code = h.text(QStringLiteral("color"));
        const bool colg = firm && firm->on_row() && firm->text(QStringLiteral("colg")) == QStringLiteral("Y");
        // Colours follow the guest code if the code is already 98, or if it is blank and the firm
        // has colg "Y". Any other colour code is kept. The lookup has to succeed first, because
        // control() below is read for the entry it found.
        if (((colg && code.trimmed().isEmpty()) || code == QStringLiteral("98"))
            && form_.nelv1.code(QStringLiteral("guestcode"), xbase::value(g.guestcode))) {
            const engines::common::guestcode_control gc(form_.nelv1.control());
            // Without a colour pair in the control text, the code and both colours stay as they
            // were; otherwise the three are written together so that they agree.
            if (const auto colours = gc.colour_pair(engines::common::guestcode_control::color)) {
                h.replace(QStringLiteral("color"), xbase::value(QStringLiteral("98")));
                h.replace(QStringLiteral("bgcolor"), xbase::value(xbase::decimal(colours->back)));
                h.replace(QStringLiteral("fgcolor"), xbase::value(xbase::decimal(colours->fore)));
                c.i_color->refresh();
            }
        }
        blacklist(g.blacklist_key());
    }
    c.last_customer = number;
    if (changed)
        fill_contacts();
    header_->refresh();
}

// A name typed in place of a guest number: the one guest it names, else the guest form to
// choose in.
void customer_page::by_name(const QString& field, forms::form_control& box, QPushButton& button)
{
    db::cursor* firm = form_.session().find(QStringLiteral("s_firm"));
    db::cursor* all = form_.session().find(QStringLiteral("s_guest1"));
    // Without a firm row or the s_guest1 cursor no search is made, and the text stays in the box
    // as typed.
    if (firm && all && firm->on_row())
        desk_api::guest_picker::take_by_name(*all, framework::house_key::of_row(*firm, "orgc", "firmc").key(), head(), field, box,
                                   button, form_);
}

void customer_page::recipient_valid()
{
    db::cursor& h = head();
    by_name(QStringLiteral("guest_i"), *c_->i_guest_i, *c_->f_button_g2);
    show_recipient();
    const guest_data g = guest(h.text(QStringLiteral("guest_i")));
    if (!g.found)
        return;
    // Unlike a new customer, the recipient never replaces an existing match code; it only fills a
    // blank one.
    if (h.text(QStringLiteral("match1")).trimmed().isEmpty()) {
        h.replace(QStringLiteral("match1"), xbase::value(g.match1));
        c_->i_match1->refresh();
        header_->refresh();
    }
    blacklist(g.blacklist_key());
}

void customer_page::match1_valid()
{
    // Searches with the typed word alone, where the guest steps pass the longer key built from the
    // guest's fields.
    blacklist(c_->i_match1->value().text().trimmed().toUpper());
    header_->refresh();
}

void customer_page::color_valid()
{
    db::cursor& h = head();
    const QString code = c_->i_color->value().text().trimmed();
    // For 98 and 99 the colours come from the form's hq, based on the customer's guest code, or
    // two blanks if the guest is not found.
    if (code == QStringLiteral("98") || code == QStringLiteral("99")) {
        if (host_) {
            const guest_data g = guest(h.text(QStringLiteral("guest_g")));
            host_->hq().color(g.found ? g.guestcode : QStringLiteral("  "));
        }
    } else if (editing() && form_.nelv1.code(QStringLiteral("color"), xbase::value(code))) {
        const QString ctl = form_.nelv1.control();
        // Columns 1 to 11 hold the background and 13 to 23 the text colour. "255 255 000 000 000
        // 255" gives background 65535, yellow, and text 16711680, blue. If the first 15 characters
        // are blank the entry carries no colours and the stored ones remain; zeros written out do
        // count, as black.
        if (!ctl.left(15).trimmed().isEmpty()) {
            h.replace(QStringLiteral("bgcolor"), xbase::value(xbase::decimal(static_cast<long long>(rgb_of(ctl, 1, 5, 9)))));
            h.replace(QStringLiteral("fgcolor"), xbase::value(xbase::decimal(static_cast<long long>(rgb_of(ctl, 13, 17, 21)))));
        }
    }
    show_colour();
}

void customer_page::pick_colour(bool background)
{
    const long long now = head().number(background ? QStringLiteral("bgcolor") : QStringLiteral("fgcolor")).to_int();
    const QColor picked = QColorDialog::getColor(colour_of(now), this);
    // A cancelled dialog returns an invalid colour, and then neither the colours nor the code
    // change.
    if (picked.isValid())
        take_colour(background, unsigned(picked.red()) + 256u * unsigned(picked.green()) + 65536u * unsigned(picked.blue()));
}

// Stores one picked colour and leaves the other as it is. The code becomes 00, so a later customer
// change does not recolour the reservation as it would under 98.
void customer_page::take_colour(bool background, unsigned rgb)
{
    db::cursor& h = head();
    h.replace(background ? QStringLiteral("bgcolor") : QStringLiteral("fgcolor"), xbase::value(xbase::decimal(static_cast<long long>(rgb))));
    forms::set(*c_->i_color, xbase::value(QStringLiteral("00")));
    // The confirmation goes through color_valid, which would replace the pick if the list entry of
    // code 00 carried colours in its control text.
    forms::confirm(*c_->i_color);
    c_->d_color->refresh();
    show_colour();
}

// Runs when the number of children changes. With no host, or no "children" entry under "SR" in the
// code list, the board rows stay untouched.
void customer_page::children_valid()
{
    // Special-meal counts may follow the children (code list "children"): rows for the new
    // counts, then their contents.
    if (!host_ || !form_.nelv1.code_list(QStringLiteral("SR"), QStringLiteral("children")))
        return;
    f_hq& hq = host_->hq();
    hq.boardrecords();
    hq.boardcreate();
    hq.boardrecords();
    hq.boardcreate();
}

}  // namespace reservation
