/*
 * Builds the form rows for article fields and keeps the text box, picker, name and price of each
 * in step with the current record. Every call of row adds an entry to inputs_, whose widget
 * pointers are filled in later by the callbacks given to then. wire must therefore run after the
 * form has made its widgets, and connects the pickers and the order button. From then on a picked
 * article goes into the text box, and refresh reads the record again and updates name, price and
 * picker.
 */
#include "desk_api/widgets/article_inputs.h"

#include <QComboBox>

#include "desk_api/popup_values.h"
#include "engines/common/dated_values.h"
#include "framework/forms/config_editor.h"
#include "framework/forms/form_control.h"
#include "framework/forms/i_article.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace desk_api {

article_inputs::article_inputs(forms::config_editor& form, std::function<db::cursor&()> record)
    : QObject(&form), form_(form), record_(std::move(record))
{
}

forms::page_item article_inputs::row(const QString& field, const QString& price_name, const QString& prompt)
{
    using namespace forms;
    inputs_.push_back({field});
    // The callbacks hold the index and not a reference to the entry, because a later call of row
    // can reallocate inputs_.
    const size_t n = inputs_.size() - 1;
    std::vector<page_item> items{
        text(field).min_width(70).width(90).valid([this] { refresh(); }).then<nelvtextbox>([this, n](nelvtextbox* b) { inputs_[n].box = b; }),
        make<i_article>(QStringLiteral("i_") + field + QStringLiteral("1")).fixed_width(150).then<i_article>([this, n](i_article* p) {
            inputs_[n].picker = p;
        }),
        make<nelvdescript>(QStringLiteral("d_") + field).min_width(100).stretch(1).then<nelvdescript>([this, n](nelvdescript* d) { inputs_[n].name = d; })};
    if (!price_name.isEmpty())
        items.push_back(make<nelvdescript>(price_name).fixed_width(70).then<nelvdescript>([this, n](nelvdescript* d) {
            inputs_[n].price = d;
            d->setAlignment(Qt::AlignRight);
        }));
    return forms::row(prompt.isEmpty() ? field : prompt, std::move(items));
}

forms::page_item article_inputs::order_button()
{
    return forms::make<nelvcmdbutton>(QStringLiteral("cmdorderar")).indented().then<nelvcmdbutton>([this](nelvcmdbutton* b) {
        order_ = b;
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    });
}

void article_inputs::wire()
{
    if (order_)
        popup_values::order_button(*order_, form_.nelv1, [this] { reorder(); });
    for (const input& a : inputs_) {
        // An entry whose widgets were not both made has nothing to connect.
        if (!a.picker || !a.box)
            continue;
        // The activated signal comes from a user's choice and not from set_article, so refresh
        // does not trigger this handler again. Outside edit mode the choice is dropped.
        connect(a.picker, &QComboBox::activated, this, [this, box = a.box, pick = a.picker] {
            if (!form_.bar->editmode())
                return;
            forms::input(*box, xbase::value(pick->article()));
            refresh();
        });
    }
}

QString article_inputs::code(const input& a) const
{
    const db::cursor& c = record_();
    return c.on_row() ? c.text(a.field) : QString();  // padded as the field stores it
}

void article_inputs::reorder()
{
    const QString& order = framework::g().inst.g_ar_order;
    for (const input& a : inputs_) {
        // The order is set first and the article chosen again afterwards, so that each picker
        // still shows the record's code.
        a.picker->order(order);
        a.picker->set_article(code(a));
    }
}

void article_inputs::refresh()
{
    db::cursor* art = form_.cursor(QStringLiteral("s_article"));
    const xbase::date today = os::clock::today();
    for (const input& a : inputs_) {
        const QString article = code(a);
        // Name and price start empty, so a blank or unknown code clears what the previous record
        // left on the form.
        QString name, price;
        if (art && !article.trimmed().isEmpty() && art->seek_fields({xbase::value(form_.corg), xbase::value(form_.cfirm), xbase::value(article)},
                                                                   db::seek_mode::exact)) {
            name = xbase::rtrim(art->text(QStringLiteral("artd1")));
            if (a.price)
                if (const auto p = engines::common::dated_values::price_on(form_.session(), framework::house_key(form_.corg, form_.cfirm), article, today))
                    price = xbase::str(p->pricea, 12, 2).trimmed();
        }
        a.name->set_value(xbase::value(name));
        if (a.price)
            a.price->set_value(xbase::value(price));
        // The picker is set up before the article is chosen in it.
        a.picker->init_picker();
        a.picker->set_article(article);
    }
}

void article_inputs::enable(bool editing)
{
    for (const input& a : inputs_)
        a.picker->setEnabled(editing);
}

}  // namespace desk_api
