#include "correspondence/s_text.h"

#include <utility>

#include <QPushButton>

#include "framework/forms/form_builder.h"
#include "framework/forms/form_control.h"
#include "framework/forms/house_drag.h"
#include "framework/forms/column_drag.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/select_column.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/expr/exposed_object.h"
#include "platform/xbase/text_literal.h"

namespace correspondence {

namespace {

using xbase::s;

xbase::value member(const xbase::value& handle, const char* name)
{
    const auto o = expr::exposed_object::of(handle);
    if (!o || !o->find_property(s(name)))
        return {};
    return o->get({s(name)});
}

}  // namespace

s_text::s_text(xbase::value target, QWidget* parent)
    : forms::config_editor(s("s_text"), {.table = s("s_text"), .alias = s("s_text"), .keycheck = s("s_text1"), .house = true}, parent),
      target_(std::move(target))
{
    pastemode = expr::exposed_object::of(target_) != nullptr;
    if (grid)
        forms::add_select_column(*this, *grid);
    build.add_column(s("textkey"), s("lkey"));
    build.add_column(s("descript"));
    build.add_stamp_columns();
    using namespace forms;
    build.page(s("Page2"), column({keys({s("org"), s("firm")}), text(s("textkey")).width(110), text(s("descript")).valid([this] { describe(); }),
                                   memo(s("textmemo")).height(160).valid([this] { describe(); }), stamps()}));
    // button 1 shows the paste texts while it can paste, its own ones otherwise
    if (auto* b1 = qobject_cast<nelvcmdbutton*>(bar->button(s("cmd1"))))
        b1->name2 = s("cmdpaste");
    connect(bar->button(s("cmd1")), &QPushButton::clicked, this, [this] { paste(); });
    bar->hooks.buttonrefresh = [this] {
        const bool possible = paste_possible();
        if (auto* b1 = qobject_cast<nelvcmdbutton*>(bar->button(s("cmd1")))) {
            b1->show_face(possible ? 2 : 1);
            b1->setEnabled(possible && !bar->editmode());
        }
    };
    // A new module saved in paste mode goes into the caller's box at once where the house
    // wants it ("addins"); a saved edit of a module never does.
    const auto before = bar->hooks.addchildbefore;
    bar->hooks.addchildbefore = [this, before](const QString& mode) {
        adding_ = mode != u"E";
        if (before)
            before(mode);
    };
    const auto after = bar->hooks.afterupdaterows;
    bar->hooks.afterupdaterows = [this, after](const QString& what) {
        if (after)
            after(what);
        paste_new_ = what == u"U" && adding_ && framework::g().inst.g_addins.startsWith(u'Y');
        adding_ = false;
    };
    if (QPushButton* add = bar->button(s("cmdAdd")))
        connect(add, &QPushButton::clicked, this, [this] {
            if (!std::exchange(paste_new_, false) || bar->editmode())
                return;
            if (QPushButton* b1 = bar->button(s("cmd1")); b1 && b1->isEnabled())
                paste();
        });
    on_start([this] {
        if (!grid)
            return;
        // a press on a module's key starts dragging its text (house drag of the text library's
        // kind), which the memo boxes of the same house take
        new forms::column_drag(*grid, 1, [this]() -> QMimeData* {
            db::cursor& t = session().at(s("s_text"));
            if (!t.on_row() || bar->editmode())
                return nullptr;
            return forms::make_house_drag(forms::text_drag_mime(), form_house().key(), t.text(s("textmemo")));
        });
    });
    set_designed_size(620, 420);
}

s_text::~s_text() = default;

QString s_text::description_of(const QString& text)
{
    // the box hands its lines over with line feeds alone; stored modules have CR LF
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ').left(40);
}

void s_text::describe()
{
    db::cursor& t = session().at(s("s_text"));
    if (!bar->editmode() || !t.on_row() || !t.text(s("descript")).trimmed().isEmpty())
        return;
    t.replace(s("descript"), xbase::value(description_of(t.text(s("textmemo")))));
    if (forms::form_control* c = forms::find_control(this, s("i_descript")))
        c->refresh();
}

QString s_text::pasted(const QString& box, int caret, const QString& module) { return caret == 0 ? module : box + module; }

bool s_text::paste_possible() const
{
    if (!pastemode)
        return false;
    const xbase::value org = member(target_, "corg"), firm = member(target_, "cfirm"), editing = member(target_, "editmode");
    return org.is_text() && firm.is_text() && org.text() == corg && firm.text() == cfirm && (!editing.is_logical() || editing.logical());
}

bool s_text::target_takes_input() const
{
    const xbase::value enabled = member(target_, "enabled");
    return !enabled.is_logical() || enabled.logical();
}

bool s_text::paste()
{
    db::cursor& t = session().at(s("s_text"));
    const auto o = expr::exposed_object::of(target_);
    if (!paste_possible() || !target_takes_input() || !t.on_row() || !o || !o->find_method(s("paste")))
        return false;
    const xbase::value box = member(target_, "text"), caret = member(target_, "caret");
    const QString text = pasted(box.is_text() ? box.text() : QString(), caret.is_numeric() ? int(caret.number().to_int()) : 0,
                                t.text(s("textmemo")));
    o->call({s("paste")}, std::vector<xbase::value>{xbase::value(text)});
    close();
    return true;
}

}  // namespace correspondence
