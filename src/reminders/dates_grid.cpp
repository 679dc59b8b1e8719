/*
 * Builds the column set of a due-date grid from one fixed table in the constructor and makes the
 * grid select whole rows and refuse editing. The recipients flag decides how far down the table
 * the loop runs, so both list widths share the same leading columns.
 */
#include "reminders/dates_grid.h"

namespace reminders {

dates_grid::dates_grid(QWidget* parent, const QString& class_name, const QString& work, bool recipients)
    : nelvgridbase(QStringLiteral("grid"), work, parent, class_name)
{
    struct col {
        const char* field;
        const char* header;
        int width;
    };
    static const col every[] = {{"org", "org", 40},          {"firmdescr", "firm", 160},  {"datetyped", "datetype", 140},
                                {"termdate", "termdate", 130}, {"text", "guest_g", 200},   {"closed", "closed", 50},
                                {"autoctrl", "autoctrl", 50}, {"remindd", "remindd", 80},  {"remindl", "remindl", 40},
                                {"terminfo", "terminfo", 200}, {"openamount", "openamount", 100}, {"openac", "openac", 50},
                                {"match1r", "match1r", 120},  {"match2r", "match2r", 100}, {"reg", "reg", 80},
                                {"guest_i", "guest_i", 80},   {"match1g", "match1g", 120}};
    // The shorter list is a prefix of the table: 12 stops after openac, 17 goes on through
    // match1g. A new column put among the first twelve therefore appears in both lists and moves
    // the later ones.
    const int columns = recipients ? 17 : 12;
    for (int n = 0; n < columns; ++n) {
        const col& c = every[n];
        nelvingridchild& column = add(QStringLiteral("Column%1").arg(n + 1), work + u'.' + QString::fromLatin1(c.field), c.width);
        column.header = QString::fromLatin1(c.header);
        // n counts from zero, so 10 is the column named Column11, bound to openamount; reordering
        // the table means changing this number.
        if (n == 10)
            column.alignright = 1;   // the open amount
    }
    // room for the columns that matter most without scrolling
    setMinimumSize(recipients ? 1000 : 880, 240);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

}  // namespace reminders
