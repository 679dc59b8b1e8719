/*
 * Draws a grouped list onto a PDF in one pass over the rows. The helpers of `list_pdf` share a
 * running `y`: `room_for` must come before a band's texts, as it may start a new page and reset
 * `y`, while `put` draws at `y` and leaves it to the caller to move on.
 */
#include "list_floor.h"

#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace bench {

namespace {

// The layout's font of 10 points, its sizes in 1/10000 inch, without hinting.
QFont list_font(bool bold)
{
    QFont f(QStringLiteral("Arial"));
    // Pixels here are the painter's units before scaling: 10 points are 10/72 inch, which rounds
    // to 1389 units.
    f.setPixelSize(qRound(10 * 10000.0 / 72.0));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QString amount_text(long long cents)
{
    // The sign is split off first because the division would lose it for small amounts: -5 gives 0
    // and 5, shown as -0.05.
    const long long a = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3").arg(cents < 0 ? QStringLiteral("-") : QString()).arg(a / 100).arg(a % 100, 2, 10, QChar(u'0'));
}

}  // namespace

int list_pdf(const std::vector<list_row>& rows, const list_sheet& sheet, const QString& file, answer* drawn)
{
    QPdfWriter w(file);
    w.setResolution(1200);
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    w.setPageSize(QPageSize(QSizeF(sheet.width / 10000.0, sheet.height / 10000.0), QPageSize::Inch));
    QPainter p(&w);
    const double k = 1200 / 10000.0;
    p.scale(k, k);
    p.setPen(Qt::black);
    const QFont fp = list_font(false), fb = list_font(true);
    const int left = sheet.left, bottom = sheet.height - sheet.bottom;
    int y = 0, page_no = 0;
    const QFont* font = nullptr;
    auto put = [&](const QFont& f, int x, int width, int flags, const QString& t) {
        if (font != &f) {
            p.setFont(f);
            font = &f;
        }
        p.drawText(QRect(left + x, y, width, 1800), flags | Qt::AlignTop | Qt::TextSingleLine, t);
        if (drawn)
            drawn->row(page_no, left + x, y, t);
    };
    auto new_page = [&] {
        // The writer opens with its first page, so only later calls add one; `page_no` rises
        // either way before the header prints it.
        if (page_no++)
            w.newPage();
        y = sheet.top;
        put(fb, 0, 30000, Qt::AlignLeft, QStringLiteral("Room list"));
        put(fp, 60000, 14803, Qt::AlignRight, QStringLiteral("Page %1").arg(page_no));
        y += 2500;
        put(fb, 0, 10000, Qt::AlignLeft, QStringLiteral("Room"));
        put(fb, 10000, 40000, Qt::AlignLeft, QStringLiteral("Description"));
        put(fb, 55000, 15000, Qt::AlignRight, QStringLiteral("Amount"));
        y += 2200;
    };
    auto room_for = [&](int h) {
        // A band ending exactly at `bottom` still fits.
        if (y + h > bottom)
            new_page();
    };
    new_page();
    long long group_sum = 0, sum = 0;
    const QString* grp = nullptr;
    for (const list_row& r : rows) {
        if (!grp || r.grp != *grp) {
            if (grp) {
                // The footer shows the old group's sum, so it must come before the reset below.
                room_for(2200);
                put(fb, 55000, 15000, Qt::AlignRight, amount_text(group_sum));
                y += 2200;
            }
            group_sum = 0;
            grp = &r.grp;
            room_for(2000);
            put(fb, 0, 30000, Qt::AlignLeft, QStringLiteral("Group ") + r.grp);
            y += 2000;
        }
        room_for(1900);
        put(fp, 0, 10000, Qt::AlignLeft, r.room);
        put(fp, 10000, 40000, Qt::AlignLeft, r.descript);
        put(fp, 55000, 15000, Qt::AlignRight, amount_text(r.cents));
        group_sum += r.cents;
        sum += r.cents;
        y += 1900;
    }
    // No further row closes the last group, so its footer is drawn here. With no rows, both totals
    // print as 0.00.
    room_for(2200);
    put(fb, 55000, 15000, Qt::AlignRight, amount_text(group_sum));
    y += 2200;
    room_for(2200);
    put(fb, 55000, 15000, Qt::AlignRight, amount_text(sum));
    return page_no;
}

}  // namespace bench
