/*
 * Builds two lists of rooms from a record's stored list text and turns the right one back into
 * such text. fill() walks the house's rows of s_room for the left list and takes the right one
 * from the text, both through row_of(); chosen() goes the other way. The s_room cursor belongs to
 * the host form's session, and nothing is written to a table here.
 */
#include "allotments/s_quota_mover.h"

#include "engines/availability/room_list.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvlistbox.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace allotments {

namespace {

using xbase::s;

}  // namespace

s_quota_mover::s_quota_mover(nelvform& form, QWidget* parent) : nelvmoversuper(s("s_quota_mover"), 7, parent), form_(form)
{
    // both lists headed as the room form heads its list, for the columns row_of() gives
    QStringList heads;
    for (const char* f : {"room", "bed", "rtype", "building", "floor", "corridor", "descript"}) {
        QString head = form_.nelv1.form_text(s("s_room"), s("LA"), s(f), "header");
        // A field without a header text falls back to its plain form text.
        if (head.isEmpty())
            head = form_.nelv1.form_text(s("s_room"), s("LA"), s(f));
        heads << head;
    }
    lstLeft->setHeaderLabels(heads);
    lstRight->setHeaderLabels(heads);
}

QStringList s_quota_mover::row_of(const QString& room, bool& found) const
{
    db::cursor& r = form_.session().at(s("s_room"));
    found = r.seek_fields({form_.corg, form_.cfirm, room}, db::seek_mode::exact);
    // Still seven cells, so a missing room lines up with the headings and shows its number.
    if (!found)
        return {room, {}, s("not valid"), {}, {}, {}, {}};
    return {r.get(s("room")).text(), xbase::padl(QString::number(r.number(s("bed")).to_int()), 2),
            form_.nelv1.code_descript(s("rtype"), r.get(s("rtype"))).trimmed(), r.get(s("building")).text().trimmed(),
            r.get(s("floor")).text().trimmed(), r.get(s("corridor")).text().trimmed(), r.get(s("descript")).text().trimmed()};
}

void s_quota_mover::fill(const QString& memo)
{
    db::cursor& r = form_.session().at(s("s_room"));
    const framework::house_key house = form_.form_house();
    std::vector<QStringList> left;
    r.scan_key({house.org(), house.firm()}, [&](db::cursor&) {
            const QString room = xbase::padr(r.get(s("room")).text(), engines::availability::room_list::width);
            if (memo.contains(engines::availability::room_list::line(room)))
                return true;
            // row_of() seeks on the very cursor being walked. It asks for the current row's room,
            // so corg and cfirm must name the same house as form_house() for the walk to go on
            // from here.
            bool found = false;
            left.push_back(row_of(room, found));
            return true;
        });
    std::vector<QStringList> right;
    for (const QString& room : engines::availability::room_list::rooms(memo)) {
        bool found = false;
        right.push_back(row_of(room, found));
    }
    initchoices(left);
    initselections(right);
    updated = false;
}

QString s_quota_mover::chosen() const
{
    QStringList rooms;
    getselections(rooms);
    return engines::availability::room_list::text(rooms);
}

}  // namespace allotments
