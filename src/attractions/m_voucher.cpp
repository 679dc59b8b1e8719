/*
 * Looks up a typed voucher code, shows the event found and offers to open its reservation or print
 * its sheet. The search button and the Enter key lead to lookup, which stores the result in
 * found_; show_found then derives the labels and the state of three buttons from it. found_ is the
 * state the handlers share, and opening and printing test it again before they act.
 */
#include "attractions/m_voucher.h"
#include "desk_api/widgets/calendar_report.h"

#include <QLabel>

#include "desk_api/widgets/openinres.h"
#include "engines/attractions/attract_calendar.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/report_output.h"
#include "framework/globals.h"
#include "platform/os/clock.h"
#include "platform/report/layout_finder.h"
#include "platform/xbase/convert.h"
#include "framework/general_procedures.h"

using namespace engines::attractions;

namespace attractions {

m_voucher::m_voucher(QWidget* parent) : nelvform(QStringLiteral("m_voucher"), parent)
{
    open_table(QStringLiteral("s_attrevent"), {}, QStringLiteral("voucher"));
    using namespace forms;
    auto label = [this](QLabel*& out, const char* name) {
        out = new QLabel(this);
        out->setObjectName(QString::fromLatin1(name));
        out->setTextFormat(Qt::PlainText);
        return out;
    };
    form_builder(*this, nullptr, QStringLiteral("s_attrevent"))
        .place(*this, stack({column({row(QStringLiteral("voucher"),
                                         {text(QStringLiteral("voucherid")).unbound().named(QStringLiteral("s_voucher")).width(120).into(s_voucher),
                                          make<nelvcmdbutton>(QStringLiteral("csearch")).into(csearch)}),
                                     widget(label(notfound, "notfound")).indented(),
                                     widget(QStringLiteral("service"), label(d_attrd, "d_attrd")),
                                     widget(QStringLiteral("name2"), label(d_name2, "d_name2")),
                                     widget(QStringLiteral("name3"), label(d_name3, "d_name3")),
                                     widget(QStringLiteral("regdate"), label(d_regdate, "d_regdate")),
                                     widget(QStringLiteral("btime"), label(d_btime, "d_btime")),
                                     widget(QStringLiteral("numberat"), label(d_numberat, "d_numberat")),
                                     widget(QStringLiteral("voucherid"), label(d_voucherid, "d_voucherid"))}),
                             buttons({make<nelvcmdbutton>(QStringLiteral("cmdopenres")).into(cmdopenres),
                                      make<nelvcmdbutton>(QStringLiteral("cmdpvvou")).into(cmdpvvou),
                                      make<nelvcmdbutton>(QStringLiteral("cmdprvou")).into(cmdprvou), stretch(),
                                      make<nelvcmdbutton>(QStringLiteral("cmdexit")).into(cmdexit)})}));
    // readlabel_text also writes the label, so only an empty result needs the asterisks here.
    // Without them a failed search would show an empty message when the text row is missing.
    if (readlabel_text(QStringLiteral("notfound")).isEmpty())
        notfound->setText(QStringLiteral("***"));
    notfound->hide();
    connect(csearch, &QPushButton::clicked, this, [this] { lookup(); });
    connect(cmdopenres, &QPushButton::clicked, this, [this] {
        if (found_)
            openinres(*this, found_->lkey);
    });
    connect(cmdpvvou, &QPushButton::clicked, this, [this] { print(QStringLiteral("V")); });
    connect(cmdprvou, &QPushButton::clicked, this, [this] { print(output_mode()); });
    connect(cmdexit, &QPushButton::clicked, this, [this] { close(); });
    // Nothing is found yet at the start, so this blanks the labels and disables the open and print
    // buttons.
    on_start([this] {
        show_found();
        s_voucher->setFocus();
    });
    set_designed_size(420, 330);
    // Enter looks the code up and leaves the focus in the box; Escape closes
    const auto enter = [this] {
        lookup();
        s_voucher->setFocus();
    };
    set_dialog_keys({.enter = enter, .enter_if = [this] { return s_voucher->hasFocus(); }, .buttons = false, .plain_enter = false});
}

// Sets the message label from the text row and returns what the label then holds. A missing row
// leaves the label as it was.
QString m_voucher::readlabel_text(const QString& row)
{
    if (nelv1.readlabel(QStringLiteral("LA"), row))
        notfound->setText(nelv1.label());
    return notfound->text();
}

void m_voucher::lookup()
{
    // The text is kept before the box is rewritten: the box then shows the key derived from it,
    // while the search still gets what the user typed.
    const QString typed = s_voucher->text();
    s_voucher->setText(voucher_lookup::key_of(session(), typed).trimmed());
    found_ = voucher_lookup::find(session(), typed);
    // An empty or blank box is no failed search, so the message stays hidden for it.
    notfound->setVisible(!found_ && !typed.trimmed().isEmpty());
    show_found();
}

void m_voucher::show_found()
{
    // Each read of found_ below depends on this flag, since an empty optional must not be
    // dereferenced. Without a result the labels are blanked, so no details of an earlier voucher
    // remain.
    const bool f = found_.has_value();
    d_attrd->setText(f ? found_->attrd : QString());
    d_name2->setText(f ? found_->name2 : QString());
    d_name3->setText(f ? found_->name3 : QString());
    // An event can be found without a day; the label then stays blank.
    d_regdate->setText(f && !found_->regdate.empty() ? framework::date_text(found_->regdate) : QString());
    // hhmm takes minutes since midnight: a begin at 9:30 gives 9 * 60 + 30 = 570.
    d_btime->setText(f ? hhmm(found_->btime.hour() * 60 + found_->btime.minute()) : QString());
    d_numberat->setText(f ? QString::number(found_->numberat) : QString());
    d_voucherid->setText(f ? found_->voucherid.trimmed() : QString());
    for (QWidget* b : {static_cast<QWidget*>(cmdopenres), static_cast<QWidget*>(cmdpvvou), static_cast<QWidget*>(cmdprvou)})
        b->setEnabled(f);
}

void m_voucher::print(const QString& mode)
{
    // The print buttons are disabled without a result, but print is public and can be called
    // without them.
    if (!found_)
        return;
    // the voucher sheet "v01" of the letters (the user's language first); none: nothing
    const QString file = program_layout(QStringLiteral("letters"), QStringLiteral("v01"));
    if (!file.isEmpty())
        run_layout(*this, file, mode, windowTitle(), QStringLiteral("m_voucher"));
}

}  // namespace attractions
