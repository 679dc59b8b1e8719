/*
 * Two number fields of one record are turned into colours and back, and shown on a small label. A
 * click reads the stored number, hands the colour to the replaceable chooser and passes a valid
 * answer to set(), which writes the field and redraws the sample. The record is fetched through a
 * callback at each use, so the object keeps no cursor of its own. Both the click and the write
 * require edit mode and a current row.
 */
#include "desk_api/widgets/colour_pair.h"

#include <QColorDialog>
#include <QLabel>

#include "framework/forms/config_editor.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "platform/db/cursor.h"
#include "platform/xbase/decimal.h"

namespace desk_api {

colour_pair::colour_pair(forms::config_editor& form, std::function<db::cursor&()> record, QString back_field, QString fore_field)
    : QObject(&form), form_(form), record_(std::move(record)), back_(std::move(back_field)), fore_(std::move(fore_field))
{
    choose = [this](const QColor& start) { return QColorDialog::getColor(start, &form_); };
}

// Takes the lowest byte as red, the next as green and the third as blue. For 33023 that is 255,
// 128 and 0, since 33023 = 255 + 128 x 256. Bits above the third byte are dropped.
QColor colour_pair::colour_of(long long rgb)
{
    return QColor(int(rgb & 0xff), int((rgb >> 8) & 0xff), int((rgb >> 16) & 0xff));
}

long long colour_pair::rgb_of(const QColor& c)
{
    return c.red() + c.green() * 256LL + c.blue() * 65536LL;
}

forms::page_item colour_pair::row(const QString& prompt)
{
    using namespace forms;
    // The buttons differ only in the flag they pass: true stands for the background field, false
    // for the text field.
    return forms::row(prompt, {make<nelvcmdbutton>(QStringLiteral("i_button_b")).then<nelvcmdbutton>([this](nelvcmdbutton* b) {
                                   connect(b, &QPushButton::clicked, this, [this] { clicked(true); });
                               }),
                               make<nelvcmdbutton>(QStringLiteral("i_button_f")).then<nelvcmdbutton>([this](nelvcmdbutton* b) {
                                   connect(b, &QPushButton::clicked, this, [this] { clicked(false); });
                               }),
                               widget([this](QWidget* page) -> QWidget* {
                                   sample_ = new QLabel(QStringLiteral("AB"), page);
                                   sample_->setObjectName(QStringLiteral("x_sample"));
                                   sample_->setAutoFillBackground(true);
                                   sample_->setAlignment(Qt::AlignCenter);
                                   sample_->setMinimumWidth(40);
                                   return sample_;
                               }),
                               stretch()});
}

void colour_pair::clicked(bool background)
{
    const db::cursor& c = record_();
    // Tested before the dialog appears; set() tests again on a freshly fetched record, because the
    // dialog runs in between.
    if (!form_.bar->editmode() || !c.on_row())
        return;
    const QColor chosen = choose(colour_of(c.number(background ? back_ : fore_).to_int()));
    if (chosen.isValid())
        set(background, rgb_of(chosen));
}

bool colour_pair::set(bool background, long long rgb)
{
    db::cursor& c = record_();
    if (!form_.bar->editmode() || !c.on_row())
        return false;
    c.replace(background ? back_ : fore_, xbase::decimal(rgb));
    refresh();
    return true;
}

void colour_pair::refresh()
{
    // The label is created only when the row is built, so a refresh before that has nothing to
    // paint.
    if (!sample_)
        return;
    const db::cursor& c = record_();
    QPalette pal = sample_->palette();
    if (c.on_row()) {
        pal.setColor(QPalette::Window, colour_of(c.number(back_).to_int()));
        pal.setColor(QPalette::WindowText, colour_of(c.number(fore_).to_int()));
    } else {
        pal = form_.palette();
    }
    // The disabled and inactive groups get the active colours, so the sample looks the same
    // whatever state the form is in. This matters mainly for the form's own palette, whose groups
    // can differ.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Window, pal.color(QPalette::Active, QPalette::Window));
        pal.setColor(group, QPalette::WindowText, pal.color(QPalette::Active, QPalette::WindowText));
    }
    sample_->setPalette(pal);
}

}  // namespace desk_api
