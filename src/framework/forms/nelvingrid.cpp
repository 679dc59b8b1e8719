/*
 * Turns typing in a list column into a search of the grid's cursor. keypress() gathers the
 * characters in cSearchString, has setorder() apply the column's order on the first one, and calls
 * keyseek() to move the cursor. When that lands on another record, lSeekMode is set: leave() then
 * keeps the typed text, and the next enter() resets the flag, so a search can go on across the row
 * change it caused.
 */
#include "framework/forms/nelvingrid.h"

#include <QApplication>

#include "framework/forms/grid_view.h"
#include "framework/forms/nelvform.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/cursor_expression.h"
#include "platform/db/error.h"
#include "platform/db/key_range.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

nelvingrid::nelvingrid(forms::grid_view& grid, const QString& name, const QString& source, int width)
    : grid_column(grid, name, source, width)
{
}

void nelvingrid::show_caption(const QString& text)
{
    caption = text;
    grid().column_changed(*this);
}

void nelvingrid::init_labels()
{
    grid_column::init_labels();
    // The blue header marks a searchable column before it is first entered; leave() goes back to
    // this blue.
    if (lInGridActive)
        grid().model_().set_header_colors(column(), QColor(0, 0, 192));
}

void nelvingrid::enter()
{
    if (!lInGridActive)
        return;
    grid().model_().set_header_colors(column(), QColor(0, 0, 255), QColor(228, 228, 228));
    // After a search that moved the record the caption may be the typed text. Holding it now would
    // lose the real header: with "Name" held and "ab" shown, cHoldCaption would become "ab".
    if (lSeekMode) {
        lSeekMode = false;
        return;
    }
    if (lSearchPreview)
        cHoldCaption = caption;
}

bool nelvingrid::setorder()
{
    if (!lInGridActive)
        return false;
    db::cursor* c = grid().source();
    nelvform* f = grid().form();
    if (!c || !f || cOrderTag.trimmed().isEmpty())
        return false;
    // a list kept to a key range takes the column's order within it, or keeps its own
    const QString taken = db::scope_twin(*c, cOrderTag.trimmed());
    if (taken.isEmpty() || c->order().compare(taken, Qt::CaseInsensitive) == 0)
        return false;
    // The record is noted before the order changes, so that go_record() can bring the same row
    // back. A list at its end has no row to return to and is moved only by lTopOnOrder.
    const bool at_end = c->eof();
    const long long rec = at_end ? 0 : c->recno();
    db::set_order_within_scope(*c, cOrderTag.trimmed());
    if (f->lorgfirm)
        f->position_house_row();
    if (lTopOnOrder)
        c->go_top();
    else if (!at_end)
        c->go_record(rec);
    grid().refresh_grid();
    return true;
}

bool nelvingrid::keypress(int key, const QString& text)
{
    // Only a single UTF-16 unit counts as typed text; control characters and 127 go on to the
    // switch below.
    const QChar ch = text.size() == 1 ? text.at(0) : QChar();
    const bool printable = !ch.isNull() && ch.unicode() >= 32 && ch.unicode() != 127;
    if (!lInGridActive)
        return printable;  // the cell is read-only; moving keys still move
    db::cursor* c = grid().source();
    // The row before this key, 0 for none. keyseek() goes back to it when an expression finds
    // nothing, and compares with it to tell whether the record changed.
    nHoldRecord = c && !c->eof() ? c->recno() : 0;
    if (printable) {
        // a column found by its expression is searched in the list's own order
        if (cSearchString.isEmpty() && cLocateExpression.isEmpty())
            setorder();
        cSearchString += upper ? QString(ch).toUpper() : QString(ch);
        keyseek();
        return true;
    }
    switch (key) {
    case Qt::Key_Backspace:
        if (cSearchString.isEmpty()) {
            if (framework::g().inst.bell)
                QApplication::beep();
        } else {
            // Removing the last character still searches, now with no typed text.
            cSearchString.chop(1);
            keyseek();
        }
        return true;
    case Qt::Key_Delete:
        if (lSearchPreview) {
            show_caption(cHoldCaption);
            cSearchString.clear();
        }
        return true;
    default:
        if (lSearchPreview)
            show_caption(cHoldCaption);
        return false;
    }
}

QString nelvingrid::keyseek()
{
    nelvform* f = grid().form();
    db::cursor* c = grid().source();
    if (!f || !c)
        return {};
    db::session& s = f->session();
    // The session's selected cursor is remembered because the search selects the list's own; it is
    // put back before returning.
    db::cursor* before = s.selected();
    QString prefix;
    // With lorgfirm the key begins with the house key, and in s_reser also with a non-blank select
    // field of s_firm. The key range test below replaces this prefix and does not add to it.
    if (f->lorgfirm) {
        prefix = f->form_house().key();
        if (f->form_name().compare(QLatin1String("s_reser"), Qt::CaseInsensitive) == 0)
            if (db::cursor* h = f->cursor(QStringLiteral("s_firm")); h && !h->eof() && h->field_index("select") >= 0) {
                const QString sel = h->text(QStringLiteral("select"));
                if (!sel.trimmed().isEmpty())
                    prefix += sel;
            }
    }
    // in the column's order within a key range the key begins with the range's fields
    if (const QString tag = cOrderTag.trimmed(); !tag.isEmpty() && c->order().compare(tag, Qt::CaseInsensitive) != 0 &&
                                                 c->def().tag(tag) && db::scope_twin(*c, tag).compare(c->order(), Qt::CaseInsensitive) == 0)
        prefix = db::scope_prefix(*c);
    QString typed = cSearchString;
    // The typed text must take the form the index key has. With alignright 6, "42" becomes four
    // blanks and "42"; a typed date becomes year, month, day, so 5 March 2024 is sought as
    // 20240305. Only the first setting that applies is used.
    if (alignright > 0)
        typed = (QString(15, u' ') + typed).right(alignright);
    else if (ctod)
        typed = xbase::dtos(xbase::ctod(typed, s.settings()));
    else if (ctot)
        typed = xbase::dtos(xbase::ctot(typed, s.settings()).to_date());
    const QString key = prefix + typed;
    s.select(*c);
    if (!cLocateExpression.isEmpty()) {
        // The typed text is compared with the expression's value, never made part of it.
        try {
            db::cursor_expression e(*c, cLocateExpression);
            // With upper set the typed text is already in capitals and has to match the value's
            // case; otherwise case is ignored. A value that is not text never matches.
            const bool found = c->locate([&](const db::cursor&) {
                const xbase::value v = e.eval();
                return v.is_text() && v.text().startsWith(cSearchString, upper ? Qt::CaseSensitive : Qt::CaseInsensitive);
            });
            // nothing begins so: the list stays on its row
            if (!found && nHoldRecord != 0)
                c->go_record(nHoldRecord);
        } catch (const db::error&) {
        }
    } else {
        // cSeekTag serves this one seek; the list's order is saved here and set again after it.
        const QString order = c->order();
        if (!cSeekTag.trimmed().isEmpty())
            c->set_order(cSeekTag.trimmed());
        c->seek(key);
        if (!cSeekTag.trimmed().isEmpty())
            c->set_order(order);
    }
    // The end of the list counts as 0, as in nHoldRecord. From record 12, landing on 12 leaves
    // lSeekMode alone, and landing on 15 sets it.
    const long long now = c->eof() ? 0 : c->recno();
    if (now != nHoldRecord)
        lSeekMode = true;
    if (lSearchPreview)
        show_caption(cSearchString.trimmed());
    if (before)
        s.select(*before);
    return key;
}

void nelvingrid::leave()
{
    if (!lInGridActive)
        return;
    grid().model_().set_header_colors(column(), QColor(0, 0, 192), QColor(192, 192, 192));
    if (!lSeekMode) {
        cSearchString.clear();
        // An empty held caption is not shown, or a column with nothing held would lose its header.
        if (lSearchPreview && !cHoldCaption.isEmpty())
            show_caption(cHoldCaption);
    }
}
