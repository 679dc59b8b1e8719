/*
 * Lets the user choose template events of one package and hands copies of them to another
 * calendar. The constructor opens the tables, points its own calendar at the package and reads the
 * package's limit. Each change of the selection runs count(), whose result paste() later tests
 * against that limit. A successful paste calls the target's hooks, refreshes it and closes the
 * form; a refused one leaves the picker open.
 */
#include "desk_api/widgets/m_attrpack.h"

#include <QLabel>

#include "desk_api/widgets/a_attrcal.h"
#include "engines/attractions/attract_events.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace attractions {

m_attrpack::m_attrpack(const QString& key, a_attrcal& target, bool overwrite, int nights, QWidget* parent)
    : nelvform(QStringLiteral("m_attrpack"), parent), target_(&target), overwrite_(overwrite), key_(key)
{
    open_table(QStringLiteral("s_attrevent"), {}, QStringLiteral("pack"));
    open_table(QStringLiteral("s_attract"), {}, QStringLiteral("lkey"));
    open_table(QStringLiteral("s_attrpack"), {}, QStringLiteral("lkey"));
    auto label = [this](QLabel*& out, const char* name) {
        out = new QLabel(this);
        out->setObjectName(QString::fromLatin1(name));
        out->setTextFormat(Qt::PlainText);
        return out;
    };
    A_attrcal1 = new a_attrcal(*this, QStringLiteral("A_attrcal1"), this);
    A_attrcal1->eventorder = QStringLiteral("pack");
    const framework::house_key house = framework::house_key::of_key(key);
    // The key's part behind the house is the package code. The calendar gets house, type "P" and
    // that code as the parent of its events, and the lambda owns a copy because it outlives the
    // constructor.
    const std::vector<xbase::value> package{house.org(), house.firm(), QStringLiteral("P"), key.mid(framework::house_key::width())};
    A_attrcal1->parentfields = [package] { return package; };
    A_attrcal1->packdef = true;
    A_attrcal1->packsel = true;
    // Keeps selcount current while events are toggled; paste() relies on it and does not count
    // again.
    A_attrcal1->valid = [this] { count(); };
    using namespace forms;
    form_builder(*this, nullptr, QStringLiteral("s_attrpack"))
        .place(*this, stack({row(QStringLiteral("attrpack"), {widget(label(i_pack, "i_pack")), widget(label(i_descript, "i_descript")), stretch(),
                                                              widget(label(sel, "sel"))}),
                             fill(A_attrcal1),
                             buttons({make<nelvcmdbutton>(QStringLiteral("cmdselall")).into(cmdselall),
                                      make<nelvcmdbutton>(QStringLiteral("cmdclear")).into(cmdclear), stretch(),
                                      make<nelvcmdbutton>(QStringLiteral("cmdPaste")).into(cmdPaste),
                                      make<nelvcmdbutton>(QStringLiteral("cmdExit")).into(cmdExit)})}));
    const framework::house_key key_house = framework::house_key::of_key(key);
    // Without a package record the description stays empty and maxnum stays 0, which means no
    // limit.
    if (const auto head = engines::attractions::package_of(session(), key_house, key.mid(framework::house_key::width()))) {
        i_descript->setText(head->descript);
        maxnum = head->maxnum;
    }
    const int last = engines::attractions::last_package_day(session(), key_house, key.mid(framework::house_key::width()));
    i_pack->setText(key.mid(framework::house_key::width()).trimmed());
    A_attrcal1->arrival = os::clock::today();
    // Long enough for both the package's last day and the receiving path, but at most 31. With
    // last = 4 and nights = 3 the result is max(5, 4) = 5; with nights = 40 it is cut to 31.
    A_attrcal1->nights = std::min(std::max(last + 1, nights + 1), 31);
    connect(cmdselall, &QPushButton::clicked, this, [this] { A_attrcal1->selall(); });
    connect(cmdclear, &QPushButton::clicked, this, [this] { A_attrcal1->selclear(); });
    connect(cmdPaste, &QPushButton::clicked, this, [this] { paste(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { close(); });
    // The first load is left to the start hook, and the count follows the refresh so that it reads
    // the loaded calendar.
    on_start([this] {
        A_attrcal1->refresh();
        count();
    });
    set_designed_size(760, 520);
}

void m_attrpack::count()
{
    selcount = int(A_attrcal1->selection().size());
    // Shows "3 / 5" when the package has a limit of 5, and just "3" when it has none.
    sel->setText(maxnum != 0 ? QStringLiteral("%1 / %2").arg(selcount).arg(maxnum) : QString::number(selcount));
}

bool m_attrpack::paste()
{
    QString messages;
    auto add = [&](const char* row, const char* fallback) {
        // The built-in English text is used when the label table has no entry for the message.
        messages += (nelv1.readlabel(QStringLiteral("LA"), QString::fromLatin1(row)) ? nelv1.label() : QString::fromLatin1(fallback)) +
                    QStringLiteral("\r\n");
    };
    if (selcount == 0)
        add("errnosel", "No Selection Error");
    if (maxnum != 0 && selcount > maxnum)
        add("errmaxsel", "Maximum Selection Error");
    // target_ is a QPointer and becomes null when the calendar is destroyed, so a picker that
    // outlives its target refuses to paste.
    if (!messages.isEmpty() || !target_) {
        m_errormsg::show_messages(messages, true, objectName());
        return false;
    }
    // Removal has to come before the inserts, or it would take the newly pasted events away too.
    if (overwrite_ && target_->removepackage)
        target_->removepackage(key_.mid(framework::house_key::width()));
    QStringList keys = A_attrcal1->selection().values();
    // Sorting gives a fixed insertion order, so the same selection is pasted the same way each
    // time.
    keys.sort();
    db::cursor& e = session().at(QStringLiteral("s_attrevent"));
    for (const QString& k : keys) {
        // A key whose event can no longer be found is skipped and the rest still go in. On success
        // the fields are read from the shared event cursor.
        if (!A_attrcal1->go_event(k))
            continue;
        // The values are copied out in field order first, so the target's hook works on a plain
        // row and does not depend on where this cursor stands.
        std::vector<xbase::value> row;
        for (int f = 0; f < e.field_count(); ++f)
            row.push_back(e.get(f));
        if (target_->insertevent)
            target_->insertevent(row);
    }
    target_->refresh();
    close();
    return true;
}

}  // namespace attractions
