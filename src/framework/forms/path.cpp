/*
 * Shows the current path's number against the reservation's total and moves the path cursor row by
 * row within the reservation. on_refresh enables the buttons from the two counts, and next_path
 * and previous_path move only while their button is enabled. Each move therefore ends in
 * after_move, which refreshes the counts and buttons for the next one. The cursors are looked up
 * at each use, so head and paths may be set after construction.
 */
#include "framework/forms/path.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvform.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"

namespace {

// A missing cursor, one without a current row and a field that is not numeric all give 0. The
// display then reads "0/0" and both buttons are off.
long long number_of(const db::cursor* c, const char* field)
{
    if (!c || c->eof() || c->bof())
        return 0;
    const xbase::value v = c->get(QString::fromLatin1(field));
    return v.is_numeric() ? v.number().to_int() : 0;
}

// The house key is part of the comparison, so the same ident in another house is another
// reservation.
QString reservation_of(const db::cursor& c)
{
    return framework::house_key::of_row(c).key() + c.text(QStringLiteral("ident"));
}

// The count display shows what the navigator gives it; it is no description of a code,
// so a refresh of the form's controls leaves it alone.
class count_display : public nelvdescript {
public:
    using nelvdescript::nelvdescript;

protected:
    void on_refresh() override {}
};

}  // namespace

path::path(const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    d_count = new count_display(QStringLiteral("d_count"), this);
    d_count->noautowidth = true;
    Command2 = new QPushButton(this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    Command3 = new QPushButton(this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    for (QPushButton* b : {Command2, Command3}) {
        b->setFocusPolicy(Qt::NoFocus);   // outside the tab order
        b->setFixedWidth(20);
    }
    row->addWidget(d_count, 1);
    row->addWidget(Command2);
    row->addWidget(Command3);
    connect(Command2, &QPushButton::clicked, this, &path::next_path);
    connect(Command3, &QPushButton::clicked, this, &path::previous_path);
}

xbase::value path::value() const
{
    return xbase::value(d_count->value());
}

db::cursor* path::head_cursor() const
{
    if (head)
        return head;
    nelvform* f = form();
    return f ? f->cursor(QStringLiteral("s_reser")) : nullptr;
}

db::cursor* path::path_cursor() const
{
    if (paths)
        return paths;
    nelvform* f = form();
    return f ? f->cursor(QStringLiteral("s_reser_p")) : nullptr;
}

void path::on_refresh()
{
    const long long current = number_of(path_cursor(), "count");
    const long long total = number_of(head_cursor(), "count");
    d_count->set_value(xbase::value(QString::number(current) + u'/' + QString::number(total)));
    // At "1/3" only the next button is on, at "2/3" both, at "3/3" only the previous one.
    Command2->setEnabled(current < total);
    Command3->setEnabled(current > 1);
}

void path::next_path()
{
    // A direct call is thus held to the same limit as a click.
    if (Command2->isEnabled())
        step(1);
}

void path::previous_path()
{
    if (Command3->isEnabled())
        step(-1);
}

void path::step(int direction)
{
    db::cursor* p = path_cursor();
    if (!p || p->eof())
        return;
    // Taken before the skip, since afterwards the cursor may stand on another reservation's row.
    const QString reservation = reservation_of(*p);
    p->skip(direction);
    // The end tests come first, so that the key is read only from a real row.
    if (p->eof() || p->bof() || reservation_of(*p) != reservation) {
        // Back to the reservation's first path.
        const QString order = p->order();
        // The seek needs the order whose key begins with the reservation. The cursor is shared
        // with the form, so its former order is put back afterwards.
        p->set_order(QStringLiteral("lkey"));
        p->seek(reservation);
        if (order != p->order())
            p->set_order(order);
    }
    after_move();
}

void path::after_move()
{
    if (nelvform* f = form())
        f->refresh_form();
    else
        refresh();
}
