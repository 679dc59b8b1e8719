/*
 * Shows the form's current house on a button and carries out the switch to another one. A click
 * gets a key from the shared picker and hands it to the same switch code that programs call. The
 * switch first passes the refusal checks, then moves the form's tables, house fields and house
 * row, and only then refreshes caption, controls, grids and bar, because those read the new state.
 */
#include "framework/forms/nelvcmdfirm.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include "framework/forms/form_control.h"
#include "framework/forms/label_row.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvform.h"
#include "framework/globals.h"
#include "framework/house_access.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace {

nelvcmdfirm::picker& the_picker()
{
    // One picker serves every house button. Until set_picker() has been called it is empty, and a
    // click does nothing.
    static nelvcmdfirm::picker p;
    return p;
}

}  // namespace

const QString nelvcmdfirm::cancelled = QStringLiteral("# # # ");

nelvcmdfirm::nelvcmdfirm(nelvform& form, QWidget* parent) : nelvcmdbutton(QStringLiteral("cmdFirm"), parent), form_(form)
{
    connect(this, &QPushButton::clicked, this, [this] { click(); });
    // QPushButton's own horizontal policy does not let a layout go below the size hint; Preferred
    // lets the button shrink to minimumSizeHint().
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
}

void nelvcmdfirm::set_picker(picker p)
{
    the_picker() = std::move(p);
}

// Looks through all ancestors, not just the direct parent. The result is null when the button
// stands outside a bar, so callers test it.
nelvbtns* nelvcmdfirm::bar() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* b = qobject_cast<nelvbtns*>(w))
            return b;
    return nullptr;
}

void nelvcmdfirm::init_texts(nelv& n)
{
    // The base class puts face 1's caption on the button, so the house text has to be set after
    // it. On forms without lorgfirm the caption from the label row stays.
    nelvcmdbutton::init_texts(n);
    set_house_caption();
}

void nelvcmdfirm::on_refresh()
{
    if (!forms::house_refresh(&form_))
        return;
    nelvcmdbutton::on_refresh();
    set_house_caption();
}

void nelvcmdfirm::set_house_caption()
{
    if (!form_.lorgfirm)
        return;
    QString descript;
    if (db::cursor* f = form_.session().find(QStringLiteral("s_firm"))) {
        const auto of_house = [&] {
            return f->on_row() && form_.form_house().holds(*f);
        };
        // The house row is looked for only when s_firm is not already on it. The second test is
        // needed because the search may find nothing; the caption then has no description, as in
        // "001/002 ".
        if (!of_house())
            form_.position_house_row();
        if (of_house())
            descript = xbase::rtrim(f->text(QStringLiteral("descript")));
    }
    setText(form_.corg + u'/' + form_.cfirm + u' ' + descript);
}

void nelvcmdfirm::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const QRect room = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
    // Only the style option gets the shortened text; text() keeps the full caption for the next
    // paint at another width.
    opt.text = fontMetrics().elidedText(text(), Qt::ElideRight, room.width() - 8);
    p.drawControl(QStyle::CE_PushButton, opt);
}

QSize nelvcmdfirm::minimumSizeHint() const
{
    QSize s = nelvcmdbutton::minimumSizeHint();
    // The inherited hint grows with the caption, so a long house name would force the bar wide.
    // The width is capped at room for the two codes plus 24 pixels, and a smaller hint is kept.
    s.setWidth(std::min(s.width(), fontMetrics().horizontalAdvance(QStringLiteral("001/001 ")) + 24));
    return s;
}

// Hides QAbstractButton::click(), so a direct call opens the picker without emitting clicked. That
// is why the enabled state is tested here as well.
void nelvcmdfirm::click()
{
    if (!isEnabled() || !the_picker())
        return;
    const QString chosen = the_picker()(form_, form_.corg, form_.cfirm);
    if (chosen != cancelled)
        user(chosen);
}

bool nelvcmdfirm::user(const QString& orgfirm)
{
    return switch_to(orgfirm, false);
}

// The edit mode is tested first, then the form's own may_switch, then the user's list. The blank
// house skips only the list. Nothing on the form is changed here, so a refusal leaves it as it
// was.
bool nelvcmdfirm::may_switch_to(const QString& orgfirm)
{
    const QString house = framework::house_key::of_key(orgfirm).key();
    // pending changes of an edit would be lost with the tables
    if (nelvbtns* b = bar(); b && b->editmode()) {
        qCWarning(lc_forms) << form_.form_name() << "switch to house" << house << "refused: the form is in edit mode";
        return false;
    }
    if (may_switch && !may_switch(house))
        return false;
    // The user's house list holds for every caller, not only for the picker.
    if (!house.trimmed().isEmpty() && !framework::house_access::allowed_for_user(house)) {
        qCWarning(lc_forms) << form_.form_name() << "switch to house" << house << "refused: not in the user's houses";
        forms::question q = forms::messages::notice_texts(form_.nelv1, QStringLiteral("msgnohouse"));
        const framework::house_key here = framework::house_key::of_key(house);
        q.message += u' ' + here.org().trimmed() + u'/' + here.firm().trimmed();
        forms::messages::tell(q.caption, q.message, forms::notice_icon::warning, &form_, form_.form_name());
        return false;
    }
    return true;
}

bool nelvcmdfirm::switch_to(const QString& orgfirm, bool even_same)
{
    const framework::house_key here = framework::house_key::of_key(orgfirm);
    const QString house = here.key();
    const QString org = here.org(), firm = here.firm();
    // The same house returns true before any check, so this succeeds even in edit mode. With
    // even_same the checks and the whole switch run regardless.
    if (!even_same && framework::house_key(org, firm) == form_.form_house())
        return true;
    if (!may_switch_to(house))
        return false;
    nelvbtns* b = bar();
    const bool blank_house = house.trimmed().isEmpty();
    // The earlier state is remembered rather than assumed, so a caller that had already switched
    // painting off finds it still off afterwards.
    const bool updates = form_.updatesEnabled();
    form_.setUpdatesEnabled(false);
    if (b && b->nworkarea() && b->nworkarea()->order().compare(QLatin1String("no"), Qt::CaseInsensitive) == 0)
        b->nworkarea()->set_order(b->orgoldorder());

    // The folder of a house always comes from the program's own installation.
    if (!blank_house)
        form_.work_in_house_folder(house);
    // These must be set before set_house_caption(), which builds its text from them.
    form_.corg = org;
    form_.cfirm = firm;
    form_.nelv1.set_house(org, firm);
    form_.position_house_row();

    set_house_caption();
    form_.show_house_change([&] {
        form_.refresh_form();
        if (b) {
            b->leave_ends(true);
            b->navrefresh();
        }
    });
    for (form_grid* g : form_.grids())
        g->refresh_grid();
    if (b)
        b->buttonrefresh();
    form_.setUpdatesEnabled(updates);

    // One customer organisation keeps its default house on the house it works in.
    if (db::cursor* f = form_.session().find(QStringLiteral("s_firm")); f && f->on_row() &&
                                                                         f->text(QStringLiteral("org")) == QLatin1String("OXB")) {
        // The values come from the row s_firm stands on at this point, not from the orgfirm
        // argument.
        auto& g = framework::g();
        g.inst.g_org = f->text(QStringLiteral("org"));
        g.inst.g_firm = f->text(QStringLiteral("firm"));
        g.run.g_orgc = f->text(QStringLiteral("orgc"));
        g.run.g_firmc = f->text(QStringLiteral("firmc"));
    }
    return true;
}
