/*
 * Builds a popup with four columns of check boxes and turns the ticked ones into a room filter of
 * kind user. The constructor collects the values, creates the boxes and then lets parse_filter
 * tick those of the current filter; setfilter reads them back and hands the result to the
 * callback. Both rely on one pairing per group: box 0 is "not filtered" and box i + 1 stands for
 * value i. Leaving by the exit button or by losing activation closes the window without applying
 * anything.
 */
#include "plan/m_bfc.h"

#include <QEvent>
#include <QLabel>

#include "engines/availability/room_availability.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/globals.h"
#include "plan/room_filter.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace plan {

m_bfc::m_bfc(nelvform& host, const engines::availability::room_filter& current, desk_api::room_filter_dialog::apply_fn apply)
    : nelvform(QStringLiteral("m_bfc"), &host), current_(current), apply_(std::move(apply))
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    lorgfirm = false;
    // the groups side by side, each its caption, "not filtered" and its values below
    std::vector<std::vector<forms::page_item>> cells;
    // Puts a widget at a row and column of a ragged grid, filling the gap to its left with
    // spacers. In an empty row, column 2 first gets two spacers. A row must be filled from left to
    // right, since a widget for a column already passed would simply be appended.
    const auto place = [&cells](size_t row, size_t column, QWidget* w) {
        if (cells.size() <= row)
            cells.resize(row + 1);
        while (cells[row].size() < column)
            cells[row].push_back(forms::space(0));
        cells[row].push_back(forms::widget(w));
    };
    static const char* prompts[] = {"building", "floor", "corridor", "rtype"};
    static const char* prefix[] = {"chkb", "chkf", "chkc", "chkr"};
    static const int most[] = {8, 12, 16, 8};
    nelv& n = host.nelv1;
    QString nf_caption = QStringLiteral("*** cmdnf"), nf_tip;
    if (n.readlabel(QStringLiteral("FC"), QStringLiteral("cmdnf")))
        nf_caption = n.label();
    // The values of the house's rooms, whatever their validity.
    for (int g = 0; g < 3; ++g) {
        for (QString& v : engines::availability::room_availability::distinct_values(host.session(), framework::house_key(host.corg, host.cfirm), prompts[g]))
            values_[size_t(g)].push_back(std::move(v));
    }
    const int types = framework::room_type_count(framework::g().inst.g_rtex);
    // Room type codes are the type's number in upper-case hexadecimal: 9 gives "9", 10 gives "A",
    // 16 gives "10".
    for (int t = 1; t <= types; ++t)
        values_[3].push_back(QString::number(t, 16).toUpper());
    for (int g = 0; g < 4; ++g) {
        const QString prompt = QString::fromLatin1(prompts[g]);
        place(0, size_t(g), new QLabel(n.readlabel(QStringLiteral("LA"), prompt) ? n.label() : QStringLiteral("*** ") + prompt, this));
        auto* nf = new nelvcheckbox(QString::fromLatin1(prefix[g]) + QStringLiteral("nf"), this);
        nf->setText(nf_caption);
        nf->setChecked(true);
        place(1, size_t(g), nf);
        boxes_[size_t(g)].push_back(nf);
        // Qt emits clicked for the user's clicks but not for setChecked, so this handler and the
        // one on the value boxes can clear each other's boxes without setting off a chain, and
        // parse_filter can tick boxes freely.
        connect(nf, &QCheckBox::clicked, this, [this, g] {
            for (size_t i = 1; i < boxes_[size_t(g)].size(); ++i)
                boxes_[size_t(g)][i]->setChecked(false);
        });
        // The first three groups show at most their limit, while room types show all their codes.
        // The value list is cut to the same count to keep boxes and values paired: with 14 floors,
        // 12 boxes are made and 12 values kept.
        const int count = g == 3 ? int(values_[3].size()) : std::min<int>(most[g], int(values_[size_t(g)].size()));
        values_[size_t(g)].resize(size_t(count));
        for (int i = 0; i < count; ++i) {
            auto* b = new nelvcheckbox(QString::fromLatin1(prefix[g]) + QString::number(i + 2), this);
            const QString v = values_[size_t(g)][size_t(i)];
            // The stored code as caption; room types by their description.
            b->setText(g == 3 ? n.code_descript(QStringLiteral("rtype"), v) : v);
            // A room type without a code entry is hidden rather than left out, because a missing
            // box would shift the pairing of all later values in the group.
            if (g == 3 && !n.code(QStringLiteral("rtype"), v))
                b->hide();
            place(size_t(i) + 2, size_t(g), b);
            boxes_[size_t(g)].push_back(b);
            connect(b, &QCheckBox::clicked, this, [this, g] { boxes_[size_t(g)][0]->setChecked(false); });
        }
    }
    auto* set = new nelvcmdbutton(QStringLiteral("cmdset"), this);
    auto* exit = new nelvcmdbutton(QStringLiteral("cmdexit"), this);
    set->init_texts(n);
    exit->init_texts(n);
    set->setDefault(true);
    // The first call opens a new row below the longest group; the grid has then grown by one, so
    // size() - 1 in the next call names that same row and both buttons share it.
    place(cells.size(), 0, set);
    place(cells.size() - 1, 3, exit);
    forms::form_builder(*this, nullptr, QString()).place(*this, forms::grid(std::move(cells)));
    connect(set, &QPushButton::clicked, this, [this] {
        setfilter();
        close();
    });
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    parse_filter();
    const auto enter = [this] {
        setfilter();
        close();
    };
    set_dialog_keys({.enter = enter, .buttons = false, .plain_enter = false});
}

// Needs the boxes already built. A group without values in the filter keeps the "not filtered"
// tick it was created with.
void m_bfc::parse_filter()
{
    // the boxes show the user's own filter; a filter of the room-type bar is none of theirs
    const room_filter& f = current_;
    if (f.k != room_filter::kind::user)
        return;
    for (int g = 0; g < 4; ++g) {
        if (f.values[size_t(g)].empty())
            continue;
        boxes_[size_t(g)][0]->setChecked(false);
        for (const QString& v : f.values[size_t(g)])
            for (size_t i = 0; i < values_[size_t(g)].size(); ++i)
                if (xbase::rtrim(values_[size_t(g)][i]) == xbase::rtrim(v))
                    boxes_[size_t(g)][i + 1]->setChecked(true);
    }
}

// Box 0 is never read: a group counts as unfiltered when none of its value boxes is ticked, and
// its list is then passed on empty.
void m_bfc::setfilter()
{
    std::array<std::vector<QString>, 4> checked;
    for (int g = 0; g < 4; ++g)
        for (size_t i = 1; i < boxes_[size_t(g)].size(); ++i)
            if (boxes_[size_t(g)][i]->isChecked())
                checked[size_t(g)].push_back(values_[size_t(g)][i - 1]);
    if (apply_)
        apply_(room_filter::of(room_filter::kind::user, std::move(checked)));
}

void m_bfc::changeEvent(QEvent* e)
{
    nelvform::changeEvent(e);
    // Activation changes also arrive when the window gains focus or is not on screen; only a
    // visible window that has lost activation closes itself.
    if (e->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        close();
}

}  // namespace plan
