#include "correspondence/s_text.h"

#include <QPushButton>

#include "framework/forms/form_builder.h"
#include "framework/forms/form_control.h"
#include "framework/forms/house_drag.h"
#include "framework/forms/column_drag.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvbtns.h"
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
    : forms::config_editor(s("s_text"), {s("s_text"), s("s_text"), s("s_text1")}, parent), target_(std::move(target))
{
    lorgfirm = true;
    pastemode = expr::exposed_object::of(target_) != nullptr;
    open_table(s("s_firm"), s("s_firm"), s("lkey"));
    session().select(s("s_text"));
    build.add_column(s("textkey"), s("lkey"));
    build.add_column(s("descript"));
    build.add_stamp_columns();
    using namespace forms;
    build.page(s("Page2"), column({keys({s("org"), s("firm")}), text(s("textkey")).width(110), text(s("descript")).valid([this] { describe(); }),
                                   memo(s("textmemo")).height(160).valid([this] { describe(); }), stamps()}));
    connect(bar->button(s("cmd1")), &QPushButton::clicked, this, [this] { paste(); });
    bar->hooks.buttonrefresh = [this] {
        if (QPushButton* b = bar->button(s("cmd1")))
            b->setEnabled(paste_possible() && !bar->editmode());
    };
    on_start([this] {
        if (!grid)
            return;
        // a press on a module's key starts dragging its text (house drag of the text library's
        // kind), which the memo boxes of the same house take
        new forms::column_drag(*grid, 0, [this]() -> QMimeData* {
            db::cursor& t = session().at(s("s_text"));
            if (!t.on_row() || bar->editmode())
                return nullptr;
            return forms::make_house_drag(forms::text_drag_mime(), corg + cfirm, t.text(s("textmemo")));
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

bool s_text::paste()
{
    db::cursor& t = session().at(s("s_text"));
    const auto o = expr::exposed_object::of(target_);
    if (!paste_possible() || !t.on_row() || !o || !o->find_method(s("paste")))
        return false;
    const xbase::value box = member(target_, "text"), caret = member(target_, "caret");
    const QString text = pasted(box.is_text() ? box.text() : QString(), caret.is_numeric() ? int(caret.number().to_int()) : 0,
                                t.text(s("textmemo")));
    o->call({s("paste")}, std::vector<xbase::value>{xbase::value(text)});
    close();
    return true;
}

}  // namespace correspondence
