/*
 * Watches a telephone line for a chosen house and opens guest and reservation windows for its
 * calls. A choice in the house boxes goes through house_chosen to start_listening, which drops the
 * former listener, reads the caller settings, checks the two telephone tags, fills the device list
 * and makes a new caller_id in listening_. Two timers drive that object, and it reports back
 * through open_guest, open_stay and too_many. choice_on_ decides whether a device can be picked at
 * all, and device_valid is the one place that opens the line. The line object is shared, so
 * stop_listening must empty its listener before this window goes.
 */
#include "guests/x_callerid.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "desk_api/reser_operations.h"
#include "desk_api/reser_pool.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/house_pickers.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/dialog_keys.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "guests/s_guest.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/devices/telephone_line.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using namespace engines::guests;

namespace guests {

namespace {

QString code_of(const QComboBox* box) { return forms::house_pickers::code_of(*box); }

// a device's number as the list shows and keeps it, right-aligned in three places
constexpr int device_width = 3;

// The list's item data and the findData searches must agree on this form: 7 becomes two blanks and
// "7", and a number padded otherwise would not be found.
QString device_number(int n) { return xbase::padl(QString::number(n), device_width); }

// May be null, so the callers below test it before use.
devices::telephone_line* line() { return devices::telephone_line::installed(); }

}  // namespace

x_callerid::x_callerid(QWidget* parent) : nelvform(QStringLiteral("x_callerid"), parent)
{
    lorgfirm = false;  // the window has its own house boxes
    open_table(QStringLiteral("s_firm"), {}, QStringLiteral("lkey"));
    open_table(QStringLiteral("s_guest_st"), {}, QStringLiteral("lkey"));

    using namespace forms;
    const auto combo = [](const char* name, QComboBox*& out) {
        return widget([name](QWidget* p) -> QWidget* {
                   auto* b = new QComboBox(p);
                   b->setObjectName(QString::fromLatin1(name));
                   return b;
               })
            .into(out);
    };
    std::vector<std::vector<page_item>> cells = forms::house_pickers::rows(i_org, i_firm, d_org, d_firm);
    cells.push_back({label(QStringLiteral("device")), combo("i_device", i_device), widget([this](QWidget* p) -> QWidget* {
                         d_device = new QLabel(p);
                         d_device->setObjectName(QStringLiteral("d_device"));
                         d_device->setTextFormat(Qt::PlainText);
                         return d_device;
                     })});
    cells.push_back({label(QStringLiteral("cidnum")),
                     widget([this](QWidget* p) -> QWidget* {
                         i_cidnum = new QLineEdit(p);
                         i_cidnum->setObjectName(QStringLiteral("i_cidnum"));
                         i_cidnum->setReadOnly(true);
                         return i_cidnum;
                     }),
                     stretch()});
    form_builder().place(*this, stack({grid(std::move(cells)).column_stretch({0, 0, 1}), stretch(),
                                       row(QString(), {stretch(), make<nelvcmdbutton>(QStringLiteral("cmdDefUser")).into(cmdDefUser),
                                                       make<nelvcmdbutton>(QStringLiteral("cmdDefPos")).into(cmdDefPos)})}));
    // The new organisation's houses are listed with none chosen, and the empty firm sent to
    // house_chosen drops the listener of the former house at once.
    connect(i_org, &QComboBox::activated, this, [this] {
        corg = session().padded(QStringLiteral("s_firm"), QStringLiteral("org"), code_of(i_org));
        d_org->setText(nelv1.code_descript(QStringLiteral("org"), xbase::value(corg)).trimmed());
        forms::house_pickers::fill_houses(*i_firm, corg, QString());
        i_firm->setCurrentIndex(-1);
        house_chosen(QString(), false);
    });
    connect(i_firm, &QComboBox::activated, this, [this] { house_chosen(code_of(i_firm), false); });
    // activated comes from the user's choice only, not from setCurrentIndex; code that sets the
    // device itself therefore has to call device_valid afterwards.
    connect(i_device, &QComboBox::activated, this, [this] { device_valid(); });
    connect(cmdDefUser, &QPushButton::clicked, this, [this] { store_default(true); });
    connect(cmdDefPos, &QPushButton::clicked, this, [this] { store_default(false); });
    // the number of a call gone quietly is cleared every second; a waiting call is looked
    // at every half second
    second_ = new QTimer(this);
    second_->setInterval(1000);
    connect(second_, &QTimer::timeout, this, [this] {
        // listening_ is null while no house is chosen or no telephone field can be looked up, yet
        // the timers keep running. tick() comes before shown_number() so that the box shows the
        // number as the tick left it.
        if (listening_) {
            listening_->tick();
            i_cidnum->setText(listening_->shown_number());
        }
    });
    half_ = new QTimer(this);
    half_->setInterval(500);
    connect(half_, &QTimer::timeout, this, [this] {
        if (listening_)
            listening_->poll();
    });
    // The only call of house_chosen with first true, so the window can minimise itself here and
    // not on a later change of house.
    on_start([this] {
        corg = forms::house_pickers::start_boxes(nelv1, *i_org, *i_firm, *d_org);
        house_chosen(code_of(i_firm), true);
        creating_ = false;
        second_->start();
        half_->start();
    });
    set_designed_size(520, 220);
    set_dialog_keys();
}

// Runs while the members still exist: the lookup given to caller_id holds this window's pointer
// and must not outlive it.
x_callerid::~x_callerid() { stop_listening(true); }

// Between houses close_line is false, because device_start follows and its device_valid closes the
// line and opens the chosen device itself.
void x_callerid::stop_listening(bool close_line)
{
    listening_.reset();
    if (devices::telephone_line* l = line()) {
        l->set_listener({});
        if (close_line)
            l->close();
    }
}

void x_callerid::house_chosen(const QString& firm, bool first)
{
    const bool found = forms::house_pickers::choose(*this, firm, *d_firm);
    db::cursor* f = cursor(QStringLiteral("s_firm"));
    if (found && !f->text(QStringLiteral("fuser12")).trimmed().isEmpty() && framework::g().inst.g_mysql.trimmed().isEmpty())
        forms::house_pickers::warn_remote_house(this, form_name());
    // Reached whether or not the house was found and whatever was warned, so a listener for the
    // former house never stays behind.
    start_listening(first);
}

void x_callerid::start_listening(bool first)
{
    stop_listening(false);
    // Without a complete house key there is nothing to search in; device_start then empties the
    // boxes and, through device_valid, closes the line.
    if (corg.trimmed().isEmpty() || cfirm.trimmed().isEmpty()) {
        choice_on_ = false;
        device_start();
        return;
    }
    set_ = read_caller_settings(session());
    // the settings (or the tags) name the form in which each telephone field is compared
    set_.idxphone = index_check(QStringLiteral("phone"), set_.idxphone);
    set_.idxphone2 = index_check(QStringLiteral("phone2"), set_.idxphone2);
    // One usable field is enough: a blank idxphone with a filled idxphone2 still leaves the device
    // choice on.
    choice_on_ = !(set_.idxphone.trimmed().isEmpty() && set_.idxphone2.trimmed().isEmpty());
    if (!choice_on_)
        msgbox(QStringLiteral("msgbox05"));
    // Has to follow the setting of choice_on_, which it reads, and precede the active() test
    // below, which asks about the device opened here.
    device_start();
    if (devices::telephone_line* l = line(); l && choice_on_) {
        const QString house = guest_house();
        // A user limited by g_r_firm stays within the one house even when the settings allow all
        // of them. Both values are copied into the lookup, so they hold until the next house
        // choice makes a new caller_id.
        const bool every_house = set_.all_houses && !framework::g().user.g_r_firm;
        listening_ = std::make_unique<caller_id>(
            *l, set_,
            [this, house, every_house](const QString& field, const QString& number) {
                const QString expression = field == u"phone" ? set_.idxphone : set_.idxphone2;
                return find_callers(session(), expression, field, number, framework::house_key::of_key(house), every_house);
            },
            *this);
        // With no device open the window stays visible, so that the user can choose one.
        if (first && l->active())
            showMinimized();
    }
}

void x_callerid::device_start()
{
    i_device->clear();
    d_device->clear();
    i_cidnum->clear();
    devices::telephone_line* l = line();
    if (l)
        l->set_enabled(choice_on_);
    // With the choice off or no line the list stays empty, the index is -1 and device_valid leaves
    // the line closed.
    if (l && choice_on_) {
        const QStringList names = l->devices();
        // The line counts its devices from 0 and the list from 1. The text is number, blank and
        // name; the item data is the padded number alone.
        for (int i = 0; i < names.size(); ++i)
            i_device->addItem(device_number(i + 1) + u' ' + names[i], device_number(i + 1));
        // the user's stored device, else the workstation's
        const QString stored = stored_device(session(), framework::g().user.g_user.trimmed(), framework::g().run.g_pos.trimmed());
        // The stored number is trimmed and padded again to match the item data. A device that is
        // no longer listed gives -1, the same as none stored.
        i_device->setCurrentIndex(stored.isEmpty() ? -1 : i_device->findData(xbase::padl(stored.trimmed(), device_width)));
    }
    i_device->setEnabled(choice_on_ && l);
    device_valid();
}

// A number that is not in the list clears the selection, and device_valid then closes the line.
void x_callerid::choose_device(int number)
{
    i_device->setCurrentIndex(i_device->findData(device_number(number)));
    device_valid();
}

// Brings the line into step with the list: the device open so far is closed first, then the
// selected one is opened. With nothing selected the line simply stays closed.
void x_callerid::device_valid()
{
    devices::telephone_line* l = line();
    const int at = i_device->currentIndex();
    // Skips the three places of the number and the blank after it: "  2 Modem" gives "Modem".
    const QString name = at < 0 ? QString() : i_device->itemText(at).mid(4);
    d_device->setText(name);
    if (l) {
        l->close();
        // Back from the list's count to the line's: item data "  2" opens device 1. A failure is
        // reported and leaves both default buttons off below.
        if (at >= 0 && !l->open(i_device->itemData(at).toString().trimmed().toInt() - 1))
            msgbox(QStringLiteral("msgbox06"), l->error_text(), name);
    }
    const bool open = l && l->active();
    // A default can be stored from the window only for a device that really opened.
    cmdDefUser->setEnabled(open);
    cmdDefPos->setEnabled(open);
}

bool x_callerid::store_default(bool for_user)
{
    const int at = i_device->currentIndex();
    if (at < 0)
        return false;
    // The default belongs to the user's code or to the workstation's; the signed-on user is passed
    // along in both cases.
    const QString code = for_user ? framework::g().user.g_user.trimmed() : framework::g().run.g_pos.trimmed();
    const QString device = i_device->itemData(at).toString();
    switch (store_default_device(session(), for_user, code, device, framework::g().user.g_user)) {
    case device_stored::stored: return true;
    case device_stored::not_updated: msgbox(QStringLiteral("msgbox07")); return false;
    case device_stored::not_added: msgbox(QStringLiteral("msgbox08")); return false;
    case device_stored::descriptions_not_added: msgbox(QStringLiteral("msgbox09")); return false;
    }
    return false;
}

// Key of the house whose guests are searched: orgc and firmc of the chosen house's record when
// orgc is filled, otherwise org and firm padded to their field widths. The seek moves the s_firm
// cursor, hence the const_cast.
QString x_callerid::guest_house() const
{
    db::cursor* f = const_cast<x_callerid*>(this)->cursor(QStringLiteral("s_firm"));
    if (f && !cfirm.trimmed().isEmpty() && f->seek_fields({corg, cfirm}, db::seek_mode::exact) && f->found()
        && !f->text(QStringLiteral("orgc")).trimmed().isEmpty())
        return framework::house_key::of_row(*f, "orgc", "firmc").key();
    return session().padded(QStringLiteral("s_firm"), QStringLiteral("org"), corg) + session().padded(QStringLiteral("s_firm"), QStringLiteral("firm"), cfirm);
}

// Limits which stays choose_stay may pick. A limited user gets exactly one house: the user's own
// if g_userorg is filled, else the installation's.
QStringList x_callerid::stay_houses() const
{
    const auto& g = framework::g();
    if (!g.user.g_r_firm)
        return {};  // every house
    if (!g.user.g_userorg.trimmed().isEmpty())
        return {session().padded(QStringLiteral("s_firm"), QStringLiteral("org"), g.user.g_userorg) + session().padded(QStringLiteral("s_firm"), QStringLiteral("firm"), g.user.g_userfirm)};
    return {session().padded(QStringLiteral("s_firm"), QStringLiteral("org"), g.inst.g_org) + session().padded(QStringLiteral("s_firm"), QStringLiteral("firm"), g.inst.g_firm)};
}

bool x_callerid::open_guest(const found_guest& g, int page, int shown)
{
    const std::vector<xbase::value> args{xbase::value(g.org), xbase::value(g.firm)};
    nelvform* f = forms::form_registry::make(QStringLiteral("s_guest"), args);
    auto* form = dynamic_cast<s_guest*>(f);
    if (!form)
        return false;
    // The guest is sought in the new form's own session, since that cursor's position decides
    // which record refresh_form shows.
    db::cursor& c = form->session().at(QStringLiteral("s_guest"));
    c.set_order(QStringLiteral("lkey"));
    if (!c.seek_fields({g.org, g.firm, g.guest}, db::seek_mode::exact) || !c.found()) {
        // WA_DeleteOnClose is not set yet at this point, so closing alone would not free the form.
        form->close();
        form->deleteLater();
        return false;
    }
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->refresh_form();
    form->show_page(page);
    form->show_form();
    // Moves the enclosing widget if there is one. Windows of a call are staggered: shown 2 puts
    // this one at 80, 80.
    if (QWidget* w = form->parentWidget() ? form->parentWidget() : form)
        w->move(shown * 40, shown * 40);
    // Held as QPointer, so the entry turns null when the user closes the form and it deletes
    // itself.
    opened_.push_back(form);
    last_guest_form_ = form;
    return true;
}

bool x_callerid::open_stay(const found_guest& g, int page, bool beside_guest_form, int shown)
{
    // The nearest permitted stay is settled before a reservation form is taken from the pool, so a
    // guest without one costs no form.
    const std::vector<stay_row> rows = stays_of(session(), g);
    const std::optional<stay_row> stay = choose_stay(rows, os::clock::today(), stay_houses());
    if (!stay)
        return false;
    auto& pool = desk_api::reser_pool::as_reser();
    const framework::house_key stay_house = framework::house_key::of_key(stay->house);
    const int slot = pool.use_reser_hide(stay_house.org(), stay_house.firm(), true);
    desk_api::reser_operations* ops = slot ? pool.ops(slot) : nullptr;
    if (!ops)
        return false;
    // The form already taken is hidden again when the stay cannot be found in it.
    if (ops->ident(stay->ident) == 0) {
        desk_api::reser_pool::hide(ops->reser_form());
        return false;
    }
    // Position, mode and page are set while the form is still hidden, so it appears already on the
    // right stay.
    ops->path(stay->position);
    ops->setmode(0);
    ops->reser_form()->set_active_page(page);
    desk_api::reser_pool::show(ops->reser_form());
    QWidget* w = ops->reser_form()->parentWidget() ? ops->reser_form()->parentWidget() : ops->reser_form();
    // A guest form at x 40 and 600 wide puts this window at x 650. If the user has closed the
    // guest form the pointer is null and the window is staggered instead.
    if (beside_guest_form && last_guest_form_) {
        QWidget* gw = last_guest_form_->parentWidget() ? last_guest_form_->parentWidget() : last_guest_form_.data();
        w->move(gw->x() + gw->width() + 10, gw->y());
    } else {
        w->move(shown * 40, shown * 40);
    }
    opened_.push_back(ops->reser_form());
    return true;
}

QString x_callerid::index_check(const QString& field, const QString& setting)
{
    const QString wanted = setting.trimmed();
    const QString key = phone_tag(session(), field);
    // the settings' expression inside the tag's key
    const QString head = QStringLiteral("PADR(UPPER(ALLTRIM(");
    const QString tail = QStringLiteral(")), 20)+org+firm");
    // A key of PADR(UPPER(ALLTRIM(phone)), 20)+org+firm yields "phone". A key built any other way
    // yields nothing, and own stays empty.
    const QString own = key.startsWith(head) && key.endsWith(tail) ? key.mid(head.size(), key.size() - head.size() - tail.size())
                                                                    : QString();
    const QString setting_name = QStringLiteral("idx") + field;
    if (key.isEmpty() && wanted.isEmpty()) {
        msgbox(QStringLiteral("msgbox01"), setting_name);
        return {};
    }
    // only a user who may build the tag is asked to; the others look up without it
    const bool may_build = may_build_phone_tags(framework::g().user.g_seclevel);
    if (key.isEmpty()) {
        // without the tag the lookup reads every guest with the field filled
        if (may_build && msgbox(QStringLiteral("msgbox02"), field, setting_name))
            index_create(field, wanted);
        return wanted;
    }
    // With no setting the existing tag decides, so the lookup uses the expression it was built on.
    if (wanted.isEmpty())
        return own;
    // The order of the tests matters: the question comes only if the key differs and the user may
    // build, and the build only after a yes. If the build fails, the tag's own expression is used
    // as long as it could be read; a refusal by the user keeps the setting.
    if (key != phone_tag_key(wanted) && may_build && msgbox(QStringLiteral("msgbox03"), field, setting_name) &&
        !index_create(field, wanted))
        return own.isEmpty() ? wanted : own;
    return wanted;
}

bool x_callerid::index_create(const QString& field, const QString& expression)
{
    // An empty text means the tag was built; anything else is the reason shown to the user.
    const QString refused = build_phone_tag(session(), field, expression, framework::g().user.g_seclevel);
    if (!refused.isEmpty())
        msgbox(QStringLiteral("msgbox04"), field, refused);
    return refused.isEmpty();
}

void x_callerid::too_many(int showmax, const QString& number) { msgbox(QStringLiteral("msgbox10"), QString::number(showmax), number); }

// The answer counts only for msgbox02 and msgbox03, which index_check asks as questions; the other
// callers ignore it.
bool x_callerid::msgbox(const QString& key, const QString& s1, const QString& s2)
{
    return forms::messages::ask_filled(nelv1, key, s1, s2, this, form_name());
}

void x_callerid::closeEvent(QCloseEvent* e)
{
    // The base class may refuse the close, so listening ends only once the event is accepted.
    nelvform::closeEvent(e);
    if (e->isAccepted())
        stop_listening(true);
}

}  // namespace guests
