/*
 * Looks after the article field of a price record: the input, the article's name beside it and the
 * find button, which row() lays out. An article reaches the input by typing or by a drop that
 * eventFilter hands to take_drop; either way show_name reads the edited record's article and has
 * name_of look it up. name_of keeps its answers in names_, which name_in shares when a list asks
 * for the name of a row. The widget pointers are null until the page is built, so show_name,
 * picker and may_drop test them first.
 */
#include "prices/article_key.h"

#include <QDropEvent>
#include <QMimeData>

#include "framework/forms/article_drag.h"
#include "framework/forms/grid_view.h"
#include "framework/forms/kept_picker.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace prices {

namespace {

using xbase::s;

// A name box whose text the editor sets (the article's name is no code of a list).
class name_box : public nelvdescript {
public:
    using nelvdescript::nelvdescript;

protected:
    void on_refresh() override {}
};

}  // namespace

// The bar is held as a reference to the caller's pointer, so a bar made after this object is still
// seen; that pointer must outlive this object.
article_key::article_key(nelvform& form, nelvbtns*& bar, QString edited, QString articles)
    : QObject(&form), form_(form), bar_(bar), edited_(std::move(edited)), articles_(std::move(articles))
{
}

forms::page_item article_key::row()
{
    using namespace forms;
    return forms::row(s("article"),
                      {forms::text(s("article")).width(110).into(input).valid([this] { show_name(); }).then([this](QWidget* w) {
                           w->setAcceptDrops(true);
                           w->installEventFilter(this);
                       }),
                       widget([this](QWidget* page) -> QWidget* {
                           name = new name_box(s("d_article"), page);
                           name->setFocusPolicy(Qt::NoFocus);  // Tab goes on from the article to the find button
                           return name;
                       }).stretch(1),
                       make<nelvcmdbutton>(s("cmdfind")).into(cmdfind).then<QPushButton>([this](QPushButton* b) {
                           connect(b, &QPushButton::clicked, this, &article_key::find);
                       })});
}

void article_key::show_name()
{
    if (!name)
        return;
    db::cursor* edited = form_.cursor(edited_);
    const QString article = edited && edited->on_row() ? edited->text(s("article")) : QString();
    name->set_value(xbase::value(name_of(article)));
}

QString article_key::name_of(const QString& article)
{
    if (article.trimmed().isEmpty())
        return {};
    const QString code = form_.session().padded(s("s_article"), s("article"), article);
    // The separator keeps the parts apart: org 1 with firm 23 and org 12 with firm 3 would
    // otherwise share one entry. The padded code gives an article with or without trailing blanks
    // the same key.
    const QString key = form_.corg + u'\x1f' + form_.cfirm + u'\x1f' + code;
    if (const auto known = names_.constFind(key); known != names_.cend())
        return *known;
    QString text;
    if (db::cursor* a = form_.cursor(articles_)) {
        db::order_guard keep(*a);
        a->set_order(s("lkey"));
        if (a->seek_fields({form_.corg, form_.cfirm, code}, db::seek_mode::exact))
            text = xbase::rtrim(a->text(s("artd1")));
    }
    // A failed lookup is kept as a blank too, so an article added later shows its name only after
    // forget_names.
    names_.insert(key, text);
    return text;
}

QString article_key::name_in(const forms::grid_view& list, int row)
{
    const db::cursor* edited = form_.cursor(edited_);
    if (!edited)
        return {};
    const xbase::value v = list.model_().field_at(row, edited->field_index(s("article")));
    // text() throws on other kinds, so a null field has to be caught here and gives a blank name.
    return v.is_text() ? name_of(v.text()) : QString();
}

void article_key::find()
{
    const auto args = forms::kept_picker::args_for(form_.corg, form_.cfirm, s("i_article"), form_);
    forms::kept_picker::open(*cmdfind, form_, s("s_article"), args);
}

nelvform* article_key::picker() const { return cmdfind ? forms::kept_picker::kept(*cmdfind) : nullptr; }

bool article_key::may_drop(const QString& house) const
{
    return bar_ && bar_->editmode() && bar_->addmode() && bar_->keymode() && input && input->isEnabled()
           && house == form_.form_house().key();
}

bool article_key::take_drop(const QString& house, const QString& article)
{
    // Tested again here because take_drop is public and can be called without the event filter.
    if (!may_drop(house))
        return false;
    forms::input(*input, xbase::value(article));
    show_name();
    return true;
}

bool article_key::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != input)
        return QObject::eventFilter(watched, e);
    // the pointer says whether the input takes it: only an article of the same house
    if (forms::handle_article_drop(
            e, [this](const QString& house) { return may_drop(house); },
            [this](const QString& article, const QPoint&) { take_drop(form_.form_house().key(), article); }))
        return true;
    return QObject::eventFilter(watched, e);
}

}  // namespace prices
